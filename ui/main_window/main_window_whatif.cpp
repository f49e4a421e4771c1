// What-if: opening the analysis window from the main window, and what that window asks of it.
#include <QAction>
#include <QPushButton>

#include "ui/kit/controls.h"
#include "ui/kit/guard.h"
#include "ui/main_window/main_window.h"
#include "ui/main_window/modules.h"

QKeySequence TForm1::whatIfShortcut() { return QKeySequence(Qt::Key_F9); }

void TForm1::connectWhatIf() {
    auto* button = control<QPushButton>("whatIfButton");
    button->setAccessibleName(QStringLiteral("What-if analysis"));
    button->setToolTip(QStringLiteral("What-if: a table of a result over two inputs, the value of an input "
                                      "that reaches a result, and saved scenarios compared side by side (") +
                       whatIfShortcut().toString(QKeySequence::NativeText) + QLatin1Char(')'));
    connect(button, &QPushButton::clicked, this, [this] { gainwise::ui::guarded([&] { whatIfButtonClick(); }); });
    // A command like FILES: after the results' captions, before the command buttons, so that
    // the designed order of the inputs stays as it is.
    QWidget::setTabOrder(control<QWidget>("Label49"), button);

    auto* shortcut = new QAction(this);
    shortcut->setObjectName(QStringLiteral("whatIfAction"));
    shortcut->setShortcut(whatIfShortcut());
    shortcut->setShortcutContext(Qt::WindowShortcut);
    addAction(shortcut);
    connect(shortcut, &QAction::triggered, this, [this] { gainwise::ui::guarded([&] { whatIfButtonClick(); }); });

    // The analysis window hears of changes through the host's events only.
    connect(this, &TForm1::inputsChanged, &scenarioEvents_, &gainwise::ui::ScenarioEvents::inputsChanged);
    connect(this, &TForm1::scenariosChanged, &scenarioEvents_, &gainwise::ui::ScenarioEvents::scenariosChanged);
}

QRect TForm1::outputPanelRect() const {
    const QWidget* panel = control<QWidget>("Panel5");
    return QRect(panel->mapToGlobal(QPoint(0, 0)), panel->size());
}

void TForm1::whatIfButtonClick() { analysisWindow_ = gainwise::ui::analysisModule()(*this); }

void TForm1::moveBarAsUser(int slot, std::int32_t position) {
    // Not blocked: valueChanged runs the bar's change handler under its guard, as a user's move does.
    rows_[static_cast<std::size_t>(slot)].bar->setValue(position);
}
