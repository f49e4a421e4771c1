// The head of a printed analysis page, made to be handed out: a title, the date, the result
// shown and its unit, an optional note of the user's, and the assumptions (every input in force
// that the table below does not vary) in compact columns with captions, values and units.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <set>
#include <vector>

#include "model/inputs.h"
#include "model/model.h"
#include "model/sale_pricing.h"

class QHBoxLayout;
class QLineEdit;
class QPainter;
class QWidget;

namespace gainwise::ui {

class ScenarioHost;

// One input held fixed under the table.
struct Assumption {
    InputGroup group = InputGroup::Purchase;
    QString caption;  // as beside the input on the main window
    QString value;    // as its box shows it
    QString unit;     // "$ per cwt"
};

struct Handout {
    QString title;
    QString date;      // today, as the main window's date shows it
    QString result;    // the result and its unit; empty where the table shows many results
    QString note;      // one line of the user's; may be empty
    QStringList plan;  // the market plan the page is priced by, in words; empty without one
    QString assumptionsHeading = QStringLiteral("Assumptions: every input the table does not vary, as on screen");
    std::vector<Assumption> assumptions;
};

// The title for the scenario on screen: its name as the main window shows it, or "Scenario on
// screen" when it has none.
QString scenarioTitle(ScenarioHost& host);
// Today's date in the main window's form ("16 Dec 2026").
QString todayText(const FormatSettings& settings);
// The market plan in words for a handout (marketPlanLines); none without a plan.
QStringList planLines(const std::optional<SalePricing>& pricing, const FormatSettings& settings);
// The inputs of `positions` in screen order, leaving out the slots in `varied`.
std::vector<Assumption> assumptionsOf(const Positions& positions, const std::set<int>& varied,
                                      const FormatSettings& settings);

// Draws the head across `width` from the painter's top (y = 0) down; returns the height it
// took, a line's gap below it included. Sets its own fonts and pen.
double drawHandoutHead(QPainter& painter, const Handout& handout, double width);

// A row with the line edit for the note (object name `objectName`, stored in *field) and its
// label "&Note for the printed page:"; what the field holds prints under the title.
QHBoxLayout* makeNoteRow(const QString& objectName, QWidget* parent, QLineEdit** field);

}  // namespace gainwise::ui
