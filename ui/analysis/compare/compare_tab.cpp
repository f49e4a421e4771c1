/*
 * Lets the user gather saved scenarios and the one on screen into columns, and shows them as a
 * table and a cost chart. Adding, removing, moving and reloading all work alike: copy the model's
 * sources, change the copy and hand it to showColumns, which prices every column and brings table,
 * chart, base choice and buttons into step. Changes of the inputs on screen take the shorter way
 * through refresh, which updates the table at once and the chart by a timer. Columns are matched
 * to the data file by their place in it, so reload finds them again after the file has changed.
 * Copying, CSV and printing read the same models.
 */
#include "ui/analysis/compare/compare_tab.h"

#include <QAbstractItemView>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <map>

#include "storage/rematch.h"
#include "storage/scenario_file.h"
#include "ui/analysis/common/handout.h"
#include "ui/analysis/common/labels.h"
#include "ui/analysis/common/market_plan_source.h"
#include "ui/analysis/common/table_views.h"
#include "ui/analysis/compare/compare_delegate.h"
#include "ui/analysis/compare/compare_list_model.h"
#include "ui/analysis/compare/compare_model.h"
#include "ui/analysis/compare/compare_printout.h"
#include "ui/analysis/compare/cost_chart.h"
#include "ui/analysis/compare/frozen_column.h"
#include "ui/kit/guard.h"

