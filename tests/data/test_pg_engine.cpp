// The database on a PostgreSQL server: publishing a file there, the link file, and a server that
// goes away in the middle of work. The cursor suites also run against the server as a whole (the
// ctest entry data_on_postgresql).
#include "CursorFixture.h"
#include "common/NetLink.h"
#include "common/PgServer.h"
#include "common/PublishedDatabase.h"
#include "common/SqliteReader.h"
#include "data/engines/postgres/LinkFile.h"
#include "data/engines/postgres/PostgresEngine.h"
#include "data/engines/sqlite/SqliteEngine.h"

#include <QDir>
#include <QFile>
#include <QUrl>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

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
    // Another program stores an order under a number of its own: the next continue after it.
    PgServer::exec(db.uri, QStringLiteral("INSERT INTO \"Журнал\" (\"ID\") VALUES (100)"));
    journal->Append();
    journal->Post();
    EXPECT_EQ(journal->FieldByName(QStringLiteral("ID")).AsInteger(), 101);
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
    // A password anywhere in the address is refused, and never shown.
    for (const char* address :
         {"postgresql://server/kavelon?user=u&password=secret", "host=server password=secret",
          "postgresql://server/kavelon?passfile=/tmp/secret", "postgresql://u:secret@h/d?x=%zz"}) {
        const QString refusal = errorOf([&] { link::write(path, QString::fromLatin1(address)); });
        EXPECT_TRUE(refusal.contains("password") || refusal.contains("not an address")) << address;
        EXPECT_FALSE(refusal.contains("secret")) << refusal.toStdString();
    }
    EXPECT_FALSE(QFile::exists(path));
    // What libpq reads is taken: a primary and its standby, a socket folder as the host.
    for (const char* address : {"postgresql://h1,h2/kavelon?target_session_attrs=read-write",
                                "postgresql://%2Ftmp%2Fsock/kavelon"})
        EXPECT_EQ(link::uriProblem(QString::fromLatin1(address)), QString()) << address;
    link::write(path, QStringLiteral("postgresql:///nowhere?host=%2Fnonexistent"));
    EXPECT_EQ(link::readUri(path), QStringLiteral("postgresql:///nowhere?host=%2Fnonexistent"));
    EXPECT_TRUE(errorOf([&] {
                    link::write(path, QStringLiteral("postgresql://h/other"));
                }).contains("exists"));
    // An unreachable server is a plain error when the connection opens; a database file is not
    // taken for a link.
    db.enter();
    Connection connection;
    const int tried = PostgresEngine::connectionsTried();
    EXPECT_TRUE(errorOf([&] { connection.Open(); }).contains("cannot be reached"));
    EXPECT_FALSE(connection.Connected());
    // The start-up's cursors, opened together, each meet the failure (and show it), but the
    // server is waited for once more only, not once for each.
    {
        const Connection::ReadingTogether together(connection);
        for (int i = 0; i < 16; ++i)
            EXPECT_TRUE(errorOf([&] {
                            openOn(connection, schema::journalTable);
                        }).contains("cannot be reached"));
    }
    EXPECT_EQ(PostgresEngine::connectionsTried() - tried, 2);
    TempDatabase file;
    EXPECT_EQ(link::readUri(file.path()), std::nullopt);
}

TEST(OnServer, aServerStoppedInTheMiddleOfWorkFailsTheOperationAndKeepsThePendingRow) {
    PgServer server;
    PublishedDatabase db(server);
    Connection connection;
    auto journal = openOn(connection, schema::journalTable);
    server.stop();
    // A server that cannot be reached is not a missing table: the cursor keeps its rows.
    EXPECT_TRUE(errorOf([&] { journal->Requery(); }).contains("cannot be reached"));
    EXPECT_EQ(journal->State(), dsBrowse);
    EXPECT_EQ(journal->RecordCount(), 2);
    journal->Append();
    journal->FieldByName(QStringLiteral("Клиент")).setAsString(QStringLiteral("Ждущий"));
    const QString failure = errorOf([&] { journal->Post(); });
    EXPECT_FALSE(failure.isEmpty());
    // One line, as every message of the engine.
    EXPECT_FALSE(failure.contains(QLatin1Char('\n')) || failure.contains(QLatin1Char('\t')))
        << failure.toStdString();
    EXPECT_EQ(journal->State(), dsInsert);
    EXPECT_EQ(journal->FieldByName(QStringLiteral("Клиент")).AsString(), QStringLiteral("Ждущий"));
    server.start();
    // The connection is made again by the next operation that needs it.
    journal->Post();
    EXPECT_EQ(journal->State(), dsBrowse);
    EXPECT_EQ(PgServer::query(db.uri, QStringLiteral("SELECT count(*) FROM \"Журнал\" WHERE "
                                                     "\"Клиент\" = 'Ждущий'")),
              QStringList{QStringLiteral("1")});
    // After a restart the connection held is broken unseen: the first operation makes a new one
    // and succeeds.
    server.stop(true);
    server.start();
    journal->Append();
    journal->FieldByName(QStringLiteral("Клиент")).setAsString(QStringLiteral("После"));
    journal->Post();
    journal->Requery();
    EXPECT_EQ(journal->RecordCount(), 4);
}

