// The orders report with 100 000 orders (4 000 pages): from "Печать заказа" to page 1 on the
// screen with the journal re-read, page 1 alone once the rows are read, the whole run in pages
// per second, saving and loading the page file, and the memory the pages take.

#include "common/TempDatabase.h"
#include "data/Connection.h"
#include "data/cursor/TableCursor.h"
#include "report/PageFile.h"
#include "report/PreviewWindow.h"
#include "report/Report.h"
#include "report/ReportRun.h"
#include "windows/journal/Unit4.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

using namespace kavelon;
using namespace kavelon::report;

namespace {

// 100 000 rows; the file comment puts this at 4 000 pages, which is 25 orders a page.
constexpr int orders = 100000;

// Members are built in declaration order (file, connection, cursor, report) and destroyed in
// reverse, so the report goes before the cursor it reads.
struct Journal {
    test::TempDatabase db;
    Connection connection;
    TableCursor cursor{QStringLiteral("ADOTable1")};
    Report report{QStringLiteral("Report1"), TForm4::Report1Definition()};

    Journal() {
        // The recursive CTE yields i = 1 … orders. Months are i % 12 + 1 and days i % 28 + 1, so
        // every date exists; rows with i % 3 == 0 fall at midnight and the rest at 14:30. That
        // gives 700 settlements, 3000 customers, 90 drivers and 40 vehicles.
        db.exec(
            QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                "INSERT INTO \"Журнал\" (\"Отправка\", \"Населённый пункт\", \"Клиент\", "
                "\"Водитель\", "
                "\"Транспортное средство\", \"Вес груза\", \"Сумма\") "
                "SELECT printf('2024-%02d-%02d %s', i % 12 + 1, i % 28 + 1, CASE WHEN i % 3 = 0 "
                "THEN '00:00:00' "
                "ELSE '14:30:00' END), 'Населённый пункт ' || (i % 700), 'ООО Клиент ' || (i % "
                "3000), "
                "'Водитель ' || (i % 90), 'КАМАЗ ' || (i % 40), i % 20000, 100000 + i * 7 FROM n")
                .arg(orders));
        // Called after the rows are written and before the cursor opens.
        db.enter();
        cursor.setConnection(&connection);
        cursor.setTableName(QStringLiteral("Журнал"));
        cursor.Open();
        report.setDataSet(&cursor);
    }
};

// Built on first use and shared by every benchmark, so the 100 000-row fill happens before the
// first timed loop. Each benchmark finds the cursor as the previous one left it.
Journal& journal() {
    static Journal j;
    return j;
}