namespace gainwise::ui {

namespace {

const QString kOnScreenHeading = QStringLiteral("On screen");
const QString kMarksLegend = QStringLiteral(
    "Bold on yellow: differs from the base column (the difference in brackets). Green with a star (\u2605): "
    "the best net return.");
// Scenarios keep no market plan of their own: the one in force prices them all.
const QString kPricedByPlan = QStringLiteral(
    "Every column is priced by the market plan in force, settled on the scenario on screen (saved scenarios keep "
    "no plan of their own).");
// A frame of a 60 Hz screen: the chart follows the inputs on screen at most this often.
constexpr int kChartFrameMs = static_cast<int>(FramedTableView::kFrameMs);

// The text goes through UTF-8 and may hold an ampersand for the access key. The spoken name is
// given apart from it, since the short text does not say what the button acts on.
QPushButton* makeButton(const char* text, const char* name, const QString& accessibleName, QWidget* parent) {
    auto* button = new QPushButton(QString::fromUtf8(text), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAccessibleName(accessibleName);
    return button;
}

// A shortcut of a widget or of it and its children.
void addShortcut(const QKeySequence& keys, QWidget* widget, Qt::ShortcutContext context,
                 const std::function<void()>& command) {
    // The widget owns the shortcut and is also the context of the connection, so both end with it
    // and the command cannot run on a destroyed widget.
    auto* shortcut = new QShortcut(keys, widget);
    shortcut->setContext(context);
    QObject::connect(shortcut, &QShortcut::activated, widget, command);
}

// A pane of a splitter: its parts one above another, edge to edge.
std::pair<QWidget*, QVBoxLayout*> splitterPane(QWidget* parent) {
    // The pane and its layout are returned together because the callers fill the layout but hand
    // the pane on to the splitter.
    auto* pane = new QWidget(parent);
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    return {pane, layout};
}

QLabel* plainLabel(const char* name, const QString& accessibleName, QWidget* parent) {
    QLabel* label = plainTextLabel(accessibleName, parent);  // names from the data file
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

}  // namespace

// The order of the calls matters. The parts must exist before they are laid out and connected, and
// connectCommands makes the chart timer that showColumns stops. The selection models it connects
// to are there because makeChooser and makeTable have set the views' models.
CompareTab::CompareTab(ScenarioHost& host, PageServices& services, QWidget* parent)
    : AnalysisPage(host, services, parent), settings_(host.formatSettings()) {
    setObjectName(QStringLiteral("compareTab"));
    setAccessibleName(QStringLiteral("Compare"));
    // Left the scenarios to choose from; right the table, its column commands and the chart.
    QWidget* chooser = makeChooser();
    QWidget* table = makeTable();
    QWidget* chart = makeChart();
    layOut(chooser, table, chart);
    connectCommands();
    // A default source has no place in the file and therefore stands for the scenario on screen,
    // so the tab starts with that one column.
    showColumns({ComparedSource{}}, 0);
}

// Builds the list pane. The list stays empty of saved scenarios until reload reads the data file;
// building it here does not touch the file.
QWidget* CompareTab::makeChooser() {
    listModel_ = new ScenarioListModel(this);
    list_ = new QListView(this);
    list_->setObjectName(QStringLiteral("compareChoices"));
    list_->setAccessibleName(QStringLiteral("Scenarios to compare"));
    list_->setAccessibleDescription(
        QStringLiteral("The scenario on screen, then the saved scenarios in the order of the data file. "
                       "Enter adds the selected ones to the comparison."));
    list_->setModel(listModel_);
    list_->setUniformItemSizes(true);  // a long list is laid out without measuring every line
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setTextElideMode(Qt::ElideMiddle);  // a long name keeps its place in the file in sight
    // Wide enough for the line of the scenario on screen and names of a usual length; a longer
    // name is elided in the middle and reads whole in its tooltip.
    list_->setMinimumWidth(
        list_->fontMetrics().horizontalAdvance(ScenarioListModel::kOnScreenLine + QStringLiteral("MMMMMMMM")));
    QLabel* listLabel = buddyLabel("Sa&ved scenarios:", list_, this);
    status_ = plainLabel("compareStatus", QStringLiteral("Data file"), this);
    addButton_ = makeButton("&Add to comparison", "compareAdd",
                            QStringLiteral("Add the selected scenarios to the comparison"), this);
    reloadButton_ = makeButton("R&eload", "compareReload", QStringLiteral("Read the data file again"), this);
    reloadButton_->setToolTip(
        QStringLiteral("Reads the saved scenarios again, as another program may have changed them (F5)"));

    // The widgets were made with the tab as parent; adding them to the pane's layout makes the
    // pane their parent, so they move and hide with it.
    auto [chooser, chooserLayout] = splitterPane(this);
    chooserLayout->addWidget(listLabel);
    chooserLayout->addWidget(list_, 1);
    chooserLayout->addWidget(status_);
    chooserLayout->addWidget(addButton_);
    chooserLayout->addWidget(reloadButton_);
    return chooser;
}

// Stacks the table in layers: the comparison model holds the values, the rows model adds headings
// and the filter, and the view shows the rows model. A line of the view is therefore not a row of
// the comparison and must go through sourceRow.
QWidget* CompareTab::makeTable() {
    model_ = new CompareModel(settings_, this);
    auto* view = new FramedTableView(this);  // follows the scenario on screen at most once a frame
    view->onCopy = [this] { Q_EMIT copyRequested(); };
    view_ = view;
    view_->setObjectName(QStringLiteral("compareView"));
    view_->setAccessibleName(QStringLiteral("Comparison"));
    view_->setAccessibleDescription(
        QStringLiteral("One column per scenario, one row per input and result. ") + kMarksLegend +
        QStringLiteral(" Delete removes the current column; Alt+Left and Alt+Right move it."));
    rows_ = new CompareRowsModel(*model_, this);
    view_->setModel(rows_);
    // A view does not take ownership of its delegate, so each delegate gets its view as parent.
    // The frozen column is a view of its own and needs its own delegate to show the marks alike.
    view_->setItemDelegate(new CompareCellDelegate(*rows_, view_));
    setUpReadOnlyTable(view_, view_->fontMetrics().height() + 4, QStringLiteral("Select the whole table"));
    // Twenty rows under two-line headings at the least; the window opens big enough for them.
    view_->setMinimumHeight(20 * view_->verticalHeader()->defaultSectionSize() + 2 * view_->fontMetrics().height() +
                            12);
    view_->horizontalHeader()->setSectionsMovable(true);  // dragging a heading moves the column
    // The base column is asked for through a function and not passed as a number, since it changes
    // with the user's choice and when columns are removed.
    frozen_ = new FrozenColumn(
        view_, [this] { return model_->baseColumn(); }, QStringLiteral("Base column"));
    frozen_->setObjectName(QStringLiteral("compareFrozenBase"));
    frozen_->setItemDelegate(new CompareCellDelegate(*rows_, frozen_));
    QHBoxLayout* columnCommands = makeColumnCommands();
    auto* legend = plainLabel("compareLegend", QStringLiteral("What the marks mean"), this);
    legend->setText(kMarksLegend);
    planNote_ = plainLabel("comparePlanNote", QStringLiteral("Market plan"), this);
    // Hidden until settledPlan finds a plan to tell of.
    planNote_->hide();

    auto [table, tableLayout] = splitterPane(this);
    tableLayout->addLayout(columnCommands);
    tableLayout->addWidget(view_, 1);
    tableLayout->addWidget(legend);
    tableLayout->addWidget(planNote_);
    return table;
}

// Called from makeTable once the view exists, because the label takes the view as its buddy. The
// layout has no parent yet; makeTable puts it above the table.
QHBoxLayout* CompareTab::makeColumnCommands() {
    QLabel* tableLabel = buddyLabel("Side b&y side:", view_, this);
    leftButton_ = makeButton("Move &left", "compareLeft", QStringLiteral("Move the current column left"), this);
    leftButton_->setToolTip(QStringLiteral("Moves the current column one place left (Alt+Left in the table)"));
    rightButton_ = makeButton("Move r&ight", "compareRight", QStringLiteral("Move the current column right"), this);
    rightButton_->setToolTip(QStringLiteral("Moves the current column one place right (Alt+Right in the table)"));
    removeButton_ = makeButton("Re&move", "compareRemove", QStringLiteral("Remove the current column"), this);
    removeButton_->setToolTip(QStringLiteral("Takes the current column out of the comparison (Delete in the table)"));
    openButton_ = makeButton("&Open on screen", "compareOpen",
                             QStringLiteral("Open the current column's scenario on screen"), this);
    openButton_->setToolTip(QStringLiteral("Loads the current column's scenario into the main window, as OPEN does"));
    onlyDifferences_ = new QCheckBox(QStringLiteral("Only &differences"), this);
    onlyDifferences_->setObjectName(QStringLiteral("compareOnlyDifferences"));
    onlyDifferences_->setAccessibleName(QStringLiteral("Only differences"));
    onlyDifferences_->setToolTip(QStringLiteral("Shows only the rows where some column differs from the base column"));
    baseChoice_ = new QComboBox(this);
    baseChoice_->setObjectName(QStringLiteral("compareBase"));
    baseChoice_->setAccessibleName(QStringLiteral("Base column"));
    baseChoice_->setToolTip(QStringLiteral("The column the others are measured against"));
    // The width follows the minimum length of 12 characters and not the longest heading, so a long
    // scenario name does not push the buttons out of the row.
    baseChoice_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    baseChoice_->setMinimumContentsLength(12);
    baseChoice_->view()->setAccessibleName(QStringLiteral("Columns to measure against"));
    QLabel* baseLabel = buddyLabel("&Base:", baseChoice_, this);
    auto* columnCommands = new QHBoxLayout;
    columnCommands->addWidget(tableLabel);
    columnCommands->addWidget(onlyDifferences_);
    columnCommands->addWidget(baseLabel);
    columnCommands->addWidget(baseChoice_);
    columnCommands->addStretch(1);
    for (QPushButton* button : {leftButton_, rightButton_, removeButton_, openButton_})
        columnCommands->addWidget(button);
    return columnCommands;
}

// Builds the chart with its key at the right and, below it, the notes on the chart and the line
// for the user's own note, which printedPage puts in the handout's head.
QWidget* CompareTab::makeChart() {
    chart_ = new CostChart(settings_);
    chartView_ = new QChartView(chart_, this);  // takes the chart
    chartView_->setObjectName(QStringLiteral("compareChart"));
    chartView_->setAccessibleName(QStringLiteral("Cost per head chart"));
    chartView_->setRenderHint(QPainter::Antialiasing);
    chartView_->setFocusPolicy(Qt::StrongFocus);  // so that screen readers read its description on Tab
    chartView_->setMinimumHeight(fontMetrics().height() * 9);
    QLabel* chartLabel = buddyLabel("C&hart:", chartView_, this);
    chartNotes_ = plainLabel("compareChartNotes", QStringLiteral("Notes on the chart"), this);
    auto [chartBox, chartLayout] = splitterPane(this);
    chartLayout->addWidget(chartLabel);
    auto* chartRow = new QHBoxLayout;
    chartRow->addWidget(chartView_, 1);
    chartRow->addWidget(new CostLegend(this), 0, Qt::AlignVCenter);
    chartLayout->addLayout(chartRow, 1);
    chartLayout->addWidget(chartNotes_);
    chartLayout->addLayout(makeNoteRow(QStringLiteral("compareNote"), this, &note_));
    return chartBox;
}

// Nests two splitters: table over chart at the right, and that pair beside the list. No pane can
// be dragged shut, so none gets lost from sight.
void CompareTab::layOut(QWidget* chooser, QWidget* table, QWidget* chartBox) {
    auto* right = new QSplitter(Qt::Vertical, this);
    right->addWidget(table);
    right->addWidget(chartBox);
    right->setChildrenCollapsible(false);
    // The table takes what the chart does not need: on a 1366x768 screen twenty rows and more.
    right->setStretchFactor(0, 1);
    right->setStretchFactor(1, 0);
    right->setSizes({fontMetrics().height() * 40, chartBox->minimumSizeHint().height()});
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(chooser);
    split->addWidget(right);
    split->setChildrenCollapsible(false);
    // Extra width goes to the right side alone; the list keeps its width when the window grows.
    split->setStretchFactor(1, 1);
    split->setSizes({fontMetrics().averageCharWidth() * 24, fontMetrics().averageCharWidth() * 120});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(split);
}

// Commands: each runs under the guard, as every user event does.
void CompareTab::connectCommands() {
    // Wraps a command so that it runs inside guarded. The command is copied into the result, which
    // outlives this method as a connected slot.
    auto run = [](auto&& command) { return [command] { guarded([&] { command(); }); }; };
    connect(addButton_, &QPushButton::clicked, this, run([this] { addChosenLines(); }));
    // Enter or a double click: the selected lines, or the line itself when none is selected.
    connect(list_, &QListView::activated, this, [this](const QModelIndex& index) {
        guarded([&] {
            if (list_->selectionModel()->hasSelection())
                addChosenLines();
            else
                addLines({index.row()});
        });
    });
    connect(reloadButton_, &QPushButton::clicked, this, run([this] { reload(); }));
    addShortcut(QKeySequence::Refresh, this, Qt::WidgetWithChildrenShortcut, run([this] { reload(); }));
    connect(leftButton_, &QPushButton::clicked, this,
            run([this] { moveColumn(currentColumn(), currentColumn() - 1); }));
    connect(rightButton_, &QPushButton::clicked, this,
            run([this] { moveColumn(currentColumn(), currentColumn() + 1); }));
    connect(removeButton_, &QPushButton::clicked, this, run([this] { removeColumn(currentColumn()); }));
    connect(openButton_, &QPushButton::clicked, this, run([this] { openOnScreen(currentColumn()); }));
    const std::pair<QKeySequence, QPushButton*> tableKeys[] = {
        {QKeySequence(Qt::ALT | Qt::Key_Left), leftButton_},
        {QKeySequence(Qt::ALT | Qt::Key_Right), rightButton_},
        {QKeySequence(Qt::Key_Delete), removeButton_},
    };
    // The keys press the buttons, so they obey the same conditions: click() does nothing on a
    // disabled button. They work only while the table itself has the focus, so Delete in the
    // note's field still edits the text.
    for (const auto& [keys, button] : tableKeys)
        addShortcut(keys, view_, Qt::WidgetShortcut, [button = button] { button->click(); });
    connect(view_->horizontalHeader(), &QHeaderView::sectionMoved, this, [this](int, int from, int to) {
        // The header only shows the move; the columns themselves move in the model.
        QHeaderView* header = view_->horizontalHeader();
        {
            // A drag from 1 to 3 is undone by moving 3 back to 1. Without the blocker that move
            // would emit sectionMoved again and run this slot a second time. Afterwards the
            // header's order equals the model's, which the rest of the tab relies on when it uses
            // column numbers.
            const QSignalBlocker quiet(header);
            header->moveSection(to, from);
        }
        guarded([&] { moveColumn(from, to); });
    });
    connect(onlyDifferences_, &QCheckBox::toggled, this, [this](bool only) { setOnlyDifferences(only); });
    connect(baseChoice_, &QComboBox::activated, this, [this](int column) { setBaseColumn(column); });
    connect(rows_, &CompareRowsModel::headingsMoved, this, [this] { showHeadings(); });
    // Single shot: refresh starts it when something changed, and it rests while nothing does.
    chartTimer_ = new QTimer(this);
    chartTimer_->setSingleShot(true);
    chartTimer_->setInterval(kChartFrameMs);
    connect(chartTimer_, &QTimer::timeout, this, [this] { guarded([&] { updateChart(); }); });
    // Connected to the selection models of this moment. Setting another model on a view would
    // replace its selection model and leave these connections behind.
    connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { updateButtons(); });
    connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { updateButtons(); });
}

CompareTab::~CompareTab() = default;

AnalysisPage::Commands CompareTab::commands() const {
    // An empty comparison offers no commands. showColumns emits commandsChanged, so that this is
    // asked again after columns come or go.
    return model_->columnCount() > 0 ? Commands(SaveCsv | Copy | Print) : Commands();
}

const std::vector<ScenarioRecord>& CompareTab::records() const { return listModel_->records(); }

QString CompareTab::status() const { return status_->text(); }

// The file is read when the tab is first needed, not when it is built. scenariosChanged clears the
// flag too, so changes made while the tab was hidden are caught up here.
void CompareTab::showEvent(QShowEvent* event) {
    if (!listed_) guarded([&] { reload(); });
    AnalysisPage::showEvent(event);  // then the scenario on screen, if it changed meanwhile
}

// Reads the file again and carries the columns over to it: each saved one is looked up in the new
// records, takes its new place and contents, or drops out when it is not found. The column on
// screen stays as it is.
void CompareTab::reload() {
    // Set before reading, so that a file that cannot be read is not tried again each time the tab
    // is shown; the Reload button and F5 still do so.
    listed_ = true;
    std::vector<ScenarioRecord> records;
    bool fileFound = true;
    try {
        ScenarioFile file(host().scenarioFilePath());
        file.openForReading();  // never creates the file; closed again when this block ends
        records = file.records();
    } catch (const Error& error) {
        // Compared as text, since the message is all that tells a missing file from other errors.
        // Any other error empties the list, shows the reason and goes on to the caller; the
        // columns are left as they were. A missing file counts as one without records.
        if (std::string_view(error.what()) != kFileNotFoundMessage) {
            listModel_->setRecords({});
            status_->setText(QStringLiteral("The data file could not be read: ") + QString::fromUtf8(error.what()) +
                             QLatin1Char('.'));
            updateButtons();
            throw;
        }
        fileFound = false;
        records.clear();
    }

    const std::vector<ComparedColumn>& columns = model_->columns();
    // One entry for every column, the one on screen included, so that found[c] below belongs to
    // columns[c].
    std::vector<std::optional<EarlierRecord>> earlier;
    for (const ComparedColumn& column : columns) {
        if (column.source.onScreen())
            earlier.emplace_back();  // found nowhere in the file
        else
            earlier.push_back(EarlierRecord{*column.source.place, column.source.record});
    }
    // Must come before the records are moved into the list model in the next step, which leaves
    // this vector without its contents.
    const std::vector<std::optional<std::size_t>> found = findAgain(earlier, records);
    listModel_->setRecords(std::move(records));
    std::vector<ComparedSource> sources;
    const int wasCurrent = currentColumn();
    int current = -1, gone = 0;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const ComparedSource& source = columns[c].source;
        if (source.place && !found[c]) {
            ++gone;
            continue;
        }
        // The current column's new number is the count of columns kept so far. With On screen, A
        // and B, B current and A gone, B moves from 2 to 1. If the current column itself is gone,
        // the first one becomes current.
        if (static_cast<int>(c) == wasCurrent) current = static_cast<int>(sources.size());
        sources.push_back(source.onScreen() ? source : listModel_->source(*found[c]));
    }

