// Writing rows on the server, each write its own transaction, in two exchanges: the first begins
// the transaction and learns its id (and a new row's identity); the second sends the write and
// the COMMIT together. When the connection breaks before the COMMIT is answered, the server is
// asked what became of that transaction instead of guessing; when it cannot be asked yet, the
// write is remembered, and the same write asked for again (the Post pressed again) is answered
// from the server's word rather than stored a second time.
#include "data/Errors.h"
#include "data/engines/RowCondition.h"
#include "data/engines/postgres/PostgresEngine.h"
#include "data/engines/postgres/PostgresTypes.h"

#include <QStringList>
#include <cstdlib>
#include <cstring>
#include <libpq-fe.h>

namespace kavelon {

using schema::quotedIdentifier;

namespace {

const QString notWritten = QStringLiteral("; the change was not written");
const QString unknownWhetherWritten =
    QStringLiteral("; whether the change was written is unknown: read the rows again before "
                   "posting it again");
const QString askedAtTheNextPost =
    QStringLiteral(" before the server said whether the change was written; posting it again "
                   "finds out, and never stores it twice");

bool sameWrite(const std::vector<ColumnValue>& a, const std::vector<ColumnValue>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const ColumnValue& x, const ColumnValue& y) {
                          return x.column == y.column && x.value == y.value;
                      });
}

} // namespace

// The fate of a transaction whose COMMIT went unanswered, asked on a new connection. A
// transaction still in progress belongs to the server process of the broken connection, which
// has not noticed the break yet: it is ended (only that process, found by the transaction it
// holds), and its fate is final then. Throws Lost or DatabaseUnreachableError when the server
// cannot be asked.
PostgresEngine::Outcome PostgresEngine::outcomeOf(const Uncertain& u) {
    for (int asked = 0; asked < 3; ++asked) {
        Statement status{QStringLiteral("SELECT pg_xact_status($1::xid8)"), {}};
        status.parameters.emplace_back(u.transaction);
        std::vector<Result> r = exchange({status});
        if (PQresultStatus(r[0].get()) != PGRES_TUPLES_OK) // an id the server never gave
            return Outcome::Unknown;
        const QByteArray word =
            PQgetisnull(r[0].get(), 0, 0) ? QByteArray() : QByteArray(PQgetvalue(r[0].get(), 0, 0));
        if (word == "committed")
            return Outcome::Committed;
        if (word == "aborted")
            return Outcome::Aborted;
        if (word != "in progress")
            return Outcome::Unknown;
        Statement end{QStringLiteral("SELECT pg_terminate_backend(pid, 5000) FROM "
                                     "pg_stat_activity WHERE pid = $1::integer AND "
                                     "backend_xid::text = $2"),
                      {}};
        end << std::int64_t(u.backend)
            << QString::number(u.transaction.toULongLong() & 0xFFFFFFFFull);
        exchange({end});
    }
    return Outcome::Unknown;
}

void PostgresEngine::commit(Write& w, bool chooseRowid) {
    // Invalidate what was read together: it no longer shows the database.
    togetherRead_ = false;
    togetherRows_.clear();

    if (uncertain_) {
        // A write that could not be found out before: asked now, before anything is written.
        const Uncertain u = *uncertain_;
        Outcome outcome;
        try {
            outcome = outcomeOf(u);
        } catch (const Lost& lost) {
            failLost(lost.detail, askedAtTheNextPost);
        }
        uncertain_.reset();
        const bool same = u.write.kind == w.kind && u.write.table == w.table &&
                          (w.kind == Write::Insert || u.write.rowid == w.rowid) &&
                          sameWrite(u.write.values, w.values);
        // A write is remembered only once its statement changed its row: committed, it is done.
        if (same && outcome == Outcome::Committed) {
            w.rowid = u.write.rowid;
            return;
        }
    }

    for (int attempt = 0;; ++attempt) {
        // The write and the transaction's id, the COMMIT not yet sent: a connection lost here
        // wrote nothing. A connection made before may have broken unseen (the server restarted):
        // it is made again and the write sent once more.
        std::vector<Result> written;
        for (bool again = conn_ != nullptr;; again = false) {
            try {
                written = exchange(
                    {{QStringLiteral("BEGIN"), {}},
                     w.statement,
                     // A write that changed nothing has no id, and leaves no trace.
                     {QStringLiteral(
                          "SELECT pg_current_xact_id_if_assigned()::text, pg_backend_pid()"),
                      {}}});
                break;
            } catch (const Lost& lost) {
                if (!again)
                    failLost(lost.detail, notWritten);
            }
        }
        const ExecStatusType status = PQresultStatus(written[1].get());
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            rollBack();
            const char* state = PQresultErrorField(written[1].get(), PG_DIAG_SQLSTATE);
            // Another program took the number meanwhile: the next one is taken.
            if (w.kind == Write::Insert && chooseRowid && attempt < 3 && state &&
                std::strcmp(state, "23505") == 0)
                continue;
            fail(written[1].get(), w.doing);
        }
        if (w.kind != Write::Insert && std::strcmp(PQcmdTuples(written[1].get()), "0") == 0) {
            // Nothing as it was read: nothing is committed, and the database stays as it was.
            rollBack();
            refuseChangedMeanwhile();
        }
        if (w.kind == Write::Insert)
            w.rowid = std::strtoll(PQgetvalue(written[1].get(), 0, 0), nullptr, 10);
        const Uncertain u{QByteArray(PQgetvalue(written[2].get(), 0, 0)),
                          std::atoi(PQgetvalue(written[2].get(), 0, 1)), w};
        std::vector<Result> committed;
        try {
            committed = exchange({{QStringLiteral("COMMIT"), {}}});
        } catch (const Lost& lost) {
            std::optional<Outcome> outcome;
            try {
                outcome = outcomeOf(u);
            } catch (const Lost&) {
            } catch (const DatabaseUnreachableError&) {
            }
            if (!outcome) {
                uncertain_ = u;
                failLost(lost.detail, askedAtTheNextPost);
            }
            if (outcome == Outcome::Aborted)
                failLost(lost.detail, notWritten);
            if (outcome == Outcome::Unknown)
                failLost(lost.detail, unknownWhetherWritten);
            return;
        }
        if (PQresultStatus(committed[0].get()) != PGRES_COMMAND_OK)
            fail(committed[0].get(), w.doing);
        return;
    }
}

