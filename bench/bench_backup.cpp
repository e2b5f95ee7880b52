// The backup of a journal of 100 000 orders (SQLite's online backup into memory, the quick check
// and the row counts there, the file written and synced, then named) against `cp` of the same
// file measured in the same run, the goal being within 2×, and against `cp` followed by a `sync`
// of the copy, which the backup's own sync makes the fairer measure.
#include "MedianReporter.h"
#include "tools/kavelon-db/Backup.h"
#include "tools/kavelon-db/NewDatabase.h"

#include "data/Schema.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>

namespace {

using kavelon::DateTime;
using kavelon::Value;

constexpr int orders = 100000;

QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

const QString& journal() {
    static const QString path = [] {
        const QString file = folder().filePath(QStringLiteral("кавелон.mdb"));
        kavelon::dbtool::NewDatabase database(file);
        const QStringList places{QStringLiteral("Омск"), QStringLiteral("Тара"),
                                 QStringLiteral("Исилькуль")};
        const QDate first(2020, 1, 1);
        for (int id = 1; id <= orders; ++id)
            database.insert(kavelon::schema::journal(),
                            {Value::integer(id),
                             Value::dateTime(DateTime::fromQDate(first.addDays(id % 2000))),
                             Value::text(places[id % 3]),
                             Value::text(QStringLiteral("ООО Ромашка %1").arg(id % 97)),
                             Value::text(QStringLiteral("Иванов И. И. %1").arg(id % 13)),
                             Value::text(QStringLiteral("КамАЗ")), Value::integer(1000 + id % 5000),
                             Value::integer(50000 + id % 70000)});
        database.commit();
        return file;
    }();
    return path;
}

void BM_Backup(benchmark::State& state) {
    int run = 0;
    for (auto _ : state) {
        const QString target = folder().filePath(QStringLiteral("копия-%1.mdb").arg(run++));
        kavelon::dbtool::backupDatabase(journal(), target);
        state.PauseTiming();
        QFile::remove(target);
        state.ResumeTiming();
    }
}

void BM_CpBaseline(benchmark::State& state) {
    const QString target = folder().filePath(QStringLiteral("cp.mdb"));
    const QByteArray command = QStringLiteral("cp '%1' '%2'").arg(journal(), target).toUtf8();
    for (auto _ : state) {
        if (std::system(command.constData()) != 0)
            state.SkipWithError("cp failed");
        state.PauseTiming();
        QFile::remove(target);
        state.ResumeTiming();
    }
}

// cp, then the copy synced to the disk as the backup syncs its own.
void BM_CpSyncBaseline(benchmark::State& state) {
    const QString target = folder().filePath(QStringLiteral("cp.mdb"));
    const QByteArray command =
        QStringLiteral("cp '%1' '%2' && sync '%2'").arg(journal(), target).toUtf8();
    for (auto _ : state) {
        if (std::system(command.constData()) != 0)
            state.SkipWithError("cp failed");
        state.PauseTiming();
        QFile::remove(target);
        state.ResumeTiming();
    }
}

class Reporter : public MedianReporter {
public:
    void Finalize() override {
        MedianReporter::Finalize();
        const double backup = median("BM_Backup/"), cp = median("BM_CpBaseline/"),
                     synced = median("BM_CpSyncBaseline/");
        if (backup > 0 && cp > 0 && synced > 0)
            std::printf("\nbackup of %d orders (%lld bytes): %.1f ms; cp: %.1f ms, ratio %.2f "
                        "(goal: at most 2); cp and sync: %.1f ms, ratio %.2f\n",
                        orders, static_cast<long long>(QFile(journal()).size()), backup, cp,
                        backup / cp, synced, backup / synced);
    }
};

} // namespace

BENCHMARK(BM_Backup)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_CpSyncBaseline)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_CpBaseline)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    journal(); // made before either is timed
    benchmark::Initialize(&argc, argv);
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    return 0;
}