    status_->setText(listingStatus(fileFound, listModel_->records().size(), gone));
    showColumns(std::move(sources), std::max(current, 0));
}

// Headings that tell the columns apart: a record named like another compared column, or like
// the scenario on screen, carries its place in the file.
std::vector<QString> CompareTab::headings(const std::vector<ComparedSource>& sources) const {
    // Works in two passes: first the plain headings, then the place added to records whose heading
    // occurs more than once. The counts are taken before any heading is changed, so all records of
    // a group get their place and not just the later ones.
    std::vector<QString> names;
    for (const ComparedSource& source : sources)
        names.push_back(source.onScreen() ? kOnScreenHeading
                                          : recordHeading(source.record.name, *source.place, source.likeNamed));
    std::map<QString, int> counts;
    for (const QString& name : names) ++counts[name];
    // The column on screen keeps its heading even when a record is called the same; there is one
    // such column at most, so the record's place is enough to tell them apart.
    for (std::size_t c = 0; c < sources.size(); ++c)
        if (!sources[c].onScreen() && counts[names[c]] > 1)
            names[c] = recordHeading(sources[c].record.name, *sources[c].place, true);
    return names;
}

// Settles the plan in force on the inputs on screen and shows or hides the note about it.
// showColumns and refresh both price by the value returned here, so the note and the columns speak
// of the same plan. Empty when no plan applies.
std::optional<SalePricing> CompareTab::settledPlan() {
    std::optional<SalePricing> pricing = services().marketPlan().pricingFor(host().positions());
    if (pricing)
        planNote_->setText(kPricedByPlan + QLatin1Char(' ') + planLines(pricing, settings_).join(QLatin1Char(' ')));
    planNote_->setVisible(pricing.has_value());
    return pricing;
}

