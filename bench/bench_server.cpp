// The journal on the tests' own PostgreSQL server: opening a cursor on 100 000 orders against a
// plain libpq read of the same rows into a compact struct, and one durable Post of a new order
// against a plain INSERT of the same values. Medians of several runs, printed with their ratio.
#include "MedianTime.h"
#include "common/PgServer.h"
#include "common/TempDatabase.h"
#include "data/Connection.h"
#include "data/cursor/TableCursor.h"
#include "data/engines/postgres/LinkFile.h"
#include "data/engines/postgres/PostgresEngine.h"
#include "data/engines/sqlite/SqliteEngine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <libpq-fe.h>
#include <vector>

using namespace kavelon;

namespace {

// One row of the plain libpq read: the eight selected columns, with the send time kept only as its
// day number.
struct Order {
    int id, weight, sum;
    double sent;
    QString settlement, client, driver, vehicle;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    test::PgServer server;
    test::TempDatabase db;
    // A new, empty database on the test server, reached by the returned URI.
    const QString uri = server.createDatabase();
    {
        // The engine is scoped so the SQLite file is closed before it is removed below.
        SqliteEngine file(db.path());
        PostgresEngine::publish(file, uri);
    }
    // The SQLite file is replaced by a link file at the same path, so the program's connection
    // goes to the server.
    QFile::remove(db.path());
    link::write(db.path(), uri);
    db.enter();
    // 100 000 rows: dates cycle over 400 days; the +1 matters because PostgreSQL arrays are
    // indexed from 1.
    test::PgServer::exec(
        uri, QStringLiteral(
                 "INSERT INTO \"Журнал\" (\"Отправка\",\"Населённый пункт\",\"Клиент\","
                 "\"Водитель\",\"Транспортное средство\",\"Вес груза\",\"Сумма\") SELECT "
                 "timestamp '2023-03-15' + (i % 400) * interval '1 day', (ARRAY['Тверь','Клин',"
                 "'Торжок','Ржев'])[i % 4 + 1], (ARRAY['ООО Ромашка','ИП Иванов','АО Вектор'])"
                 "[i % 3 + 1], 'Петров Иван Сергеевич', 'КамАЗ-65115', 100 + i % 5000, 1000 + i "
                 "% 90000 FROM generate_series(1, 100000) i"));
    // Refreshes the planner statistics and visibility information after the bulk insert, before
    // anything is timed.
    test::PgServer::exec(uri, QStringLiteral("VACUUM ANALYZE \"Журнал\""));

    Connection connection;
    // The cursor is built, opened and destroyed inside each of the 7 runs, so construction and
    // teardown count as well; a wrong row count aborts the whole benchmark.
    const double cursorMs = medianMs(7, [&] {
        TableCursor journal(QStringLiteral("ADOTable1"));
        journal.setConnection(&connection);
        journal.setTableName(QStringLiteral("Журнал"));
        journal.Open();
        if (journal.RecordCount() != 100000)
            std::abort();
        // A fresh read every time, as after another dispatcher's post.
        test::PgServer::exec(uri, QStringLiteral("SELECT txid_current()"));
    });

    // One connection reused for every plain read and insert, so connecting is in none of the plain
    // timings.
    PGconn* pg = PQconnectdb(uri.toUtf8().constData());
    const double plainMs = medianMs(7, [&] {
        // The same columns in ID order, so the plain read returns the same rows the cursor reads.
        PGresult* r = PQexec(pg, "SELECT \"ID\",\"Отправка\",\"Населённый пункт\",\"Клиент\","
                                 "\"Водитель\",\"Транспортное средство\",\"Вес груза\",\"Сумма\" "
                                 "FROM \"Журнал\" ORDER BY \"ID\"");
        std::vector<Order> orders;
        orders.reserve(std::size_t(PQntuples(r)));
        for (int i = 0; i < PQntuples(r); ++i) {
            DateTime sent;
            // Column 1 is Отправка, parsed with the program's own date parser from the raw text
            // and its length.
            DateTime::fromIsoUtf8(PQgetvalue(r, i, 1), PQgetlength(r, i, 1), sent);
            // Values follow the struct's field order (id, weight, sum, day, then four texts), not
            // the SELECT's order, hence column indices 0, 6, 7, 1, 2, 3, 4, 5.
            orders.push_back(
                {std::atoi(PQgetvalue(r, i, 0)), std::atoi(PQgetvalue(r, i, 6)),
                 std::atoi(PQgetvalue(r, i, 7)), sent.days, QString::fromUtf8(PQgetvalue(r, i, 2)),
                 QString::fromUtf8(PQgetvalue(r, i, 3)), QString::fromUtf8(PQgetvalue(r, i, 4)),
                 QString::fromUtf8(PQgetvalue(r, i, 5))});
        }
        PQclear(r);
    });

    // The least a read can cost: the rows fetched, nothing made of them.
    const double fetchMs = medianMs(7, [&] {
        PQclear(PQexec(pg, "SELECT \"ID\",\"Отправка\",\"Населённый пункт\",\"Клиент\","
                           "\"Водитель\",\"Транспортное средство\",\"Вес груза\",\"Сумма\" "
                           "FROM \"Журнал\" ORDER BY \"ID\""));
    });

    // Opened once outside the timing; the 201 Posts then append to this one cursor.
    TableCursor journal(QStringLiteral("ADOTable1"));
    journal.setConnection(&connection);
    journal.setTableName(QStringLiteral("Журнал"));
    journal.Open();
    // Each run appends a real row, so the table grows by 201 rows; the reads above are already
    // done and are not affected.
    const double postMs = medianMs(201, [&] {
        journal.Append();
        journal.FieldByName(QStringLiteral("Клиент")).setAsString(QStringLiteral("ООО Ромашка"));
        journal.FieldByName(QStringLiteral("Вес груза")).setAsInteger(1200);
        journal.Post();
    });
    const char* insert = "INSERT INTO \"Журнал\" (\"Клиент\",\"Вес груза\") VALUES ($1,$2) "
                         "RETURNING \"ID\"";
    // Prepared once, so each timed insert only executes; RETURNING brings back the new ID.
    PQclear(PQprepare(pg, "plain", insert, 2, nullptr));
    const double insertMs = medianMs(201, [&] {
        // Both parameters are sent as text; the null lengths and formats mean text format.
        const char* values[] = {"ООО Ромашка", "1200"};
        PQclear(PQexecPrepared(pg, "plain", 2, values, nullptr, nullptr, 0));
    });
    PQfinish(pg);

    // Ratios above 1 mean the program is slower than the plain libpq code.
    std::printf("100000 orders on the server: open a cursor %.1f ms, plain libpq read %.1f ms: "
                "%.2fx (goal 1.5x)\n",
                cursorMs, plainMs, cursorMs / plainMs);
    std::printf("  the rows only fetched (PQexec, nothing made of them) %.1f ms: %.2fx\n", fetchMs,
                cursorMs / fetchMs);
    std::printf("one Post %.3f ms, plain INSERT %.3f ms: %.2fx (goal 1.2x)\n", postMs, insertMs,
                postMs / insertMs);
    return 0;
}
