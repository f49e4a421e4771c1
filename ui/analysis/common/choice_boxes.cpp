/*
 * Fills combo boxes whose items carry a slot or a result as item data, then reads and sets the
 * choice through that data and not by row. Each fill adds the items, sizes the box and selects, in
 * that order, with the box's signals blocked.
 */
#include "ui/analysis/common/choice_boxes.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QSignalBlocker>

#include "model/result_names.h"
#include "ui/analysis/common/captions.h"

namespace gainwise::ui {

namespace {

// Long captions need not make the box, and so the window, wide: the box shows about 20
// characters and its list opens as wide as the longest caption.
void fitChoices(QComboBox* box) {
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(20);
    // Measured from the items, so it has to run after they are added.
    box->view()->setMinimumWidth(box->view()->sizeHintForColumn(0) + 2 * box->view()->frameWidth() + 16);
}

}  // namespace

void fillInputChoices(QComboBox* box, int selected) {
    // Adding the first item would otherwise announce a choice nobody made.
    const QSignalBlocker quiet(box);
    for (int slot : inputsInScreenOrder()) {
        box->addItem(inputCaption(slot), slot);
        box->setItemData(box->count() - 1, inputTooltip(slot), Qt::ToolTipRole);
    }
    fitChoices(box);
    choose(box, selected);
}

void fillResultChoices(QComboBox* box, Result selected) {
    const QSignalBlocker quiet(box);
    for (const ResultName& name : kResultNames) {
        box->addItem(resultCaption(name.result), static_cast<int>(name.result));
        box->setItemData(box->count() - 1, resultTooltip(name.result), Qt::ToolTipRole);
    }
    fitChoices(box);
    choose(box, static_cast<int>(selected));
}

int chosenSlot(const QComboBox* box) { return box->currentData().toInt(); }
Result chosenResult(const QComboBox* box) { return static_cast<Result>(box->currentData().toInt()); }

void choose(QComboBox* box, int data) {
    const QSignalBlocker quiet(box);
    // Data that no item carries gives -1, which leaves nothing selected.
    box->setCurrentIndex(box->findData(data));
}

}  // namespace gainwise::ui