// The one way to change which columns there are or their order. It prices every column anew, so
// callers need not say what changed. A current column past the end is brought back to the last;
// with no columns left it becomes -1 and none is set.
void CompareTab::showColumns(std::vector<ComparedSource> sources, int current) {
    const std::vector<QString> names = headings(sources);
    const std::optional<SalePricing> planned = settledPlan();
    // Remembered for the next refresh, which must also reprice the saved columns when the plan has
    // just been dropped.
    pricedByPlan_ = planned.has_value();
    std::vector<ComparedColumn> columns;
    columns.reserve(sources.size());
    for (std::size_t c = 0; c < sources.size(); ++c) {
        const Positions& positions = sources[c].onScreen() ? host().positions() : sources[c].record.slots;
        columns.push_back(
            {std::move(sources[c]), compareScenario(names[c].toStdString(), positions, planned ? &*planned : nullptr)});
    }
    model_->setColumns(std::move(columns));
    const std::vector<ComparedScenario> scenarios = model_->scenarios();
    // The chart gets all scenarios right below, so an update still waiting for its frame has
    // nothing left to do.
    chartTimer_->stop();
    chart_->setScenarios(scenarios);
    // Comes after setColumns, as the choices are the model's headings and the selected one is its
    // base column.
    showBaseChoices();
    showChartNotes();
    view_->resizeColumnsToContents();
    setCurrentColumn(std::min(current, model_->columnCount() - 1));
    updateButtons();
    Q_EMIT commandsChanged();
}

