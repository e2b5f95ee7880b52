// Writing many rows in one transaction: a new database's tables and rows (the database tool's
// create and import), all of them or none.
#include "data/Errors.h"
#include "data/Schema.h"
#include "data/engines/sqlite/SqliteEngine.h"
#include "data/engines/sqlite/SqliteTypes.h"

#include <QDir>
#include <QStringList>
#include <sqlite3.h>

namespace kavelon {

using schema::quotedIdentifier;

// A Bulk keeps one SQLite write transaction open on its engine from construction until commit() or
// rollback(), and while it is open the engine's bulk_ points at it. Each createTable and insert
// runs inside step(), which refuses work once the transaction has ended and rolls the whole
// transaction back on any exception, so one failing row undoes every row before it. insert
// prepares one INSERT per table name and keeps it in inserts_ for later rows. The writing turn is
// held only around BEGIN and around COMMIT, not across the rows in between. A Bulk destroyed while
// still open rolls back.
SqliteEngine::Bulk::Bulk(SqliteEngine& engine) : engine_(engine) {
    engine_.beforeWriting();
    // A local turn, released when the constructor returns, so it covers the BEGIN and nothing
    // after it.
    const WriteTurnstile::Turn turn(*engine_.turnstile_, lockWait(), WriteTurnstile::Writing);
    // The write lock at once: a bulk that would have to wait for it fails here, before any row.
    engine_.exec("BEGIN IMMEDIATE", QStringLiteral("begin writing"));
    // Set only after BEGIN succeeded, so step() and the destructor treat the transaction as live
    // from here on.
    open_ = true;
    engine_.bulk_ = this;
}

SqliteEngine::Bulk::~Bulk() {
    // A Bulk that is left without commit(), for example because an exception passed through its
    // owner, undoes every row it wrote.
    if (open_)
        rollback();
}

void SqliteEngine::Bulk::rollback() {
    // Marked ended before the ROLLBACK runs, so even when the ROLLBACK fails, later steps are
    // refused and the engine no longer points here.
    open_ = false;
    engine_.bulk_ = nullptr;
    // Nonzero autocommit means no transaction is open, for example when SQLite has already rolled
    // it back after an error, so ROLLBACK runs only when there is one to end. Its result is
    // ignored.
    if (!sqlite3_get_autocommit(engine_.db_.get()))
        sqlite3_exec(engine_.db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
}

template <typename F> void SqliteEngine::Bulk::step(F&& work) {
    if (!open_)
        throw DatabaseError(
            QStringLiteral("The database file \"%1\" is no longer written in one transaction: "
                           "the transaction has ended")
                .arg(QDir::toNativeSeparators(engine_.path_)));
    try {
        work();
    } catch (...) {
        // Rolls back first and then rethrows the same exception, so the caller sees the original
        // error and the Bulk is closed.
        rollback();
        throw;
    }
}

EngineTable SqliteEngine::Bulk::createTable(const TableSchema& table) {
    EngineTable described;
    step([&] {
        const QByteArray sql = sqlite::createStatement(table).toUtf8();
        engine_.exec(sql.constData(), QStringLiteral("create the table \"%1\"").arg(table.name));
        // Reads the new table back as the engine describes it. insert() expects that EngineTable,
        // with its columns in that order.
        described = engine_.describe(table.name);
    });
    return described;
}

void SqliteEngine::Bulk::insert(const EngineTable& table, const std::vector<Value>& row) {
    step([&] {
        if (row.size() != table.columns.size())
            throw DatabaseError(QStringLiteral("A row of the table \"%1\" has %2 values instead "
                                               "of %3")
                                    .arg(table.name)
                                    .arg(row.size())
                                    .arg(table.columns.size()));
        for (const Value& v : row)
            checkStorable(v);

        // A reference into inserts_: a name not seen before adds a null entry, which the branch
        // below fills, so the second and later rows of a table reuse the prepared statement.
        sqlite3_stmt*& st = inserts_[table.name];
        if (!st) {
            QStringList names, parameters;
            for (const EngineColumn& c : table.columns) {
                names << quotedIdentifier(c.name);
                parameters << QStringLiteral("?");
            }
            st = engine_.statement(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                       .arg(quotedIdentifier(table.name),
                                            names.join(QLatin1Char(',')),
                                            parameters.join(QLatin1Char(','))));
        }
        // SQLite numbers parameters from 1: row[0] goes to ?1 with the kind of column 0, and so
        // on.
        for (std::size_t i = 0; i < row.size(); ++i)
            engine_.bind(st, int(i) + 1, row[i], table.columns[i].kind);
        const int rc = sqlite3_step(st);
        // Reset straight after the step, before rc is checked, so the cached statement can take
        // the next row even after a failed one.
        sqlite3_reset(st);
        if (rc != SQLITE_DONE)
            engine_.fail(rc, QStringLiteral("store a new row in the table \"%1\"").arg(table.name));
    });
}

void SqliteEngine::Bulk::commit() {
    step([&] {
        const WriteTurnstile::Turn turn(*engine_.turnstile_, lockWait(), WriteTurnstile::Writing);
        engine_.exec("COMMIT", QStringLiteral("write the new rows"));
    });
    // Reached only when COMMIT succeeded, because step() rolls back and rethrows on failure.
    open_ = false;
    engine_.bulk_ = nullptr;
}

} // namespace kavelon
