// Choice boxes of inputs and results, by the captions the main window gives them.
#pragma once

#include "model/budget.h"

class QComboBox;

namespace gainwise::ui {

// Fills a choice box with the inputs (item data: the slot) or the results (item data: the
// Result as int), by caption; selects `selected`.
void fillInputChoices(QComboBox* box, int selected);
void fillResultChoices(QComboBox* box, Result selected);
int chosenSlot(const QComboBox* box);
Result chosenResult(const QComboBox* box);
void choose(QComboBox* box, int data);  // selects the item with this data, quietly

}  // namespace gainwise::ui