// The notes, their visibility and the spoken description all come from the chart's present
// scenarios, so this must follow every change to the chart.
void CompareTab::showChartNotes() {
    const QStringList notes = chart_->notes();
    chartNotes_->setText(notes.join(QLatin1Char('\n')));
    chartNotes_->setVisible(!notes.isEmpty());
    chartView_->setAccessibleDescription(chart_->description());
}

void CompareTab::setCurrentColumn(int column) {
    // Fewer than two lines means there is no line below the first heading to stand on.
    if (column < 0 || rows_->rowCount() < 2) return;
    const int row = view_->currentIndex().isValid() && !rows_->isHeading(view_->currentIndex().row())
                        ? view_->currentIndex().row()
                        : 1;
    view_->setCurrentIndex(rows_->index(row, column));
}

// A heading reads across the whole table.
void CompareTab::showHeadings() {
    // Old spans are dropped first: they belong to line numbers, and after the list changed they
    // would stretch ordinary rows across the table.
    view_->clearSpans();
    if (rows_->columnCount() < 2) return;
    for (int line = 0; line < rows_->rowCount(); ++line)
        if (rows_->isHeading(line)) view_->setSpan(line, 0, 1, rows_->columnCount());
}

void CompareTab::showBaseChoices() {
    // Clearing and filling the box changes its current index several times; the blocker keeps
    // these steps from being announced as choices.
    const QSignalBlocker quiet(baseChoice_);
    baseChoice_->clear();
    for (int column = 0; column < model_->columnCount(); ++column) baseChoice_->addItem(model_->columnHeading(column));
    baseChoice_->setCurrentIndex(model_->baseColumn());
    baseChoice_->setEnabled(model_->columnCount() > 1);
}

