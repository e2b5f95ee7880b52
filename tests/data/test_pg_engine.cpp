// The database on a PostgreSQL server: publishing a file there, the link file, and a server that
// goes away in the middle of work. The cursor suites also run against the server as a whole (the
// ctest entry data_on_postgresql).
#include "CursorFixture.h"
#include "common/PgServer.h"
#include "common/SqliteReader.h"
#include "data/engines/postgres/LinkFile.h"
#include "data/engines/postgres/PostgresEngine.h"
#include "data/engines/sqlite/SqliteEngine.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace kavelon;
using namespace kavelon::test;

namespace {

QString errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Error& e) {
        return e.message();
    }
    return {};
}

// A database file with rows, published to a new database on the server, and the file replaced by
// a link file naming it.
struct PublishedDatabase {
    TempDatabase file;
    QString uri;
    explicit PublishedDatabase(PgServer& server) {
        file.exec(QStringLiteral("INSERT INTO \"Журнал\" (\"ID\", \"Клиент\", \"Отправка\") VALUES "
                                 "(7, 'ООО Ромашка', '2024-03-05 10:30:00'), (41, 'ИП Сидоров', "
                                 "NULL)"));
        file.exec(QStringLiteral("INSERT INTO \"Клиенты\" (\"Наименование\", \"Адрес\") VALUES "
                                 "('ООО Ромашка', 'Омск'), ('ИП Сидоров', '')"));
        uri = server.createDatabase();
        {
            SqliteEngine source(file.path());
            const auto copied = PostgresEngine::publish(source, uri);
            EXPECT_EQ(copied.size(), schema::all().size());
            EXPECT_EQ(copied.front().second, 2);
        }
        QFile::remove(file.path());
        link::write(file.path(), uri);
        file.enter();
    }
};

std::unique_ptr<TableCursor> openOn(Connection& connection, const QString& table) {
    auto cursor = std::make_unique<TableCursor>(QStringLiteral("ADOTable1"));
    cursor->setConnection(&connection);
    cursor->setTableName(table);
    cursor->Open();
    return cursor;
}

} // namespace

TEST(OnServer, publishedRowsKeepTheirValuesAndNumbersContinueAfterTheLargest) {
    PublishedDatabase db(PgServer::shared());
    Connection connection;
    auto journal = openOn(connection, schema::journalTable);
    ASSERT_EQ(journal->RecordCount(), 2);
    EXPECT_EQ(journal->FieldByName(QStringLiteral("ID")).AsInteger(), 7);
    EXPECT_EQ(journal->FieldByName(QStringLiteral("Клиент")).AsString(),
              QStringLiteral("ООО Ромашка"));
    EXPECT_EQ(PgServer::query(db.uri, QStringLiteral("SELECT \"Отправка\"::text FROM \"Журнал\" "
                                                     "WHERE \"ID\" = 7")),
              QStringList{QStringLiteral("2024-03-05 10:30:00")});
    journal->Append();
    journal->FieldByName(QStringLiteral("Клиент")).setAsString(QStringLiteral("Новый"));
    journal->Post();
    EXPECT_EQ(journal->FieldByName(QStringLiteral("ID")).AsInteger(), 42);
    // A table without an auto-number: its rows keep their identities too, and empty text stays
    // apart from no text.
    EXPECT_EQ(PgServer::query(db.uri, QStringLiteral("SELECT coalesce(\"Адрес\", 'null') FROM "
                                                     "\"Клиенты\" ORDER BY kavelon_row")),
              (QStringList{QStringLiteral("Омск"), QString()}));
}

TEST(OnServer, publishingIsRefusedIntoADatabaseThatHoldsTablesAndCopiesNothing) {
    PgServer& server = PgServer::shared();
    TempDatabase file;
    file.exec(QStringLiteral("INSERT INTO \"Водители\" (\"ФИО\") VALUES ('Петров')"));
    const QString uri = server.createDatabase();
    PgServer::exec(uri, QStringLiteral("CREATE TABLE \"Чужая\" (x integer)"));
    SqliteEngine source(file.path());
    EXPECT_TRUE(errorOf([&] { PostgresEngine::publish(source, uri); }).contains("already holds"));
    EXPECT_EQ(PgServer::query(uri, QStringLiteral("SELECT count(*) FROM pg_tables WHERE "
                                                  "schemaname = 'public'")),
              QStringList{QStringLiteral("1")});
    // A failure half-way (a row the server refuses) leaves the database as empty as it was.
    const QString empty = server.createDatabase();
    file.exec(QStringLiteral("INSERT INTO \"Водители\" (\"ФИО\") VALUES ('%1')")
                  .arg(QString(60, QChar(u'Я'))));
    EXPECT_FALSE(errorOf([&] { PostgresEngine::publish(source, empty); }).isEmpty());
    EXPECT_EQ(PgServer::query(empty, QStringLiteral("SELECT count(*) FROM pg_tables WHERE "
                                                    "schemaname = 'public'")),
              QStringList{QStringLiteral("0")});
}

TEST(OnServer, linkFilesNameAServerWithoutAPasswordAndAreNeverOverwritten) {
    TempDatabase db(false);
    const QString path = db.folder() + QStringLiteral("/кавелон.mdb");
    EXPECT_TRUE(errorOf([&] {
                    link::write(path, QStringLiteral("postgresql://u:secret@host/db"));
                }).contains("password"));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(errorOf([&] {
                    link::write(path, QStringLiteral("mysql://host/db"));
                }).contains("postgresql://HOST/DATABASE"));
    link::write(path, QStringLiteral("postgresql:///nowhere?host=%2Fnonexistent"));
    EXPECT_EQ(link::readUri(path), QStringLiteral("postgresql:///nowhere?host=%2Fnonexistent"));
    EXPECT_TRUE(errorOf([&] {
                    link::write(path, QStringLiteral("postgresql://h/other"));
                }).contains("exists"));
    // An unreachable server is a plain error when the connection opens; a database file is not
    // taken for a link.
    db.enter();
    Connection connection;
    EXPECT_TRUE(errorOf([&] { connection.Open(); }).contains("cannot be reached"));
    EXPECT_FALSE(connection.Connected());
    TempDatabase file;
    EXPECT_EQ(link::readUri(file.path()), std::nullopt);
}

TEST(OnServer, aServerStoppedInTheMiddleOfWorkFailsTheOperationAndKeepsThePendingRow) {
    PgServer server;
    PublishedDatabase db(server);
    Connection connection;
    auto journal = openOn(connection, schema::journalTable);
    journal->Append();
    journal->FieldByName(QStringLiteral("Клиент")).setAsString(QStringLiteral("Ждущий"));
    server.stop();
    const QString failure = errorOf([&] { journal->Post(); });
    EXPECT_FALSE(failure.isEmpty());
    EXPECT_EQ(journal->State(), dsInsert);
    EXPECT_EQ(journal->FieldByName(QStringLiteral("Клиент")).AsString(), QStringLiteral("Ждущий"));
    server.start();
    // The connection is made again by the next operation that needs it.
    journal->Post();
    EXPECT_EQ(journal->State(), dsBrowse);
    EXPECT_EQ(PgServer::query(db.uri, QStringLiteral("SELECT count(*) FROM \"Журнал\" WHERE "
                                                     "\"Клиент\" = 'Ждущий'")),
              QStringList{QStringLiteral("1")});
}
