// The window's costs: one arrow step (two recalculations with their label updates), and the
// files panel's commands on a data file of 100,000 scenarios, against the bare cost of
// reading that file once and filling a list of that size. A delete writes the file anew and
// syncs it, and a save syncs its record: both wait for the disk. Beside OPEN's list, the
// Compare tab's list of the same file, and twenty of its scenarios compared, table and chart
// computed and painted.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QChartView>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include <unistd.h>

#include "model/inputs.h"
#include "storage/scenario_record.h"
#include "ui/analysis/analysis_window.h"
#include "ui/analysis/compare/compare_model.h"
#include "ui/analysis/compare/compare_tab.h"
#include "ui/kit/guard.h"
#include "ui/main_window/main_window.h"
#include "ui/main_window/scenario_list.h"

namespace {

constexpr int kRecords = 100'000;

std::unique_ptr<TForm1> startedWindow() {
    auto window = std::make_unique<TForm1>();
    window->findChild<QPushButton*>(QStringLiteral("openOKbutton"))->click();
    return window;
}

void BM_ArrowStep(benchmark::State& state) {
    auto window = startedWindow();
    auto* bar = window->findChild<QScrollBar*>(QStringLiteral("purchWtScrollBar"));
    bool up = true;
    for (auto _ : state) {
        bar->triggerAction(up ? QAbstractSlider::SliderSingleStepAdd : QAbstractSlider::SliderSingleStepSub);
        QCoreApplication::sendPostedEvents();  // the result labels size themselves to their texts
        up = !up;
    }
}
BENCHMARK(BM_ArrowStep);

// A folder holding a data file of 100,000 records named "scenario 0" ... "scenario 99999".
class LargeFile {
public:
    LargeFile() {
        QByteArray contents;
        contents.reserve(kRecords * 140);
        const gainwise::Positions positions = gainwise::startupPositions();
        for (int i = 0; i < kRecords; ++i) {
            const gainwise::RecordBytes bytes = gainwise::encodeRecord({"scenario " + std::to_string(i), positions});
            contents.append(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
        }
        bytes_ = contents;
        QDir::setCurrent(folder_.path());
        restore();
    }
    // On the disk, so that a delete's own sync does not also write out this copy.
    void restore() const {
        QFile file(QStringLiteral("Gainwise.dat"));
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(bytes_);
        file.flush();
        ::fdatasync(file.handle());
    }

private:
    QTemporaryDir folder_;
    QByteArray bytes_;
};

LargeFile& largeFile() {
    static LargeFile file;
    return file;
}

void click(TForm1& window, const char* name) {
    QTest::mouseClick(window.findChild<QWidget*>(QString::fromLatin1(name)), Qt::LeftButton);
}

void chooseRow(gainwise::ui::ScenarioListBox* list, int row) {
    list->scrollToLine(row);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->lineRect(row).center());
}

void BM_BaselineReadFileAndFillList(benchmark::State& state) {
    largeFile().restore();
    QListWidget list;
    for (auto _ : state) {
        QFile file(QStringLiteral("Gainwise.dat"));
        file.open(QIODevice::ReadOnly);
        const QByteArray bytes = file.readAll();
        QStringList lines;
        lines.reserve(kRecords);
        for (qsizetype at = 0; at + 140 <= bytes.size(); at += 140)
            lines.append(QString::fromLatin1(bytes.constData() + at + 1, static_cast<unsigned char>(bytes[at])));
        list.clear();
        list.addItems(lines);
    }
}
BENCHMARK(BM_BaselineReadFileAndFillList)->Unit(benchmark::kMillisecond);

void BM_BaselineCopyFile(benchmark::State& state) {
    largeFile().restore();
    for (auto _ : state) {
        QFile::remove(QStringLiteral("copy.dat"));
        QFile::copy(QStringLiteral("Gainwise.dat"), QStringLiteral("copy.dat"));
    }
}
BENCHMARK(BM_BaselineCopyFile)->Unit(benchmark::kMillisecond);

void BM_OpenListsAllNames(benchmark::State& state) {
    largeFile().restore();
    auto window = startedWindow();
    click(*window, "filesButton");
    for (auto _ : state) click(*window, "openButton");
}
BENCHMARK(BM_OpenListsAllNames)->Unit(benchmark::kMillisecond);

// The Compare tab's Reload: the whole file read, the list of 100,001 lines to choose from made.
void BM_CompareListsAllScenarios(benchmark::State& state) {
    largeFile().restore();
    auto window = startedWindow();
    window->whatIfButtonClick();
    auto* compare = window->analysisWindow()->findChild<gainwise::ui::CompareTab*>(QStringLiteral("compareTab"));
    for (auto _ : state) compare->reload();
}
BENCHMARK(BM_CompareListsAllScenarios)->Unit(benchmark::kMillisecond);

// Twenty records from all over the file added to the comparison at once: their budgets, the
// table and the chart, painted.
void BM_CompareTwentyScenarios(benchmark::State& state) {
    largeFile().restore();
    auto window = startedWindow();
    window->whatIfButtonClick();
    gainwise::ui::AnalysisWindow* analysis = window->analysisWindow();
    auto* compare = analysis->findChild<gainwise::ui::CompareTab*>(QStringLiteral("compareTab"));
    analysis->tabs()->setCurrentWidget(compare);  // lists the file
    QCoreApplication::processEvents();
    auto* chart = compare->findChild<QChartView*>(QStringLiteral("compareChart"));
    std::vector<int> lines;
    for (int i = 0; i < 20; ++i) lines.push_back(1 + i * (kRecords / 20));
    for (auto _ : state) {
        compare->addLines(lines);
        QCoreApplication::sendPostedEvents();  // the chart's layout
        compare->view()->viewport()->repaint();
        chart->viewport()->repaint();
        state.PauseTiming();
        while (compare->model().columnCount() > 1) compare->removeColumn(1);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CompareTwentyScenarios)->Unit(benchmark::kMillisecond);

void BM_OpenTheLastName(benchmark::State& state) {
    largeFile().restore();
    auto window = startedWindow();
    auto* list = window->findChild<gainwise::ui::ScenarioListBox*>(QStringLiteral("openListBox"));
    for (auto _ : state) {
        state.PauseTiming();
        click(*window, "filesButton");
        click(*window, "openButton");
        state.ResumeTiming();
        chooseRow(list, kRecords - 1);
    }
}
BENCHMARK(BM_OpenTheLastName)->Unit(benchmark::kMillisecond);

void BM_DeleteTheFirstRecord(benchmark::State& state) {
    auto window = startedWindow();
    auto* list = window->findChild<gainwise::ui::ScenarioListBox*>(QStringLiteral("deleteListBox"));
    for (auto _ : state) {
        state.PauseTiming();
        largeFile().restore();
        click(*window, "filesButton");
        click(*window, "deleteButton");
        state.ResumeTiming();
        chooseRow(list, 0);
    }
}
BENCHMARK(BM_DeleteTheFirstRecord)->Unit(benchmark::kMillisecond);

void BM_SaveOneMore(benchmark::State& state) {
    largeFile().restore();
    auto window = startedWindow();
    window->findChild<QLineEdit*>(QStringLiteral("saveEdit"))->setText(QStringLiteral("one more"));
    for (auto _ : state) {
        click(*window, "filesButton");
        click(*window, "saveButton");
        click(*window, "saveButtonOk");
    }
}
BENCHMARK(BM_SaveOneMore)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    gainwise::ui::setErrorReporter([](const QString& message) { qFatal("error: %s", qPrintable(message)); });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