// "Печать заказа" to page 1 on the screen: the cursor re-read, the preview opened, page 1 made
// and shown; the preview is then closed, which stops the run.
void BM_PressToFirstPage(benchmark::State& state) {
    Journal& j = journal();
    // Manual time: only the span from just before ShowPreview to the first page shown counts, not
    // the closing.
    for (auto _ : state) {
        QElapsedTimer clock;
        qint64 firstPage = -1;
        // Connected anew each iteration and disconnected once ShowPreview returns, so handlers do
        // not pile up on the shared report.
        auto opened = QObject::connect(&j.report, &Report::previewOpened, [&](PreviewWindow* w) {
            // The window is the context object, so this connection goes away with the window.
            QObject::connect(w, &PreviewWindow::firstPageShown, w, [&, w] {
                firstPage = clock.nsecsElapsed();
                w->close();
            });
        });
        clock.start();
        j.report.ShowPreview();
        QObject::disconnect(opened);
        // firstPage is in nanoseconds; SetIterationTime takes seconds.
        state.SetIterationTime(firstPage / 1e9);
    }
    state.counters["rows"] = j.cursor.RecordCount();
}
// UseManualTime reports the SetIterationTime values instead of the loop's wall time.
BENCHMARK(BM_PressToFirstPage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

// Re-reading the journal's 100 000 rows, the part of the above that is not the report's.
void BM_Requery(benchmark::State& state) {
    Journal& j = journal();
    for (auto _ : state)
        j.cursor.Requery();
}
BENCHMARK(BM_Requery)->Unit(benchmark::kMillisecond)->Iterations(7);

// Page 1 alone, the rows already read.
void BM_FirstPageOnly(benchmark::State& state) {
    Journal& j = journal();
    for (auto _ : state) {
        // A fresh run each iteration over the already-read cursor, with no preview window and no
        // re-read.
        ReportRun run(j.report.definition(), Orientation::Portrait, &j.cursor);
        bool made = false;
        // Records only that a page was finished; the page number is ignored.
        run.pageMade = [&](int) { made = true; };
        // Before each row: go on until page 1 exists, then return DropPage, which ends the run
        // before the next row is laid out.
        run.beforeRow = [&](int, int) {
            return made ? ReportRun::Stop::DropPage : ReportRun::Stop::No;
        };
        run.run();
        // Keeps the flag observable, so the run is not treated as unused.
        benchmark::DoNotOptimize(made);
    }
}
BENCHMARK(BM_FirstPageOnly)->Unit(benchmark::kMillisecond)->Iterations(50);

// The whole run as the preview makes it (window messages processed before each row).
void BM_WholeRun(benchmark::State& state) {
    Journal& j = journal();
    std::size_t pages = 0, bytes = 0;
    for (auto _ : state) {
        ReportRun run(j.report.definition(), Orientation::Portrait, &j.cursor);
        // Processing pending events before each row adds the cost the preview's run carries.
        run.beforeRow = [](int, int) {
            QCoreApplication::processEvents();
            return ReportRun::Stop::No;
        };
        run.run();
        // Taken from the last iteration; every iteration lays out the same rows.
        pages = run.pages().pages.size();
        bytes = run.pages().memoryUsage();
    }
    state.counters["pages"] = static_cast<double>(pages);
    // kIsIterationInvariantRate multiplies by the iterations and divides by the total time, giving
    // pages per second.
    state.counters["pages/s"] = benchmark::Counter(static_cast<double>(pages),
                                                   benchmark::Counter::kIsIterationInvariantRate);
    // Divided by 1 << 20 = 1 048 576 to give MiB.
    state.counters["page MiB"] = static_cast<double>(bytes) / (1 << 20);
}
BENCHMARK(BM_WholeRun)->Unit(benchmark::kMillisecond)->Iterations(3);

// Made once and kept for the whole program, so neither the save nor the load benchmark times a
// report run.
const PageSet& allPages() {
    static const PageSet pages = [] {
        ReportRun run(journal().report.definition(), Orientation::Portrait, &journal().cursor);
        run.run();
        // The pages are taken out of the run before it is destroyed at the end of the lambda.
        return run.takePages();
    }();
    return pages;
}

void BM_SavePageFile(benchmark::State& state) {
    const PageSet& pages = allPages();
    // The directory and the file are removed when dir goes out of scope at the end of the
    // benchmark.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("заказы.kvpages"));
    for (auto _ : state)
        savePageFile(file, pages);
    // The size of the file the last iteration wrote.
    state.counters["file MiB"] = static_cast<double>(QFileInfo(file).size()) / (1 << 20);
}
BENCHMARK(BM_SavePageFile)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_LoadPageFile(benchmark::State& state) {
    const PageSet& pages = allPages();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("заказы.kvpages"));
    // Saved once untimed, so every timed iteration only loads.
    savePageFile(file, pages);
    for (auto _ : state) {
        PageSet loaded = loadPageFile(file);
        benchmark::DoNotOptimize(loaded.pages.data());
    }
}
BENCHMARK(BM_LoadPageFile)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    // Offscreen unless a platform is already set, so the preview window can be made without a
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The locale is set before QApplication is constructed.
    qputenv("LC_ALL", "ru_RU.UTF-8");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