// The number must be a column of the model; others are ignored. The box is set as well, so that
// the method can also be called from code and not just from the box.
void CompareTab::setBaseColumn(int column) {
    if (column < 0 || column >= model_->columnCount()) return;
    model_->setBaseColumn(column);
    const QSignalBlocker quiet(baseChoice_);
    baseChoice_->setCurrentIndex(column);
    // The differences in brackets are measured against the new base and change the texts' lengths,
    // so the columns are fitted again, and the frozen column is placed after that.
    view_->resizeColumnsToContents();
    frozen_->place();
}

void CompareTab::setOnlyDifferences(bool only) {
    // Read before the lines are listed anew, because the view's current cell may not survive that.
    const int column = currentColumn();
    rows_->setOnlyDifferences(only);
    {
        // setChecked would emit toggled, which is connected to this method, and call it again.
        const QSignalBlocker quiet(onlyDifferences_);
        onlyDifferences_->setChecked(only);
    }
    setCurrentColumn(column);
}

// The column of the current cell, or -1 when there is none. The commands rely on that -1:
// updateButtons disables their buttons for it and the methods themselves return on it.
int CompareTab::currentColumn() const {
    const QModelIndex current = view_->currentIndex();
    return current.isValid() ? current.column() : -1;
}

void CompareTab::updateButtons() {
    const int column = currentColumn();
    const int count = model_->columnCount();
    addButton_->setEnabled(list_->selectionModel()->hasSelection());
    leftButton_->setEnabled(column > 0);
    // The last column cannot move right: with 3 columns, column 2 fails as 2 + 1 < 3 does not
    // hold, while column 1 passes.
    rightButton_->setEnabled(column >= 0 && column + 1 < count);
    removeButton_->setEnabled(column >= 0);
    // The range is tested first because the column is then used as an index. The scenario on
    // screen has nothing to load.
    openButton_->setEnabled(column >= 0 && !model_->columns()[static_cast<std::size_t>(column)].source.onScreen());
}

