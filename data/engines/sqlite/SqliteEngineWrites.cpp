// Writing rows: insert, and update and delete of a row named by its identity and every value
// this cursor read of it, so that a row changed or deleted meanwhile is refused.
#include "data/Errors.h"
#include "data/Schema.h"
#include "data/engines/RowCondition.h"
#include "data/engines/sqlite/SqliteEngine.h"

#include <QStringList>
#include <sqlite3.h>

namespace kavelon {

using schema::quotedIdentifier;

namespace {
// Compares a column with its value as read. Dates by the instant, so that "2024-01-05" read and
// written back as "2024-01-05 00:00:00" is still the same value, and a date another program
// stored as a number of days (read as such) still matches.
QString sameAs(const EngineColumn& c, const ColumnValue& read, int parameter) {
    // Uses IS rather than =, so a value read as NULL matches a NULL that is still stored and a
    // NULL bound to the parameter.
    const QString name = quotedIdentifier(c.name);
    if (read.stored)
        return QStringLiteral("%1 IS ?%2").arg(name).arg(parameter);
    // A DateTime column is compared as a Julian day number. An integer or real stored in it is
    // shifted by the constant. A text value goes through julianday(). The two sides match when
    // they are equal or differ by less than the tolerance.
    if (c.kind == FieldKind::DateTime)
        return QStringLiteral("(CASE WHEN typeof(%1) IN ('integer','real') THEN %1 + 2415018.5 "
                              "ELSE julianday(%1) END IS julianday(?%2) OR abs(CASE WHEN "
                              "typeof(%1) IN ('integer','real') THEN %1 + 2415018.5 ELSE "
                              "julianday(%1) END - julianday(?%2)) < 0.000000006)")
            .arg(name)
            .arg(parameter);
    return QStringLiteral("%1 IS ?%2").arg(name).arg(parameter);
}

} // namespace

// The writing turn covers only the step of this one statement. The statement is reset before rc is
// checked, so a failed statement can still be prepared again or reused.
void SqliteEngine::write(sqlite3_stmt* st, const QString& doing) {
    const WriteTurnstile::Turn turn(*turnstile_, lockWait(), WriteTurnstile::Writing);
    const int rc = sqlite3_step(st);
    sqlite3_reset(st);
    if (rc != SQLITE_DONE)
        fail(rc, doing);
}

std::int64_t SqliteEngine::insert(const EngineTable& table,
                                  const std::vector<ColumnValue>& values) {
    beforeWriting();
    checkStorable(values);
    QString sql;
    // With no values given, every column takes its default value.
    if (values.empty()) {
        sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quotedIdentifier(table.name));
    } else {
        QStringList names, parameters;
        for (const ColumnValue& v : values) {
            // Columns are named in the order the values come in, and v.column indexes
            // table.columns. The binds below follow the same order.
            names << quotedIdentifier(table.columns[std::size_t(v.column)].name);
            parameters << QStringLiteral("?");
        }
        sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(quotedIdentifier(table.name), names.join(QLatin1Char(',')),
                       parameters.join(QLatin1Char(',')));
    }
    sqlite3_stmt* st = statement(sql);
    for (std::size_t i = 0; i < values.size(); ++i)
        bind(st, int(i) + 1, values[i].value, table.columns[std::size_t(values[i].column)].kind);
    write(st, QStringLiteral("store a new row in the table \"%1\"").arg(table.name));
    // The rowid of the row that this connection has just inserted.
    return sqlite3_last_insert_rowid(db_.get());
}

void SqliteEngine::update(const EngineTable& table, std::int64_t rowid,
                          const std::vector<ColumnValue>& changes,
                          const std::vector<ColumnValue>& originals) {
    // An empty change set returns before any write or check, so it does not find out whether the
    // row still exists.
    if (changes.empty())
        return;
    beforeWriting();
    checkStorable(changes);
    QStringList sets;
    const int n = int(changes.size());
    // Parameters are numbered changes first, then the rowid, then the originals. With 2 changes
    // and 3 originals the statement is SET a = ?1, b = ?2 WHERE rowid = ?3, with the read values
    // bound to ?4 through ?6.
    for (int i = 0; i < n; ++i) {
        const EngineColumn& c = table.columns[std::size_t(changes[std::size_t(i)].column)];
        sets << QStringLiteral("%1 = ?%2").arg(quotedIdentifier(c.name)).arg(i + 1);
    }
    sqlite3_stmt* st = statement(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                                     .arg(quotedIdentifier(table.name), sets.join(QLatin1Char(',')),
                                          rowCondition(QStringLiteral("rowid = ?%1").arg(n + 1),
                                                       table, originals, n + 2, sameAs)));
    for (int i = 0; i < n; ++i) {
        const ColumnValue& ch = changes[std::size_t(i)];
        bind(st, i + 1, ch.value, table.columns[std::size_t(ch.column)].kind);
    }
    // The rowid goes to ?n+1, the number that the condition built above refers to.
    sqlite3_bind_int64(st, n + 1, rowid);
    for (std::size_t i = 0; i < originals.size(); ++i)
        bindRead(st, n + 2 + int(i), originals[i],
                 table.columns[std::size_t(originals[i].column)].kind);
    write(st, QStringLiteral("change a row of the table \"%1\"").arg(table.name));
    // Zero rows changed means either that the rowid is gone or that some column no longer holds
    // the value this cursor read, and both cases are refused.
    if (sqlite3_changes(db_.get()) == 0)
        refuseChangedMeanwhile();
}

// The same check as update(), with the rowid in ?1 and the read values from ?2 on.
void SqliteEngine::remove(const EngineTable& table, std::int64_t rowid,
                          const std::vector<ColumnValue>& originals) {
    beforeWriting();
    sqlite3_stmt* st = statement(
        QStringLiteral("DELETE FROM %1 WHERE %2")
            .arg(quotedIdentifier(table.name),
                 rowCondition(QStringLiteral("rowid = ?1"), table, originals, 2, sameAs)));
    sqlite3_bind_int64(st, 1, rowid);
    for (std::size_t i = 0; i < originals.size(); ++i)
        bindRead(st, int(i) + 2, originals[i],
                 table.columns[std::size_t(originals[i].column)].kind);
    write(st, QStringLiteral("delete a row of the table \"%1\"").arg(table.name));
    // sqlite3_changes counts the rows of the statement that has just finished, so zero means that
    // no row matched both the rowid and the read values.
    if (sqlite3_changes(db_.get()) == 0)
        refuseChangedMeanwhile();
}

} // namespace kavelon
