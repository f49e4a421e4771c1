/*
 * Gathers the texts for the head of a printed page and paints them from the top down. Each drawing
 * helper returns the height it took, and drawHandoutHead adds these up to place the next part. The
 * assumptions first become one flat list of headings and inputs, which is then broken into columns
 * and drawn through drawFitted. drawLine and drawParagraph measure with the painter's current
 * font, so the font has to be set before either is called.
 */
#include "ui/analysis/common/handout.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRectF>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>

#include "model/format.h"
#include "model/market_plan_text.h"
#include "ui/analysis/common/captions.h"
#include "ui/analysis/common/labels.h"
#include "ui/analysis/common/page_layout.h"
#include "ui/kit/scenario_host.h"
#include "ui/kit/text.h"

namespace gainwise::ui {

namespace {

constexpr double kTitlePoints = 14;
constexpr double kLinePoints = 10;
constexpr double kAssumptionPoints = 7.5;
constexpr double kPlanPoints = 8;
constexpr int kMostColumns = 4;
const QColor kUnitInk(90, 90, 90);

QString groupHeading(InputGroup group) {
    switch (group) {
    case InputGroup::Purchase: return QStringLiteral("Purchase and sale");
    case InputGroup::Pasture: return QStringLiteral("Pasture phase");
    case InputGroup::Pen: return QStringLiteral("Pen phase");
    case InputGroup::Costs: return QStringLiteral("Other costs");
    }
    // A group not listed above gets an empty heading.
    return {};
}

// One line of the assumptions block: a group's heading, or an input.
struct BlockLine {
    // Points into the vector of assumptions being drawn, so a line must not outlive it.
    const Assumption* input = nullptr;  // none: the heading of `group`
    InputGroup group = InputGroup::Purchase;
    bool continued = false;  // a heading repeated at the top of a column
};

// The lines split into columns of at most `height` lines: a heading never ends a column, and a
// column that begins inside a group begins with its heading again.
std::vector<std::vector<BlockLine>> intoColumns(const std::vector<BlockLine>& lines, std::size_t height) {
    std::vector<std::vector<BlockLine>> columns(1);
    for (std::size_t at = 0; at < lines.size(); ++at) {
        const BlockLine& line = lines[at];
        std::vector<BlockLine>* column = &columns.back();
        // A heading needs room for at least one line below it: with height 5 it moves on once the
        // column holds 4 lines, since it would be the fifth and last.
        const bool headingAtEnd = !line.input && !column->empty() && column->size() + 1 >= height;
        if (column->size() >= height || headingAtEnd) {
            columns.emplace_back();
            // Fetched again because emplace_back may move the columns and leave the old pointer
            // dangling.
            column = &columns.back();
            // The repeated heading takes up a line itself, so a column needs a height of at least
            // 2 to hold it and an input.
            if (line.input) column->push_back({nullptr, line.group, true});
        }
        column->push_back(line);
    }
    return columns;
}

// Draws the assumptions in as many columns as fit (at most four), filled top to bottom; each
// column holds the caption, the value right-aligned and the unit. Returns the height taken.
double drawAssumptions(QPainter& painter, const std::vector<Assumption>& assumptions, double top, double width) {
    if (assumptions.empty()) return 0;
    std::vector<BlockLine> lines;
    for (const Assumption& input : assumptions) {
        // Starts a heading whenever the group changes, so inputs of one group have to stand
        // together; a group that came back later would get a second heading.
        if (lines.empty() || lines.back().group != input.group) lines.push_back({nullptr, input.group});
        lines.push_back({&input, input.group});
    }

    const QFont plain = pageFont(kAssumptionPoints), bold = pageFont(kAssumptionPoints, true);
    // Measured for the painter's device, so that the widths match the resolution the text is drawn
    // at.
    const QFontMetricsF metrics(plain, painter.device()), boldMetrics(bold, painter.device());
    double captionWidth = 0, valueWidth = 0, unitWidth = 0;
    for (const BlockLine& line : lines) {
        if (!line.input) {
            // A heading counts only towards the caption's width, as it has no value or unit.
            captionWidth = std::max(captionWidth, boldMetrics.horizontalAdvance(groupHeading(line.group)));
            continue;
        }
        captionWidth = std::max(captionWidth, metrics.horizontalAdvance(line.input->caption));
        valueWidth = std::max(valueWidth, metrics.horizontalAdvance(line.input->value));
        unitWidth = std::max(unitWidth, metrics.horizontalAdvance(line.input->unit));
    }
    const double gap = metrics.averageCharWidth() * 1.5;
    const double columnGap = metrics.averageCharWidth() * 4;
    const double columnWidth = captionWidth + gap + valueWidth + gap + unitWidth;
    // The last column needs no gap after it, hence the extra columnGap: with width 500, columns of
    // 150 and gaps of 20, 520 / 170 gives 3, and 3 x 150 + 2 x 20 = 490 fits.
    const auto fitting = static_cast<std::size_t>(
        std::clamp(static_cast<int>(std::floor((width + columnGap) / (columnWidth + columnGap))), 1, kMostColumns));
    // As short as the columns can be with the headings they repeat.
    std::size_t height = std::max<std::size_t>(2, (lines.size() + fitting - 1) / fitting);
    // Repeated and moved headings can spill into an extra column, so the height grows until the
    // count fits. Groups of 5 and 3 inputs make 10 lines; for two columns height 5 gives three
    // columns, height 6 gives two. The loop ends at the latest when the height equals the number
    // of lines, as one column then holds them all.
    std::vector<std::vector<BlockLine>> columns = intoColumns(lines, height);
    while (columns.size() > fitting) columns = intoColumns(lines, ++height);
    const double lineHeight = metrics.lineSpacing();
    // Where there is too little room even for one column, the block shrinks to the width.
    const QSizeF oneColumn(columnWidth, static_cast<double>(height) * lineHeight);
    // The endless height leaves the scale to the width alone. Measuring one column is enough: when
    // several fit, one does too and the scale is 1.
    const QRectF room(0, top, width, std::numeric_limits<double>::infinity());
    const double scale = drawFitted(painter, oneColumn, room, [&] {
        for (std::size_t column = 0; column < columns.size(); ++column)
            for (std::size_t row = 0; row < columns[column].size(); ++row) {
                // Positions count from the block's own corner and before scaling, because
                // drawFitted has already moved and scaled the painter.
                const double left = static_cast<double>(column) * (columnWidth + columnGap);
                const double y = static_cast<double>(row) * lineHeight;
                const BlockLine& line = columns[column][row];
                // Set for each line, since the unit of the line before left the pen grey.
                painter.setPen(Qt::black);
                if (!line.input) {
                    painter.setFont(bold);
                    painter.drawText(
                        QRectF(left, y, columnWidth, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                        groupHeading(line.group) + (line.continued ? QStringLiteral(" (continued)") : QString()));
                    continue;
                }
                painter.setFont(plain);
                painter.drawText(QRectF(left, y, captionWidth, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                                 line.input->caption);
                painter.drawText(QRectF(left + captionWidth + gap, y, valueWidth, lineHeight),
                                 Qt::AlignRight | Qt::AlignVCenter, line.input->value);
                painter.setPen(kUnitInk);
                painter.drawText(QRectF(left + captionWidth + 2 * gap + valueWidth, y, unitWidth, lineHeight),
                                 Qt::AlignLeft | Qt::AlignVCenter, line.input->unit);
            }
    });
    // Scaled back to the page's units, in which the caller places what follows. The height is the
    // limit the columns were filled to, so they may end a little above it.
    return static_cast<double>(height) * lineHeight * scale;
}

// One line of text from `top`, cut with an ellipsis where it is wider than the page; returns
// its height.
double drawLine(QPainter& painter, const QString& text, double top, double width,
                Qt::Alignment alignment = Qt::AlignLeft) {
    // The metrics belong to the font now set on the painter, so both the cut and the returned
    // height follow it.
    const QFontMetricsF metrics = painter.fontMetrics();
    painter.drawText(QRectF(0, top, width, metrics.height()), alignment | Qt::AlignTop,
                     metrics.elidedText(text, Qt::ElideRight, width));
    return metrics.lineSpacing();
}

}  // namespace

QString scenarioTitle(ScenarioHost& host) {
    // The main window shows the scenario's name in its case label (see its layout).
    const QWidget* window = host.hostWidget();
    // Found by its object name; without a window or such a label the text stays empty and the
    // fallback title is used.
    const auto* name = window ? window->findChild<const QLabel*>(QStringLiteral("caseLabel")) : nullptr;
    // Line breaks and runs of blanks become single blanks, as the title is drawn on one line.
    const QString text = name ? name->text().simplified() : QString();
    // Before start-up's OK the label holds only a line of underscores.
    const bool named = !text.isEmpty() && text.count(QLatin1Char('_')) != text.size();
    return named ? text : QStringLiteral("Scenario on screen");
}

QString todayText(const FormatSettings& settings) {
    const std::time_t now = std::time(nullptr);
    std::tm today{};
    // Fills the local struct, where plain localtime would use a shared buffer.
    localtime_r(&now, &today);
    return QString::fromStdString(formatDate(today, settings));
}

QStringList planLines(const std::optional<SalePricing>& pricing, const FormatSettings& settings) {
    QStringList lines;
    if (pricing)
        for (const std::string& line : marketPlanLines(*pricing, settings)) lines << QString::fromStdString(line);
    return lines;
}

std::vector<Assumption> assumptionsOf(const Positions& positions, const std::set<int>& varied,
                                      const FormatSettings& settings) {
    std::vector<Assumption> assumptions;
    for (int slot : inputsInScreenOrder()) {
        // A varied input has no single value to print here.
        if (varied.count(slot) != 0) continue;
        // The caption, value and unit are copied as finished text, so drawing needs neither the
        // positions nor the settings.
        const InputSpec& input = inputSpec(slot);
        assumptions.push_back({input.group, inputCaption(slot).simplified(),
                               boxText(slot, positions[static_cast<std::size_t>(slot)], settings), qText(input.unit)});
    }
    return assumptions;
}

double drawHandoutHead(QPainter& painter, const Handout& handout, double width) {
    painter.setPen(Qt::black);
    painter.setFont(pageFont(kLinePoints));
    // Measured in the date's own font, before the title's font replaces it; the title is then cut
    // short of the date.
    const double dateWidth = painter.fontMetrics().horizontalAdvance(handout.date);
    drawLine(painter, handout.date, 0, width, Qt::AlignRight);

    painter.setFont(pageFont(kTitlePoints, true));
    const double titleGap = painter.fontMetrics().averageCharWidth() * 2;
    // Title and date share the top line. Only the title's height counts, its font being the
    // larger. The maximum keeps the width from going negative when the date fills a narrow page.
    double top = drawLine(painter, handout.title, 0, std::max(0.0, width - dateWidth - titleGap));
    if (!handout.note.isEmpty()) {
        QFont italic = pageFont(kLinePoints);
        italic.setItalic(true);
        painter.setFont(italic);
        top += drawLine(painter, handout.note, top, width);
    }
    painter.setFont(pageFont(kLinePoints, true));
    if (!handout.result.isEmpty()) top += drawLine(painter, handout.result, top, width);
    if (!handout.plan.isEmpty()) {
        painter.setFont(pageFont(kPlanPoints));
        // The lines become one text with line breaks, so a long one wraps, where drawLine would
        // cut it.
        top += drawParagraph(painter, handout.plan.join(QLatin1Char('\n')), top, width);
    }
    // Half a line of the font set last: the plan's when there is a plan, otherwise the result's.
    // It is used both above the assumptions and below the whole head.
    const double gap = painter.fontMetrics().lineSpacing() / 2;
    if (!handout.assumptions.empty()) {
        top += gap;
        painter.setFont(pageFont(kAssumptionPoints, true));
        top += drawLine(painter, handout.assumptionsHeading, top, width);
        top += drawAssumptions(painter, handout.assumptions, top, width);
    }
    return top + gap;
}

// The field and its label belong to `parent`, but the row is returned without a parent, so the
// caller has to add it to a layout.
QHBoxLayout* makeNoteRow(const QString& objectName, QWidget* parent, QLineEdit** field) {
    auto* note = new QLineEdit(parent);
    note->setObjectName(objectName);
    note->setAccessibleName(QStringLiteral("Note for the printed page"));
    note->setPlaceholderText(QStringLiteral("optional: one line printed under the title"));
    note->setToolTip(QStringLiteral("One line that Print and Export PDF put under the page's title"));
    // Limits the characters only; a note still wider than the page is cut with an ellipsis when
    // drawn.
    note->setMaxLength(200);
    QLabel* label = buddyLabel("&Note for the printed page:", note, parent);
    auto* row = new QHBoxLayout;
    row->addWidget(label);
    // The stretch gives the field all the spare width of the row.
    row->addWidget(note, 1);
    *field = note;
    return row;
}

}  // namespace gainwise::ui
