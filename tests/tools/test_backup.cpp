// kavelon-db backup, restore and export, on the file and on the tests' own PostgreSQL server, and
// the thinning out of the launcher's daily copies.
#include "common/PgServer.h"
#include "common/PublishedDatabase.h"
#include "common/SqliteReader.h"
#include "tools/ToolRun.h"

#include "data/engines/postgres/LinkFile.h"
#include "tools/kavelon-db/Backup.h"
#include "tools/kavelon-db/Create.h"
#include "tools/kavelon-db/DailyBackups.h"
#include "tools/kavelon-db/Restore.h"
#include "tools/kavelon-db/ToolError.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kavelon;
using namespace kavelon::test;

namespace {

// Every row of every table, each value with its SQLite type, in rowid order.
QStringList dump(const QString& path) {
    SqliteReader db(path);
    QStringList out;
    for (const TableSchema& table : schema::all()) {
        QStringList columns{QStringLiteral("rowid")};
        for (const ColumnSchema& c : table.columns)
            columns << QStringLiteral("typeof(%1) || ':' || quote(%1)").arg(quotedName(c.name));
        for (const QStringList& row :
             db.texts(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
                          .arg(columns.join(QLatin1Char(',')), quotedName(table.name))))
            out << table.name + QLatin1Char('|') + row.join(QLatin1Char('|'));
    }
    return out;
}

QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

QString error(const std::function<void()>& work) {
    try {
        work();
    } catch (const Error& e) {
        return e.message();
    }
    return {};
}

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// A file's backup holds every row with its type, passes the check, never overwrites and leaves
// nothing behind when it fails; the restore refuses a file held open, keeps the file it replaces
// (its journal with it) and gives back the backup's rows exactly.
TEST(Backup, fileBackupAndRestoreRoundTripAndRefuseWhatTheyMustNot) {
    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("кавелон.mdb"));
    dbtool::createDatabase(database, true, QDate(2026, 12, 13));
    const QStringList before = dump(database);
    ASSERT_GT(before.size(), 20);

    const QString copy = dir.filePath(QStringLiteral("копия.mdb"));
    const ToolRun made = runTool({QStringLiteral("backup"), database, copy});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    EXPECT_TRUE(made.out.contains(QStringLiteral("Журнал: ")));
    EXPECT_EQ(dump(copy), before);
    EXPECT_EQ(SqliteReader(copy).column(QStringLiteral("PRAGMA integrity_check")),
              QStringList{QStringLiteral("ok")});

