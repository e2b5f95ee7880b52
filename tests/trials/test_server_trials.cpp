// The journal on a server that dies while a Post commits: the commit may have reached the
// server's log before the connection broke. Every refused Post is pressed again, as a dispatcher
// would; in the end every order is stored, and none twice.
#include "common/PgServer.h"
#include "common/PublishedDatabase.h"
#include "data/Connection.h"
#include "data/cursor/TableCursor.h"

#include <QThread>
#include <gtest/gtest.h>
#include <thread>

using namespace kavelon;
using namespace kavelon::test;

namespace {

QString count(const QString& uri, const QString& where) {
    return PgServer::query(uri,
                           QStringLiteral("SELECT count(*) FROM \"Журнал\" WHERE %1").arg(where))
        .value(0);
}

// Waits, without a fixed time, until the query gives the value (or gives up after a minute).
bool waitUntil(const QString& uri, const QString& sql, const QString& value) {
    for (int i = 0; i < 6000; ++i) {
        try {
            if (PgServer::query(uri, sql).value(0) == value)
                return true;
        } catch (const std::exception&) {
        }
        QThread::msleep(10);
    }
    return false;
}

} // namespace

// A synchronous standby that never comes holds every COMMIT after the server has written it to
// its log: the server is stopped at that moment, as by a power cut, and started again.
TEST(ServerTrials, serverKilledWhileCommittingStoresEveryRePressedPostOnce) {
    const int rounds = qgetenv("KAVELON_TRIALS") == "full" ? 100 : 2;
    PgServer server;
    PublishedDatabase db(server);
    Connection connection;
    auto journal = std::make_unique<TableCursor>(QStringLiteral("ADOTable1"));
    journal->setConnection(&connection);
    journal->setTableName(schema::journalTable);
    journal->Open();
    const QString admin = server.uri(QStringLiteral("postgres"));
    for (int round = 0; round < rounds; ++round) {
        PgServer::exec(admin,
                       QStringLiteral("ALTER SYSTEM SET synchronous_standby_names = 'nobody'"));
        PgServer::exec(admin, QStringLiteral("SELECT pg_reload_conf()"));
        ASSERT_TRUE(waitUntil(admin, QStringLiteral("SHOW synchronous_standby_names"),
                              QStringLiteral("nobody")));
        const QString client = QStringLiteral("Заказ %1").arg(round);
        journal->Append();
        journal->FieldByName(QStringLiteral("Клиент")).setAsString(client);
        QString failure;
        std::thread posting([&] {
            try {
                journal->Post();
            } catch (const Error& e) {
                failure = e.message();
            }
        });
        const bool held =
            waitUntil(admin,
                      QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE wait_event = "
                                     "'SyncRep'"),
                      QStringLiteral("1"));
        server.stop(true);
        server.start();
        PgServer::exec(admin, QStringLiteral("ALTER SYSTEM RESET synchronous_standby_names"));
        PgServer::exec(admin, QStringLiteral("SELECT pg_reload_conf()"));
        posting.join();
        ASSERT_TRUE(held);
        EXPECT_FALSE(failure.contains("was not written")) << failure.toStdString();
        // Pressed again until it is stored, as the dispatcher would.
        for (int press = 0; press < 20 && journal->State() == dsInsert; ++press) {
            try {
                journal->Post();
            } catch (const Error& e) {
                failure = e.message();
            }
        }
        ASSERT_EQ(journal->State(), dsBrowse) << failure.toStdString();
        const QString where = QStringLiteral("\"Клиент\" = '%1'").arg(client);
        EXPECT_EQ(count(db.uri, where), QStringLiteral("1")) << "round " << round;
        EXPECT_EQ(
            count(db.uri, where + QStringLiteral(" AND \"ID\" = %1")
                                      .arg(journal->FieldByName(QStringLiteral("ID")).AsInteger())),
            QStringLiteral("1"));
    }
}