std::int64_t PostgresEngine::insert(const EngineTable& table,
                                    const std::vector<ColumnValue>& values) {
    checkStorable(values);
    const bool numbered = std::any_of(values.begin(), values.end(), [&](const ColumnValue& v) {
        return v.column == table.counterColumn;
    });
    Write w{Write::Insert,
            table.name,
            identityOf(table),
            0,
            values,
            {},
            QStringLiteral("store a new row in the table \"%1\"").arg(table.name)};
    QStringList names, marks;
    if (!numbered) {
        // The next number of the identity's sequence, or past the largest identity when another
        // program stored rows with numbers of its own, as the file's numbers go on.
        names << w.identity;
        marks << QStringLiteral(
                     "(SELECT CASE WHEN s.n > s.m THEN s.n ELSE setval(s.q, s.m + 1) END FROM "
                     "(SELECT q, nextval(q) AS n, coalesce((SELECT max(%1) FROM %2), 0) AS m "
                     "FROM (SELECT pg_get_serial_sequence($1, $2)::regclass AS q) a) s)")
                     .arg(w.identity, quotedIdentifier(table.name));
        w.statement << quotedIdentifier(table.name) << identityNameOf(table);
    }
    for (const ColumnValue& v : values) {
        const EngineColumn& c = table.columns[std::size_t(v.column)];
        names << quotedIdentifier(c.name);
        w.statement << v.value;
        marks << QStringLiteral("$%1%2")
                     .arg(w.statement.parameters.size())
                     .arg(postgres::castOf(c.kind));
    }
    w.statement.sql = names.isEmpty()
                          ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES RETURNING %2")
                                .arg(quotedIdentifier(table.name), w.identity)
                          : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING %4")
                                .arg(quotedIdentifier(table.name), names.join(QLatin1Char(',')),
                                     marks.join(QLatin1Char(',')), w.identity);
    commit(w, !numbered);
    return w.rowid;
}

void PostgresEngine::update(const EngineTable& table, std::int64_t rowid,
                            const std::vector<ColumnValue>& changes,
                            const std::vector<ColumnValue>& originals) {
    if (changes.empty())
        return;
    checkStorable(changes);
    Write w{Write::Update,
            table.name,
            identityOf(table),
            rowid,
            changes,
            {},
            QStringLiteral("change a row of the table \"%1\"").arg(table.name)};
    QStringList sets;
    for (const ColumnValue& ch : changes) {
        const EngineColumn& c = table.columns[std::size_t(ch.column)];
        w.statement << ch.value;
        sets << QStringLiteral("%1 = $%2%3")
                    .arg(quotedIdentifier(c.name))
                    .arg(w.statement.parameters.size())
                    .arg(postgres::castOf(c.kind));
    }
    w.statement << rowid;
    const QString where = rowCondition(
        QStringLiteral("%1 = $%2::bigint").arg(w.identity).arg(w.statement.parameters.size()),
        table, originals, int(w.statement.parameters.size()) + 1, postgres::sameAs);
    for (const ColumnValue& o : originals)
        w.statement << o;
    w.statement.sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                          .arg(quotedIdentifier(table.name), sets.join(QLatin1Char(',')), where);
    commit(w, false);
}

void PostgresEngine::remove(const EngineTable& table, std::int64_t rowid,
                            const std::vector<ColumnValue>& originals) {
    Write w{Write::Delete,
            table.name,
            identityOf(table),
            rowid,
            {},
            {},
            QStringLiteral("delete a row of the table \"%1\"").arg(table.name)};
    w.statement << rowid;
    const QString where = rowCondition(QStringLiteral("%1 = $1::bigint").arg(w.identity), table,
                                       originals, 2, postgres::sameAs);
    for (const ColumnValue& o : originals)
        w.statement << o;
    w.statement.sql =
        QStringLiteral("DELETE FROM %1 WHERE %2").arg(quotedIdentifier(table.name), where);
    commit(w, false);
}

} // namespace kavelon