    // Never over a file; a missing folder, a source that is no database or a write that fails
    // leave nothing behind.
    const QByteArray copied = contents(copy);
    const ToolRun again = runTool({QStringLiteral("backup"), database, copy});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.err.contains(QStringLiteral("already exists"))) << again.err.toStdString();
    EXPECT_EQ(contents(copy), copied);
    EXPECT_NE(error([&] {
                  dbtool::backupDatabase(database, dir.filePath(QStringLiteral("нет/копия.mdb")));
              }),
              QString());
    const QString garbage = dir.filePath(QStringLiteral("мусор.mdb"));
    QFile file(garbage);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(8192, 'x'));
    file.close();
    const QString fromGarbage = error(
        [&] { dbtool::backupDatabase(garbage, dir.filePath(QStringLiteral("из мусора.mdb"))); });
    EXPECT_TRUE(fromGarbage.startsWith(QStringLiteral("No backup was made: ")))
        << fromGarbage.toStdString();
    EXPECT_TRUE(fromGarbage.contains(QStringLiteral("not a database")))
        << fromGarbage.toStdString();
    // A disk that fills up under the write (a limit on the size of files the tool may write,
    // whose signal the shell ignores, so that the write fails as on a full disk).
    QProcess full;
    full.start(QStringLiteral("sh"), {QStringLiteral("-c"),
                                      QStringLiteral("trap '' XFSZ; ulimit -f 16; exec \"$0\" "
                                                     "backup \"$1\" \"$2\""),
                                      QStringLiteral(KAVELON_BUILD_DIR "/kavelon-db"), database,
                                      dir.filePath(QStringLiteral("полный диск.mdb"))});
    ASSERT_TRUE(full.waitForFinished(60000));
    EXPECT_EQ(full.exitCode(), 1);
    EXPECT_TRUE(full.readAllStandardError().contains("Cannot write"));
    EXPECT_EQ(filesIn(dir.path()),
              (QStringList{QStringLiteral("кавелон.mdb"), QStringLiteral("копия.mdb"),
                           QStringLiteral("мусор.mdb")}));

    // The dispatcher deletes orders by mistake; a program (here a shell) holds the file open.
    SqliteReader(database, SqliteReader::Access::ReadWrite)
        .rows(QStringLiteral("DELETE FROM \"Журнал\" WHERE \"ID\" % 2 = 0"));
    const QStringList damaged = dump(database);
    QProcess holder;
    holder.start(
        QStringLiteral("sh"),
        {QStringLiteral("-c"), QStringLiteral("exec 3<\"$0\"; echo held; read line"), database});
    ASSERT_TRUE(holder.waitForReadyRead(30000));
    const QString held = error([&] { dbtool::restoreDatabase(copy, database); });
    EXPECT_TRUE(held.contains(QStringLiteral("is open in %1 (sh)").arg(holder.processId())))
        << held.toStdString();
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(30000));
    EXPECT_EQ(dump(database), damaged);

    // A journal that a program stopped while writing left beside the file goes with it.
    const QString journal = database + QStringLiteral("-journal");
    QFile::copy(garbage, journal);
    // A damaged backup is refused before anything changes.
    const QByteArray damagedBytes = contents(database);
    EXPECT_TRUE(error([&] {
                    dbtool::restoreDatabase(garbage, database);
                }).startsWith(QStringLiteral("Nothing was restored: ")));
    EXPECT_EQ(contents(database), damagedBytes);

    const QDateTime now(QDate(2026, 12, 13), QTime(14, 20, 5));
    const dbtool::RestoreReport restored = dbtool::restoreDatabase(copy, database, now);
    const QString kept = dir.filePath(QStringLiteral("кавелон-заменён-2026-12-13-142005.mdb"));
    EXPECT_EQ(restored.keptAs, kept);
    EXPECT_EQ(dump(database), before);
    EXPECT_EQ(contents(copy), copied); // the backup stays as it was
    EXPECT_FALSE(QFile::exists(journal));
    EXPECT_EQ(contents(kept + QStringLiteral("-journal")), contents(garbage));
    QFile::remove(kept + QStringLiteral("-journal"));
    EXPECT_EQ(dump(kept), damaged);
    // The same moment again finds the dated name taken and changes nothing.
    EXPECT_NE(error([&] { dbtool::restoreDatabase(copy, database, now); }), QString());
    EXPECT_EQ(dump(database), before);
    EXPECT_TRUE(QFile::exists(kept));
}

// Export: the demo journal, with a customer's name holding a comma, quotes and a line break,
// read back by Python's csv module gives every value as the windows show it.
TEST(Export, demoJournalReadsBackExactlyInPythonsCsv) {
    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("кавелон.mdb"));
    dbtool::createDatabase(database, true, QDate(2026, 12, 13));
    SqliteReader(database, SqliteReader::Access::ReadWrite)
        .rows(QStringLiteral("INSERT INTO \"Журнал\" (\"ID\", \"Отправка\", \"Клиент\", \"Сумма\") "
                             "VALUES (900, '2024-03-05 09:05:07', 'ООО \"Рога, копыта\"\nи К', "
                             "-5)"));
    const QString csv = dir.filePath(QStringLiteral("журнал.csv"));
    const ToolRun run =
        runTool({QStringLiteral("export"), database, QStringLiteral("журнал"), csv});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(contents(csv).startsWith("\xEF\xBB\xBFID,"));

    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import csv, json, sys\n"
                                 "with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:\n"
                                 "    print(json.dumps(list(csv.reader(f))))\n"),
                  csv});
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QJsonArray read = QJsonDocument::fromJson(python.readAllStandardOutput()).array();

    // Expected from the file's own values: the short date and, when not midnight, the long
    // time of the Russian locale that the tests pin.
    QList<QStringList> expected{{QStringLiteral("ID"), QStringLiteral("Отправка"),
                                 QStringLiteral("Населённый пункт"), QStringLiteral("Клиент"),
                                 QStringLiteral("Водитель"),
                                 QStringLiteral("Транспортное средство"),
                                 QStringLiteral("Вес груза"), QStringLiteral("Сумма")}};
    for (QStringList row : SqliteReader(database).texts(
             QStringLiteral("SELECT \"ID\", \"Отправка\", \"Населённый пункт\", \"Клиент\", "
                            "\"Водитель\", \"Транспортное средство\", \"Вес груза\", \"Сумма\" "
                            "FROM \"Журнал\" ORDER BY rowid"))) {
        const QDateTime when = QDateTime::fromString(row[1], QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (when.isValid())
            row[1] =
                when.date().toString(QStringLiteral("dd.MM.yyyy")) +
                (when.time() == QTime(0, 0) ? QString()
                                            : when.time().toString(QStringLiteral(" HH:mm:ss")));
        expected << row;
    }
    ASSERT_GT(expected.size(), 20);
    ASSERT_EQ(read.size(), expected.size());
    for (qsizetype r = 0; r < expected.size(); ++r) {
        QStringList got;
        for (const QJsonValue& v : read[r].toArray())
            got << v.toString();
        EXPECT_EQ(got, expected[r]) << "line " << r;
    }
    EXPECT_EQ(expected.back()[1], QStringLiteral("05.03.2024 09:05:07"));
    EXPECT_EQ(expected.back()[3], QStringLiteral("ООО \"Рога, копыта\"\nи К"));

    // Never over a file; a table that does not exist is named with the five that do.
    const ToolRun again =
        runTool({QStringLiteral("export"), database, QStringLiteral("Журнал"), csv});
    EXPECT_EQ(again.exitCode, 1);
    const ToolRun wrong = runTool({QStringLiteral("export"), database, QStringLiteral("Заказы")});
    EXPECT_EQ(wrong.exitCode, 1);
    EXPECT_TRUE(wrong.err.contains(QStringLiteral("\"Водители\""))) << wrong.err.toStdString();
}

