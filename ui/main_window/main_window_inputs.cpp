// Keeping each bar and its edit box in step. The handlers nest: setting a bar runs its
// change handler before the setting returns, and so does setting a box's text, so one user
// action can run several handlers and recalculations, always in the same order.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>

#include "ui/kit/controls.h"
#include "ui/kit/guard.h"
#include "ui/kit/text.h"
#include "ui/main_window/main_window.h"

using gainwise::ui::guarded;

void TForm1::setBarPosition(int slot, std::int32_t request) {
    InputRow& row = rows_[static_cast<std::size_t>(slot)];
    const std::int32_t clamped = row.spec->clamp(request);
    if (clamped == row.bar->value()) return;
    {
        const QSignalBlocker quiet(row.bar);  // valueChanged is for the user's own moves
        row.bar->setValue(clamped);
    }
    scrollBarChange(slot);
}

void TForm1::setEditText(int slot, const QString& text) {
    QLineEdit* edit = rows_[static_cast<std::size_t>(slot)].edit;
    if (edit->text() == text) return;
    edit->setText(text);  // emits no textEdited: the handler runs here, under its own guard
    guarded([&] { editChange(slot, Typing::ByProgram); });
}

void TForm1::scrollBarChange(int slot) {
    Q_EMIT inputsChanged();
    const InputRow& row = rows_[static_cast<std::size_t>(slot)];
    setEditText(slot,
                QString::fromStdString(gainwise::displayText(row.bar->value(), row.spec->displayDivisor, settings_)));
    cellupdate();
}

void TForm1::editChange(int slot, Typing typing) {
    const InputRow& row = rows_[static_cast<std::size_t>(slot)];
    const gainwise::InputSpec& spec = *row.spec;
    if (row.edit->text().isEmpty()) setEditText(slot, gainwise::ui::qText(spec.emptyText));

    // Read again: the nested run may have changed the box.
    const double value = gainwise::textToFloat(row.edit->text().toStdString(), settings_);
    if (typing == Typing::ByUser ? spec.acceptsTyped(value) : spec.accepts(value)) {
        wrongMemo_->hide();
        setBarPosition(slot, gainwise::positionFromValue(value, spec.displayDivisor));
    } else {
        wrongMemo_->clear();
        for (std::string_view line : {std::string_view("Retry"), std::string_view(), spec.nameLine, spec.rangeLine})
            wrongMemo_->appendPlainText(gainwise::ui::qText(line));
        wrongMemo_->show();
    }
    cellupdate();
}
