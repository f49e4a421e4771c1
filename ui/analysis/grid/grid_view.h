// The grid's table: cells shaded by the grid model, the cell of the scenario on screen framed.
#pragma once

class QWidget;

namespace gainwise::ui {

class FramedTableView;
class GridModel;

// A read-only view of `model` that paints its cells with the model's shades and marks; columns
// are as wide as the tab makes them, rows one line high.
FramedTableView* makeGridView(GridModel& model, QWidget* parent);

}  // namespace gainwise::ui