TEST(OnServer, cursorsOpenedTogetherCostTwoRoundTripsWhateverTheirNumber) {
    PublishedDatabase db(PgServer::shared());
    Connection connection;
    connection.Open();
    auto& engine = dynamic_cast<PostgresEngine&>(connection.engine());
    const int before = engine.roundTrips();
    std::vector<std::unique_ptr<TableCursor>> cursors;
    {
        const Connection::ReadingTogether together(connection);
        for (int round = 0; round < 3; ++round)
            for (const TableSchema& t : schema::all())
                cursors.push_back(openOn(connection, t.name));
    }
    EXPECT_EQ(engine.roundTrips() - before, 2);
    EXPECT_EQ(cursors.front()->RecordCount(), 2);
    // Outside, a cursor asks whether anything changed, and reads only what did.
    PgServer::exec(db.uri, QStringLiteral("INSERT INTO \"Водители\" (\"ФИО\") VALUES ('В')"));
    cursors.back()->Requery();
    EXPECT_EQ(cursors.back()->RecordCount(), 1);
}

TEST(OnServer, aLinkToAPrimaryAndItsStandbyKeepsWorkingWhenTheStandbyIsPromoted) {
    PgServer primary;
    PublishedDatabase db(primary, [&](const QString& uri) { return uri; });
    PgServer standby(PgServer::Options{&primary, {}, {}});
    const QString database = db.uri.section(QLatin1Char('?'), 0, 0).section(QLatin1Char('/'), -1);
    const auto hostOf = [](const PgServer& s) {
        return QString::fromLatin1(QUrl::toPercentEncoding(s.host()));
    };
    QFile::remove(db.file.path());
    link::write(db.file.path(),
                QStringLiteral("postgresql://%1,%2/%3?user=kavelon&target_session_attrs=read-write")
                    .arg(hostOf(primary), hostOf(standby), database));
    Connection connection;
    auto journal = openOn(connection, schema::journalTable);
    journal->Append();
    journal->FieldByName(QStringLiteral("Клиент")).setAsString(QStringLiteral("Переживший"));
    primary.stop(true);
    standby.promote();
    journal->Post();
    EXPECT_EQ(PgServer::query(standby.uri(database),
                              QStringLiteral("SELECT count(*) FROM \"Журнал\" WHERE "
                                             "\"Клиент\" = 'Переживший'")),
              QStringList{QStringLiteral("1")});
}

// A cut network link: the Post that meets it ends in an error box, not a frozen window; its row
// stays pending, and the same Post stores it once the link is back.
TEST(OnServer, aCutLinkFailsThePostWithinItsBoundsAndThePostSucceedsOnceItIsBack) {
    if (!NetLink::available())
        GTEST_SKIP() << "network namespaces cannot be made here (they need root, iproute2 and a "
                        "kernel that allows them)";
    NetLink net;
    PgServer server(PgServer::Options{nullptr, net.serverNamespace(), net.serverAddress()});
    PublishedDatabase db(server, [&](const QString& uri) {
        const QString database = uri.section(QLatin1Char('?'), 0, 0).section(QLatin1Char('/'), -1);
        return QStringLiteral("postgresql://%1/%2?user=kavelon").arg(net.serverAddress(), database);
    });
    std::mutex m;
    std::condition_variable changed;
    int step = 0;
    QString firstFailure, requeryFailure;
    bool secondPosted = false, clientsKept = false;
    const auto waitFor = [&](int s) {
        std::unique_lock lock(m);
        changed.wait(lock, [&] { return step >= s; });
    };
    const auto reach = [&](int s) {
        {
            const std::lock_guard lock(m);
            step = s;
        }
        changed.notify_all();
    };
    std::thread dispatcher([&] {
        net.enterClient();
        Connection connection;
        auto journal = openOn(connection, schema::journalTable);
        auto clients = openOn(connection, schema::clientsTable);
        journal->Append();
        journal->FieldByName(QStringLiteral("Клиент")).setAsString(QStringLiteral("Через сеть"));
        reach(1);
        waitFor(2);
        firstFailure = errorOf([&] { journal->Post(); });
        const bool pending = journal->State() == dsInsert;
        // A cursor that reads again on the cut link keeps its rows too.
        requeryFailure = errorOf([&] { clients->Requery(); });
        clientsKept = clients->State() == dsBrowse && clients->RecordCount() == 2;
        reach(3);
        waitFor(4);
        if (pending)
            secondPosted = errorOf([&] { journal->Post(); }).isEmpty();
        reach(5);
    });
    waitFor(1);
    net.cut();
    reach(2);
    waitFor(3);
    net.mend();
    reach(4);
    waitFor(5);
    dispatcher.join();
    EXPECT_FALSE(firstFailure.isEmpty());
    EXPECT_FALSE(requeryFailure.isEmpty());
    EXPECT_TRUE(clientsKept);
    EXPECT_TRUE(secondPosted);
    EXPECT_EQ(PgServer::query(db.uri, QStringLiteral("SELECT count(*) FROM \"Журнал\" WHERE "
                                                     "\"Клиент\" = 'Через сеть'")),
              QStringList{QStringLiteral("1")});
}
