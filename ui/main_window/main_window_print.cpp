// PRINT: the report of what the window shows, on one page.
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopeGuard>

#include "report/report_lines.h"
#include "ui/main_window/main_window.h"
#include "ui/main_window/modules.h"

void TForm1::printButtonClick() {
    // The working list holds only the report in progress, however the command ends.
    memo1_->clear();
    const auto emptyWorkingList = qScopeGuard([this] { memo1_->clear(); });

    const std::vector<std::string> lines = reportLines();
    for (const std::string& line : lines) memo1_->appendPlainText(QString::fromStdString(line));

    gainwise::ui::printModule()(lines, this, printDialogRunner_);
}

std::vector<std::string> TForm1::reportLines() const {
    return gainwise::composeReport([this](std::string_view name) {
        const QWidget* source = control<QWidget>(name);
        if (const auto* edit = qobject_cast<const QLineEdit*>(source)) return edit->text().toStdString();
        if (const auto* label = qobject_cast<const QLabel*>(source)) return label->text().toStdString();
        return std::string();
    });
}

void TForm1::setPrintDialogRunner(gainwise::DialogRunner runner) { printDialogRunner_ = std::move(runner); }
