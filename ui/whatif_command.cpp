// What-if: opening the analysis window from the main window, and what that window asks of it.
#include <QAction>
#include <QPushButton>

#include "ui/analysis_window.h"
#include "ui/controls.h"
#include "ui/guard.h"
#include "ui/winter.h"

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
}

void TForm1::whatIfButtonClick() {
    if (!analysisWindow_) analysisWindow_ = new gainwise::ui::AnalysisWindow(*this);
    analysisWindow_->showBeside();
}

void TForm1::moveBarAsUser(int slot, std::int32_t position) {
    // Not blocked: valueChanged runs the bar's change handler under its guard, as a user's move does.
    rows_[static_cast<std::size_t>(slot)].bar->setValue(position);
}