// On a server: the backup through the link file holds every table and row with the order numbers
// kept; the export reads the server; the restore is a publish of the backup into an empty
// database, and the restore command points there; a server that cannot be reached leaves no file.
TEST(Backup, serverBackupExportAndRestoreThroughPublish) {
    PublishedDatabase db(PgServer::shared());
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("копия.mdb"));
    const ToolRun made = runTool({QStringLiteral("backup"), db.file.path(), copy});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    SqliteReader read(copy);
    EXPECT_EQ(read.texts(QStringLiteral("SELECT \"ID\", \"Клиент\", \"Отправка\" FROM \"Журнал\" "
                                        "ORDER BY \"ID\""),
                         QStringLiteral("NULL")),
              (QList<QStringList>{
                  {QStringLiteral("7"), QStringLiteral("ООО Ромашка"),
                   QStringLiteral("2024-03-05 10:30:00")},
                  {QStringLiteral("41"), QStringLiteral("ИП Сидоров"), QStringLiteral("NULL")}}));
    EXPECT_EQ(read.column(QStringLiteral("SELECT \"Наименование\" || '/' || \"Адрес\" FROM "
                                         "\"Клиенты\" ORDER BY rowid")),
              (QStringList{QStringLiteral("ООО Ромашка/Омск"), QStringLiteral("ИП Сидоров/")}));
    EXPECT_EQ(read.column(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = 'Журнал'")),
              QStringList{QStringLiteral("41")});

    const QString csv = dir.filePath(QStringLiteral("журнал.csv"));
    const ToolRun exported =
        runTool({QStringLiteral("export"), db.file.path(), QStringLiteral("Журнал"), csv});
    ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();
    EXPECT_EQ(contents(csv), QByteArray("\xEF\xBB\xBF") +
                                 QStringLiteral("ID,Отправка,Населённый пункт,Клиент,Водитель,"
                                                "Транспортное средство,Вес груза,Сумма\r\n"
                                                "7,05.03.2024 10:30:00,,ООО Ромашка,,,,\r\n"
                                                "41,,,ИП Сидоров,,,,\r\n")
                                     .toUtf8());

    const ToolRun refused = runTool({QStringLiteral("restore"), copy, db.file.path()});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("kavelon-db publish")))
        << refused.err.toStdString();
    const QString restored = PgServer::shared().createDatabase();
    const ToolRun published = runTool({QStringLiteral("publish"), copy, restored});
    ASSERT_EQ(published.exitCode, 0) << published.err.toStdString();
    const QString journal = QStringLiteral(
        "SELECT \"ID\" || '|' || \"Клиент\" || '|' || coalesce(\"Отправка\"::text, '') FROM "
        "\"Журнал\" ORDER BY \"ID\"");
    EXPECT_EQ(PgServer::query(restored, journal), PgServer::query(db.uri, journal));

    const QString nowhere = dir.filePath(QStringLiteral("нигде.mdb"));
    link::write(nowhere, QStringLiteral("postgresql://%2Fnonexistent%2Fsocket/kavelon"));
    const ToolRun unreachable =
        runTool({QStringLiteral("backup"), nowhere, dir.filePath(QStringLiteral("нет.mdb"))});
    EXPECT_EQ(unreachable.exitCode, 1);
    EXPECT_TRUE(unreachable.err.startsWith(QStringLiteral("kavelon-db: No backup was made: ")))
        << unreachable.err.toStdString();
    EXPECT_EQ(filesIn(dir.path()),
              (QStringList{QStringLiteral("журнал.csv"), QStringLiteral("копия.mdb"),
                           QStringLiteral("нигде.mdb")}));
}

