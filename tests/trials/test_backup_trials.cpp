// Backups of a file that two programs post to without pause, and backups killed with SIGKILL.
// Short by default; the full counts run with KAVELON_TRIALS=full.
#include "common/ChildProcess.h"
#include "common/SqliteReader.h"
#include "common/TempDatabase.h"
#include "data/Errors.h"
#include "tools/kavelon-db/Backup.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <map>
#include <sqlite3.h>

using namespace kavelon;
using namespace kavelon::test;

namespace {

int trials(int short_, int full) {
    return qgetenv("KAVELON_TRIALS") == "full" ? full : short_;
}

// Whether the process has a file open in the folder (an unnamed one shows as "#inode (deleted)").
bool writesInto(qint64 pid, const QString& folder) {
    const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
    for (const QString& fd : QDir(fds).entryList(QDir::AllEntries | QDir::System))
        if (QFile::symLinkTarget(fds + QLatin1Char('/') + fd).startsWith(folder + QLatin1Char('/')))
            return true;
    return false;
}

} // namespace

// Each backup taken while two writers post opens, passes SQLite's full check and holds every
// order whose Post had returned before the backup began, with its weight.
TEST(BackupTrials, backupsWhileTwoWritersPostHoldEveryConfirmedOrder) {
    TempDatabase db;
    auto first = startChild(QStringLiteral("append"), db.folder());
    auto second = startChild(QStringLiteral("append"), db.folder());
    std::vector<PostedOrder> posted[2];
    QByteArray partial[2];
    QTemporaryDir copies;
    const int count = trials(6, 200);
    std::size_t checked = 0;
    for (int trial = 0; trial < count; ++trial) {
        // Each writer has confirmed at least one more order since the last backup.
        int w = 0;
        for (QProcess* writer : {first.get(), second.get()}) {
            const std::size_t before = posted[w].size();
            while (posted[w].size() == before && writer->waitForReadyRead(30000))
                readPosted(*writer, posted[w], partial[w]);
            ASSERT_GT(posted[w].size(), before) << "writer " << w << " stopped reporting";
            ++w;
        }
        std::map<int, int> confirmed;
        for (const auto& list : posted)
            for (const PostedOrder& o : list)
                confirmed[o.id] = o.weight;

        const QString copy = copies.filePath(QStringLiteral("копия-%1.mdb").arg(trial));
        try {
            dbtool::backupDatabase(db.path(), copy);
        } catch (const Error& e) {
            FAIL() << "backup " << trial << ": " << e.message().toStdString();
        }
        SqliteReader read(copy);
        ASSERT_EQ(read.column(QStringLiteral("PRAGMA integrity_check")),
                  QStringList{QStringLiteral("ok")})
            << "backup " << trial;
        std::map<int, int> stored;
        for (const QStringList& row : read.texts(
                 QStringLiteral("SELECT \"ID\", \"Вес груза\" FROM \"Журнал\" ORDER BY \"ID\"")))
            stored[row[0].toInt()] = row[1].toInt();
        for (const auto& [id, weight] : confirmed) {
            ASSERT_TRUE(stored.count(id)) << "order " << id << " is missing from backup " << trial;
            EXPECT_EQ(stored[id], weight);
        }
        checked += confirmed.size();
    }
    for (QProcess* writer : {first.get(), second.get()}) {
        writer->kill();
        writer->waitForFinished(30000);
    }
    RecordProperty("checked", QStringLiteral("%1 backups, %2 confirmed orders looked for")
                                  .arg(count)
                                  .arg(checked)
                                  .toStdString());
}

// A backup killed with SIGKILL while its file is open leaves nothing in the folder: it stands
// still there, waiting for a program that holds the database locked.
TEST(BackupTrials, backupKilledLeavesNoFile) {
    TempDatabase db;
    QTemporaryDir folder;
    sqlite3* holder = nullptr;
    ASSERT_EQ(
        sqlite3_open_v2(db.path().toUtf8().constData(), &holder, SQLITE_OPEN_READWRITE, nullptr),
        SQLITE_OK);
    const std::unique_ptr<sqlite3, decltype(&sqlite3_close)> closer(holder, &sqlite3_close);
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    const QString copy = folder.filePath(QStringLiteral("копия.mdb"));
    for (int trial = 0; trial < trials(3, 50); ++trial) {
        QProcess backup;
        backup.start(QStringLiteral(KAVELON_BUILD_DIR "/kavelon-db"),
                     {QStringLiteral("backup"), db.path(), copy});
        ASSERT_TRUE(backup.waitForStarted(30000));
        bool open = false;
        while (!open && backup.state() == QProcess::Running) {
            open = writesInto(backup.processId(), folder.path());
            if (!open)
                QThread::msleep(1);
        }
        ASSERT_TRUE(open) << "the backup ended before it opened its file: "
                          << backup.readAllStandardError().toStdString();
        backup.kill();
        backup.waitForFinished(30000);
        EXPECT_EQ(
            QDir(folder.path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            QStringList())
            << "trial " << trial;
    }
    // Once the database is free the same backup is made.
    ASSERT_EQ(sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    dbtool::backupDatabase(db.path(), copy);
    EXPECT_EQ(SqliteReader(copy).column(QStringLiteral("PRAGMA integrity_check")),
              QStringList{QStringLiteral("ok")});
}