// Adds the records behind these list lines as new columns at the right, in list order whatever
// order they were selected in. Lines already compared are not added twice, and lines outside the
// list are passed over.
void CompareTab::addLines(std::vector<int> lines) {
    std::sort(lines.begin(), lines.end());
    std::vector<ComparedSource> sources = model_->sources();
    int current = -1, added = 0;  // the current column: the first added, or else the first chosen
    for (int line : lines) {
        if (line < 0 || line > static_cast<int>(records().size())) continue;
        // Line 0 is the scenario on screen, line k the file's record k - 1.
        const auto same = std::find_if(sources.begin(), sources.end(), [line](const ComparedSource& source) {
            return source.onScreen() ? line == 0 : line > 0 && *source.place == static_cast<std::size_t>(line - 1);
        });
        if (same != sources.end()) {
            if (current < 0) current = static_cast<int>(same - sources.begin());
            continue;
        }
        if (current < 0 || added == 0) current = static_cast<int>(sources.size());
        ++added;
        sources.push_back(line == 0 ? ComparedSource{} : listModel_->source(static_cast<std::size_t>(line - 1)));
    }
    // When no line was valid the comparison stays untouched. When all were there already, the
    // columns are shown again with the first of them current.
    if (current >= 0) showColumns(std::move(sources), current);
}

void CompareTab::addChosenLines() {
    std::vector<int> lines;
    for (const QModelIndex& index : list_->selectionModel()->selectedIndexes()) lines.push_back(index.row());
    addLines(std::move(lines));
}

void CompareTab::removeColumn(int column) {
    std::vector<ComparedSource> sources = model_->sources();
    if (column < 0 || column >= static_cast<int>(sources.size())) return;
    sources.erase(sources.begin() + column);
    const int base = model_->baseColumn();  // the base stays with its column, or goes to the first
    // The base is set before the columns change. With base 2, removing column 0 makes it 1,
    // removing column 3 leaves it at 2, and removing column 2 itself makes it 0.
    model_->setBaseColumn(column == base ? 0 : column < base ? base - 1 : base);
    // The column that moves into the gap becomes current, or the new last one if the last was
    // removed. Taking out the sole column gives -1.
    const int current = std::min(column, static_cast<int>(sources.size()) - 1);  // before sources moves away
    showColumns(std::move(sources), current);
}

// Moves a column so that it ends at place to. Numbers outside the columns are ignored, which
// covers moves past either edge and the -1 of no current column.
void CompareTab::moveColumn(int from, int to) {
    std::vector<ComparedSource> sources = model_->sources();
    const int count = static_cast<int>(sources.size());
    if (from < 0 || to < 0 || from >= count || to >= count || from == to) return;
    ComparedSource moved = std::move(sources[static_cast<std::size_t>(from)]);
    sources.erase(sources.begin() + from);
    // The place counts after the removal, so no correction is needed: moving A from 0 to 2 in A,
    // B, C, D first leaves B, C, D and then gives B, C, A, D.
    sources.insert(sources.begin() + to, std::move(moved));
    showColumns(std::move(sources), to);
}

void CompareTab::openOnScreen(int column) {
    if (column < 0 || column >= model_->columnCount()) return;
    const ComparedSource& source = model_->columns()[static_cast<std::size_t>(column)].source;
    if (source.onScreen()) return;
    const ScenarioRecord record = source.record;  // the columns may change while it loads
    host().openOnScreen(record);
}

// A hidden tab just notes that its list is out of date; showEvent reads the file when the tab is
// next shown.
void CompareTab::scenariosChanged() {
    listed_ = false;
    if (isVisible()) reload();
}