// The launcher's copies: one a day, the 7 newest and the newest of each of 4 weeks before them
// kept, other files of the folder left alone; a folder that cannot be made removes nothing.
TEST(Backup, dailyCopiesKeepSevenDaysAndFourWeeks) {
    // Sixty days up to Sunday 13 December 2026: the week of Monday 7 December is wholly daily;
    // the weeks before keep their Sundays, four of them.
    std::vector<QDate> days;
    for (int i = 0; i < 60; ++i)
        days.push_back(QDate(2026, 12, 13).addDays(-i));
    const std::vector<QDate> removed = dbtool::copiesToRemove(days);
    std::vector<QDate> kept;
    for (const QDate& d : days)
        if (std::find(removed.begin(), removed.end(), d) == removed.end())
            kept.push_back(d);
    EXPECT_EQ(kept,
              (std::vector<QDate>{QDate(2026, 12, 13), QDate(2026, 12, 12), QDate(2026, 12, 11),
                                  QDate(2026, 12, 10), QDate(2026, 12, 9), QDate(2026, 12, 8),
                                  QDate(2026, 12, 7), QDate(2026, 12, 6), QDate(2026, 11, 29),
                                  QDate(2026, 11, 22), QDate(2026, 11, 15)}));
    // A dispatcher who works now and then: the 7 newest days whatever their gaps, then a week's
    // newest.
    EXPECT_EQ(dbtool::copiesToRemove({QDate(2026, 1, 5), QDate(2026, 1, 6), QDate(2026, 1, 7),
                                      QDate(2026, 1, 8), QDate(2026, 1, 9), QDate(2026, 1, 12),
                                      QDate(2026, 2, 2), QDate(2026, 3, 3), QDate(2026, 4, 4)}),
              (std::vector<QDate>{QDate(2026, 1, 5)}));

    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("кавелон.mdb"));
    dbtool::createDatabase(database, true, QDate(2026, 12, 13));
    const QString folder = dir.filePath(QStringLiteral("копии"));
    QDir().mkpath(folder);
    for (const char* name : {"кавелон-мой.mdb", "кавелон-2026-13-01.mdb", "заметки.txt"}) {
        QFile own(QDir(folder).filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    }
    for (int i = 0; i < 15; ++i) {
        const QDate day = QDate(2026, 11, 29).addDays(i);
        const dbtool::DailyBackupReport first = dbtool::dailyBackup(database, folder, day);
        EXPECT_FALSE(first.made.isEmpty());
        EXPECT_TRUE(dbtool::dailyBackup(database, folder, day).made.isEmpty());
    }
    EXPECT_EQ(
        filesIn(folder),
        (QStringList{
            QStringLiteral("заметки.txt"), QStringLiteral("кавелон-2026-11-29.mdb"),
            QStringLiteral("кавелон-2026-12-06.mdb"), QStringLiteral("кавелон-2026-12-07.mdb"),
            QStringLiteral("кавелон-2026-12-08.mdb"), QStringLiteral("кавелон-2026-12-09.mdb"),
            QStringLiteral("кавелон-2026-12-10.mdb"), QStringLiteral("кавелон-2026-12-11.mdb"),
            QStringLiteral("кавелон-2026-12-12.mdb"), QStringLiteral("кавелон-2026-12-13.mdb"),
            QStringLiteral("кавелон-2026-13-01.mdb"), QStringLiteral("кавелон-мой.mdb")}));
    EXPECT_EQ(dump(QDir(folder).filePath(QStringLiteral("кавелон-2026-12-13.mdb"))),
              dump(database));

    const QString notAFolder = dir.filePath(QStringLiteral("файл"));
    QFile::copy(database, notAFolder);
    EXPECT_TRUE(error([&] {
                    dbtool::dailyBackup(database, notAFolder, QDate(2026, 12, 14));
                }).startsWith(QStringLiteral("No backup was made")));
}