void CompareTab::refresh() {
    // Under a market plan every column follows the scenario on screen, on which the plan is
    // settled; without one (and after one), only the scenario on screen's column.
    const std::optional<SalePricing> planned = settledPlan();
    // The earlier state counts too: when a plan has just been dropped, the saved columns still
    // hold its prices and must be computed once more without it.
    const bool every = planned || pricedByPlan_;
    pricedByPlan_ = planned.has_value();
    const std::vector<ComparedColumn>& columns = model_->columns();
    std::vector<std::pair<int, ComparedScenario>> changed;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const bool onScreen = columns[c].source.onScreen();
        if (!every && !onScreen) continue;
        changed.emplace_back(static_cast<int>(c),
                             compareScenario(kOnScreenHeading.toStdString(),
                                             onScreen ? host().positions() : columns[c].source.record.slots,
                                             planned ? &*planned : nullptr));
    }
    // Without the column on screen and without a plan, the inputs on screen concern nothing here.
    if (changed.empty()) return;
    model_->updateScenarios(changed);
    // Several refreshes may fall into one frame. Once one of them touched every column, the flag
    // stays set until updateChart has drawn them all, even if a later one touched just the column
    // on screen.
    chartEvery_ = chartEvery_ || every;
    // The table is always up to date; the chart, dearer to paint, at most once a frame.
    if (!chartTimer_->isActive()) chartTimer_->start();
}

bool CompareTab::chartPending() const { return chartTimer_->isActive(); }

// Draws from the model and not from values kept by refresh, so the chart gets the latest state
// however many changes came before. Columns have the same numbers in the chart and in the model.
void CompareTab::updateChart() {
    const std::vector<ComparedColumn>& columns = model_->columns();
    for (std::size_t c = 0; c < columns.size(); ++c)
        if (chartEvery_ || columns[c].source.onScreen())
            chart_->updateScenario(static_cast<int>(c), columns[c].scenario);
    chartEvery_ = false;
    showChartNotes();
}

// Takes the scenarios from the comparison itself, so the filter for differences does not touch
// what is saved; clipboardText follows the lines shown instead.
std::string CompareTab::csvText() const { return comparisonCsv(model_->scenarios()); }

QString CompareTab::clipboardText() const {
    // The view's lines are the rows shown, with headings among them.
    return copiedText(view_,
                      {{QStringLiteral("Input or result"), QStringLiteral("Unit")},
                       [this](int column) { return model_->columnHeading(column); },
                       [this](int line) {
                           const int row = rows_->sourceRow(line);
                           // An empty list marks a line that is a heading and has no caption or
                           // unit.
                           return row < 0 ? QStringList() : QStringList{model_->rowCaption(row), model_->rowUnit(row)};
                       },
                       [this](int line, int column) {
                           const int row = rows_->sourceRow(line);
                           // A result that was not reached is copied as an empty cell, where
                           // cellText would give a dash. The value goes without its difference in
                           // brackets, so that a spreadsheet can read it.
                           return model_->hasValue(row, column) ? model_->cellText(row, column) : QString();
                       }});
}

PrintedPage CompareTab::printedPage() const {
    QString legend = kMarksLegend;
    const QStringList notes = chart_->notes();
    if (!notes.isEmpty()) legend += QLatin1Char(' ') + notes.join(QLatin1Char(' '));
    QStringList names;
    for (int column = 0; column < model_->columnCount(); ++column) {
        // The scenario on screen by the name the main window shows for it.
        const bool onScreen = model_->columns()[static_cast<std::size_t>(column)].source.onScreen();
        // The title names the scenario as the main window does, marked "(on screen)" unless it has
        // no name but the general one. The table's own heading for that column comes from the
        // model.
        const QString name = onScreen ? scenarioTitle(host()) : model_->columnHeading(column);
        names << (onScreen && name != QStringLiteral("Scenario on screen") ? name + QStringLiteral(" (on screen)")
                                                                           : name);
    }
    Handout head;
    head.title = QStringLiteral("Compared: ") + names.join(QStringLiteral(", "));
    head.date = todayText(settings_);
    // Line breaks and runs of spaces become single spaces, so the note prints as one paragraph.
    head.note = note_->text().simplified();
    head.assumptionsHeading = QStringLiteral("Assumptions: the inputs alike in every column");
    head.plan = planLines(services().marketPlan().pricingFor(host().positions()), settings_);
    if (!head.plan.isEmpty()) head.plan.prepend(kPricedByPlan);
    // The drawing function outlives this method and may be copied, so the page is shared and not
    // held by reference. Drawing and orientation use the same copy, which later changes in the tab
    // do not reach.
    auto page = std::make_shared<ComparePrintout>(comparePrintout(*model_, head, legend, settings_));
    return {[page](QPainter& painter) { drawComparePage(painter, *page); }, orientationFor(*page)};
}

}  // namespace gainwise::ui

#include "moc_compare_tab.cpp"
