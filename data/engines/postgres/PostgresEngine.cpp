#include "data/engines/postgres/PostgresEngine.h"
#include "data/Errors.h"
#include "data/engines/RowCondition.h"
#include "data/engines/postgres/PostgresTypes.h"

#include <QDir>
#include <QStringList>
#include <cstdlib>
#include <cstring>
#include <libpq-fe.h>
#include <limits>

namespace kavelon {

using namespace postgres;
using schema::quotedIdentifier;

namespace {

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

QString errorText(const char* text) {
    return engineMessage(QString::fromUtf8(text ? text : "").trimmed());
}

struct Parameters {
    std::vector<QByteArray> texts;
    std::vector<bool> nulls;
    void add(const Value& v) {
        nulls.push_back(v.isNull());
        switch (v.type()) {
        case Value::Type::Null:
            texts.emplace_back();
            break;
        case Value::Type::Integer:
            texts.push_back(QByteArray::number(v.toInteger()));
            break;
        case Value::Type::Boolean:
            texts.push_back(v.toBoolean() ? "t" : "f");
            break;
        case Value::Type::DateTime:
            texts.push_back(v.toDateTime().toIsoText().toUtf8());
            break;
        case Value::Type::Text:
            texts.push_back(v.toText().toUtf8());
            break;
        }
    }
    void add(std::int64_t n) {
        nulls.push_back(false);
        texts.push_back(QByteArray::number(qlonglong(n)));
    }
};

// "column is the value as read", parameter n: dates by the instant, to the millisecond.
QString sameAs(const EngineColumn& c, int n) {
    const QString name = quotedIdentifier(c.name);
    if (c.kind == FieldKind::DateTime)
        return QStringLiteral("(%1 IS NULL AND $%2::timestamp IS NULL OR "
                              "abs(extract(epoch FROM %1 - $%2::timestamp)) < 0.0005)")
            .arg(name)
            .arg(n);
    return QStringLiteral("%1 IS NOT DISTINCT FROM $%2%3").arg(name).arg(n).arg(castOf(c.kind));
}

} // namespace

void PostgresEngine::ResultClearer::operator()(pg_result* r) const {
    PQclear(r);
}

PostgresEngine::PostgresEngine(const QString& linkPath, const QString& uri)
    : path_(QDir(linkPath).absolutePath()), uri_(uri) {
    connect();
}

PostgresEngine::~PostgresEngine() {
    if (conn_)
        PQfinish(conn_);
}

void PostgresEngine::connect() {
    if (conn_)
        PQfinish(conn_);
    prepared_.clear();
    const QByteArray uri = uri_.toUtf8();
    // A server that does not answer is given up after a few seconds, unless the URI says how
    // long to wait: every cursor of the start-up tries again, each with its error box.
    const char* keywords[] = {"connect_timeout", "dbname", nullptr};
    const char* values[] = {"5", uri.constData(), nullptr};
    conn_ = PQconnectdbParams(keywords, values, 1);
    if (PQstatus(conn_) != CONNECTION_OK) {
        const QString why = errorText(PQerrorMessage(conn_));
        PQfinish(conn_);
        conn_ = nullptr;
        throw DatabaseError(engineMessage(
            QStringLiteral("The database server that \"%1\" names cannot be reached: %2")
                .arg(native(path_), why)));
    }
    PQsetClientEncoding(conn_, "UTF8");
    // A row another program holds locked is waited for as long as the file's engine waits.
    Result r(PQexec(conn_, QStringLiteral("SET lock_timeout = %1; SET DateStyle = 'ISO'")
                               .arg(lockWait())
                               .toUtf8()
                               .constData()));
}

void PostgresEngine::ensureConnected() {
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK)
        connect();
}

PostgresEngine::Result PostgresEngine::run(const QString& sql,
                                           const std::vector<QByteArray>& parameters,
                                           const std::vector<bool>& nulls, const QString& doing) {
    ensureConnected();
    const std::string key = sql.toStdString();
    auto it = prepared_.find(key);
    if (it == prepared_.end()) {
        const std::string name = "k" + std::to_string(prepared_.size() + 1);
        Result prepared(
            PQprepare(conn_, name.c_str(), key.c_str(), int(parameters.size()), nullptr));
        if (PQresultStatus(prepared.get()) != PGRES_COMMAND_OK)
            fail(prepared.get(), doing);
        it = prepared_.emplace(key, name).first;
    }
    std::vector<const char*> values;
    values.reserve(parameters.size());
    for (std::size_t i = 0; i < parameters.size(); ++i)
        values.push_back(nulls[i] ? nullptr : parameters[i].constData());
    Result result(PQexecPrepared(conn_, it->second.c_str(), int(values.size()), values.data(),
                                 nullptr, nullptr, 0));
    const ExecStatusType status = PQresultStatus(result.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        fail(result.get(), doing);
    return result;
}

void PostgresEngine::fail(pg_result* result, const QString& doing) {
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const QString code = QString::fromLatin1(state ? state : "");
    const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    const QString detail = errorText(primary ? primary : PQerrorMessage(conn_));
    const QString file = native(path_);
    if (PQstatus(conn_) != CONNECTION_OK || code.startsWith(QLatin1String("08")) ||
        code.startsWith(QLatin1String("57P"))) {
        // Tried again at the next operation.
        throw EngineFailure(
            engineMessage(QStringLiteral("The connection to the database server that \"%1\" "
                                         "names was lost (%2); the change was not written")
                              .arg(file, detail)),
            detail);
    }
    if (code == QLatin1String("55P03") || code == QLatin1String("40001") ||
        code == QLatin1String("40P01"))
        throw DatabaseBusyError(engineMessage(
            QStringLiteral("The database \"%1\" is busy: another program has been writing it for "
                           "too long; try again")
                .arg(file)));
    QString message;
    if (code.startsWith(QLatin1String("23")))
        message = QStringLiteral("The row cannot be stored: %1").arg(detail);
    else if (code == QLatin1String("25006") || code == QLatin1String("42501"))
        message = QStringLiteral("The database \"%1\" is read-only: the change cannot be written")
                      .arg(file);
    else if (code == QLatin1String("53100"))
        message = QStringLiteral(
                      "The disk holding the database \"%1\" is full: the change was not written")
                      .arg(file);
    else
        message = QStringLiteral("The database \"%1\" failed to %2: %3").arg(file, doing, detail);
    throw EngineFailure(engineMessage(message), detail);
}

EngineTable PostgresEngine::describe(const QString& tableName) {
    const QString doing = QStringLiteral("describe the table \"%1\"").arg(tableName);
    const Result info = run(
        QStringLiteral(
            "SELECT a.attname, format_type(a.atttypid, a.atttypmod), a.attidentity <> '', "
            "a.atthasdef, c.relkind = 'r' AND has_table_privilege(c.oid, 'UPDATE'), "
            "EXISTS (SELECT 1 FROM pg_trigger t WHERE t.tgrelid = c.oid AND NOT t.tgisinternal) "
            "FROM pg_class c JOIN pg_attribute a ON a.attrelid = c.oid "
            "WHERE c.oid = to_regclass(quote_ident($1::text)) AND a.attnum > 0 AND NOT "
            "a.attisdropped ORDER BY a.attnum"),
        {tableName.toUtf8()}, {false}, doing);
    const int n = PQntuples(info.get());
    if (n == 0)
        throw DatabaseError(QStringLiteral("The database \"%1\" has no table \"%2\"")
                                .arg(native(path_), tableName));
    EngineTable table;
    table.name = tableName;
    QString identity;
    for (int i = 0; i < n; ++i) {
        const QString name = QString::fromUtf8(PQgetvalue(info.get(), i, 0));
        const bool isIdentity = *PQgetvalue(info.get(), i, 2) == 't';
        table.updatable = *PQgetvalue(info.get(), i, 4) == 't';
        table.addsToWrittenRows = table.addsToWrittenRows || *PQgetvalue(info.get(), i, 5) == 't' ||
                                  (!isIdentity && *PQgetvalue(info.get(), i, 3) == 't');
        if (name == QLatin1String(hiddenRowColumn)) {
            identity = name;
            continue;
        }
        EngineColumn c = columnOf(name, QString::fromUtf8(PQgetvalue(info.get(), i, 1)));
        if (isIdentity && identity.isEmpty()) {
            c.kind = FieldKind::AutoInc;
            c.counter = true;
            c.updatable = false;
            identity = name;
            table.counterColumn = int(table.columns.size());
        }
        table.columns.push_back(c);
    }
    if (identity.isEmpty())
        throw DatabaseError(
            QStringLiteral("The table \"%2\" of the database \"%1\" has no identity column; "
                           "publish the database with kavelon-db")
                .arg(native(path_), tableName));
    identities_[tableName] = identity;
    if (!table.updatable)
        for (EngineColumn& c : table.columns)
            c.updatable = false;
    return table;
}

QString PostgresEngine::identityOf(const EngineTable& table) const {
    const auto it = identities_.find(table.name);
    if (it != identities_.end())
        return quotedIdentifier(it->second);
    return table.counterColumn >= 0
               ? quotedIdentifier(table.columns[std::size_t(table.counterColumn)].name)
               : QString::fromLatin1(hiddenRowColumn);
}

void PostgresEngine::readCell(const char* text, int bytes, RowStore& rows, int row, int column,
                              TextInterner* interner) const {
    const FieldKind kind = rows.kind(column);
    switch (kind) {
    case FieldKind::AutoInc:
    case FieldKind::Integer:
    case FieldKind::SmallInt: {
        char* end = nullptr;
        const long long v = std::strtoll(text, &end, 10);
        if (end != text && v >= std::numeric_limits<std::int32_t>::min() &&
            v <= std::numeric_limits<std::int32_t>::max())
            rows.setInteger(row, column, std::int32_t(v));
        break;
    }
    case FieldKind::Boolean:
        rows.setInteger(row, column, *text == 't' ? 1 : 0);
        break;
    case FieldKind::DateTime: {
        DateTime d;
        if (DateTime::fromIsoUtf8(text, bytes, d))
            rows.setDays(row, column, d.days);
        break;
    }
    case FieldKind::Blob:
        break;
    default:
        rows.setText(row, column,
                     interner ? interner->get(text, bytes) : QString::fromUtf8(text, bytes));
        break;
    }
}

void PostgresEngine::readRows(const EngineTable& table, RowStore& rows) {
    const QString doing = QStringLiteral("read the table \"%1\"").arg(table.name);
    const QString columns = columnList(table);
    // In the order of their identities, as the file's rows come.
    const QString identity = identityOf(table);
    const Result result = run(QStringLiteral("SELECT %1%2%3 FROM %4 ORDER BY %1")
                                  .arg(identity, columns.isEmpty() ? QString() : ",", columns,
                                       quotedIdentifier(table.name)),
                              doing);
    const int n = PQntuples(result.get());
    const int columnCount = int(table.columns.size());
    rows.reserve(rows.rowCount() + n);
    std::vector<TextInterner> interners(table.columns.size());
    for (int i = 0; i < n; ++i) {
        const int row = rows.append(std::strtoll(PQgetvalue(result.get(), i, 0), nullptr, 10));
        for (int c = 0; c < columnCount; ++c)
            if (!PQgetisnull(result.get(), i, c + 1))
                readCell(PQgetvalue(result.get(), i, c + 1), PQgetlength(result.get(), i, c + 1),
                         rows, row, c, &interners[std::size_t(c)]);
    }
}

// The transactions the server has seen end, as one text: the same text means that no change was
// committed anywhere since.
QString PostgresEngine::snapshot() {
    const Result r = run(QStringLiteral("SELECT pg_current_snapshot()::text"),
                         QStringLiteral("read the database's state"));
    return QString::fromLatin1(PQgetvalue(r.get(), 0, 0));
}

std::shared_ptr<const RowStore> PostgresEngine::sharedRows(const EngineTable& table) {
    const auto known = sharedReads_.find(table.name);
    if (known != sharedReads_.end()) {
        if (std::shared_ptr<const RowStore> rows = known->second.rows.lock();
            rows && sameColumns(known->second.columns, table.columns) &&
            snapshot() == known->second.snapshot)
            return rows;
    }
    auto rows = std::make_shared<RowStore>(table.kinds());
    // The rows and the state they belong to, seen by one snapshot.
    run(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"),
        QStringLiteral("read the table \"%1\"").arg(table.name));
    QString state;
    try {
        state = snapshot();
        readRows(table, *rows);
        run(QStringLiteral("COMMIT"), QStringLiteral("read the table \"%1\"").arg(table.name));
    } catch (...) {
        if (conn_ && PQstatus(conn_) == CONNECTION_OK)
            Result(PQexec(conn_, "ROLLBACK"));
        throw;
    }
    rows->listRows();
    sharedReads_[table.name] = SharedRead{table.columns, state, rows};
    return rows;
}

bool PostgresEngine::readRow(const EngineTable& table, std::int64_t rowid, RowStore& rows,
                             int row) {
    Parameters p;
    p.add(rowid);
    const Result r =
        run(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = $1::bigint")
                .arg(columnList(table), quotedIdentifier(table.name), identityOf(table)),
            p.texts, p.nulls, QStringLiteral("read the table \"%1\"").arg(table.name));
    if (PQntuples(r.get()) == 0)
        return false;
    for (int c = 0; c < int(table.columns.size()); ++c) {
        rows.setNull(row, c);
        if (!PQgetisnull(r.get(), 0, c))
            readCell(PQgetvalue(r.get(), 0, c), PQgetlength(r.get(), 0, c), rows, row, c, nullptr);
    }
    return true;
}

std::int64_t PostgresEngine::insert(const EngineTable& table,
                                    const std::vector<ColumnValue>& values) {
    checkStorable(values);
    QStringList names, parameters;
    Parameters p;
    for (const ColumnValue& v : values) {
        const EngineColumn& c = table.columns[std::size_t(v.column)];
        names << quotedIdentifier(c.name);
        parameters << QStringLiteral("$%1%2").arg(p.texts.size() + 1).arg(castOf(c.kind));
        p.add(v.value);
    }
    const QString sql = values.empty()
                            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES RETURNING %2")
                                  .arg(quotedIdentifier(table.name), identityOf(table))
                            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING %4")
                                  .arg(quotedIdentifier(table.name), names.join(QLatin1Char(',')),
                                       parameters.join(QLatin1Char(',')), identityOf(table));
    const Result r = run(sql, p.texts, p.nulls,
                         QStringLiteral("store a new row in the table \"%1\"").arg(table.name));
    return std::strtoll(PQgetvalue(r.get(), 0, 0), nullptr, 10);
}

void PostgresEngine::update(const EngineTable& table, std::int64_t rowid,
                            const std::vector<ColumnValue>& changes,
                            const std::vector<ColumnValue>& originals) {
    if (changes.empty())
        return;
    checkStorable(changes);
    Parameters p;
    QStringList sets;
    for (const ColumnValue& ch : changes) {
        const EngineColumn& c = table.columns[std::size_t(ch.column)];
        p.add(ch.value);
        sets << QStringLiteral("%1 = $%2%3")
                    .arg(quotedIdentifier(c.name))
                    .arg(p.texts.size())
                    .arg(castOf(c.kind));
    }
    p.add(rowid);
    const QString where =
        rowCondition(QStringLiteral("%1 = $%2::bigint").arg(identityOf(table)).arg(p.texts.size()),
                     table, originals, int(p.texts.size()) + 1, sameAs);
    for (const ColumnValue& o : originals)
        p.add(o.value);
    const Result r =
        run(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                .arg(quotedIdentifier(table.name), sets.join(QLatin1Char(',')), where),
            p.texts, p.nulls, QStringLiteral("change a row of the table \"%1\"").arg(table.name));
    if (std::strcmp(PQcmdTuples(r.get()), "0") == 0)
        refuseChangedMeanwhile();
}

void PostgresEngine::remove(const EngineTable& table, std::int64_t rowid,
                            const std::vector<ColumnValue>& originals) {
    Parameters p;
    p.add(rowid);
    const QString where =
        rowCondition(QStringLiteral("%1 = $%2::bigint").arg(identityOf(table)).arg(p.texts.size()),
                     table, originals, int(p.texts.size()) + 1, sameAs);
    for (const ColumnValue& o : originals)
        p.add(o.value);
    const Result r =
        run(QStringLiteral("DELETE FROM %1 WHERE %2").arg(quotedIdentifier(table.name), where),
            p.texts, p.nulls, QStringLiteral("delete a row of the table \"%1\"").arg(table.name));
    if (std::strcmp(PQcmdTuples(r.get()), "0") == 0)
        refuseChangedMeanwhile();
}

std::vector<std::pair<QString, int>> PostgresEngine::publish(Engine& source, const QString& uri) {
    PostgresEngine target(uri, uri);
    target.path_ = uri;
    std::vector<std::pair<QString, int>> copied;
    const auto doing = QStringLiteral("take the published tables");
    target.run(QStringLiteral("BEGIN"), doing);
    try {
        const Result existing =
            target.run(QStringLiteral("SELECT count(*) FROM pg_tables WHERE schemaname NOT IN "
                                      "('pg_catalog', 'information_schema')"),
                       doing);
        if (std::strcmp(PQgetvalue(existing.get(), 0, 0), "0") != 0)
            throw DatabaseError(
                QStringLiteral("The database \"%1\" already holds tables: a database is "
                               "published only into an empty one")
                    .arg(uri));
        for (const TableSchema& ts : schema::all()) {
            QStringList columns;
            bool counter = false;
            for (const ColumnSchema& c : ts.columns) {
                columns << quotedIdentifier(c.name) + QLatin1Char(' ') + typeOf(c);
                counter = counter || c.kind == FieldKind::AutoInc;
            }
            if (!counter)
                columns.prepend(QString::fromLatin1(hiddenRowColumn) +
                                QStringLiteral(" bigint GENERATED BY DEFAULT AS IDENTITY "
                                               "PRIMARY KEY"));
            target.run(QStringLiteral("CREATE TABLE %1 (%2)")
                           .arg(quotedIdentifier(ts.name), columns.join(QLatin1Char(','))),
                       QStringLiteral("make the table \"%1\"").arg(ts.name));
            const EngineTable from = source.describe(ts.name);
            const EngineTable to = target.describe(ts.name);
            RowStore rows(from.kinds());
            source.readRows(from, rows);
            for (int r = 0; r < rows.rowCount(); ++r) {
                std::vector<ColumnValue> values;
                for (int c = 0; c < int(from.columns.size()); ++c)
                    values.push_back({c, rows.value(r, c)});
                if (!counter) {
                    // The hidden identity keeps the file's rowid.
                    Parameters p;
                    QStringList names{QString::fromLatin1(hiddenRowColumn)}, marks{"$1::bigint"};
                    p.add(rows.rowid(r));
                    for (const ColumnValue& v : values) {
                        names << quotedIdentifier(to.columns[std::size_t(v.column)].name);
                        p.add(v.value);
                        marks << QStringLiteral("$%1%2")
                                     .arg(p.texts.size())
                                     .arg(castOf(to.columns[std::size_t(v.column)].kind));
                    }
                    target.run(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(quotedIdentifier(ts.name), names.join(QLatin1Char(',')),
                                        marks.join(QLatin1Char(','))),
                               p.texts, p.nulls,
                               QStringLiteral("copy a row of the table \"%1\"").arg(ts.name));
                } else {
                    target.insert(to, values);
                }
            }
            const QString identity =
                counter ? quotedIdentifier(to.columns[std::size_t(to.counterColumn)].name)
                        : QString::fromLatin1(hiddenRowColumn);
            // New numbers continue after the largest.
            target.run(QStringLiteral("SELECT setval(pg_get_serial_sequence($1::text, $2::text), "
                                      "coalesce((SELECT max(%1) FROM %2), 0) + 1, false)")
                           .arg(identity, quotedIdentifier(ts.name)),
                       {quotedIdentifier(ts.name).toUtf8(),
                        (counter ? to.columns[std::size_t(to.counterColumn)].name
                                 : QString::fromLatin1(hiddenRowColumn))
                            .toUtf8()},
                       {false, false}, QStringLiteral("number the table \"%1\"").arg(ts.name));
            copied.emplace_back(ts.name, rows.rowCount());
        }
        target.run(QStringLiteral("COMMIT"), doing);
    } catch (...) {
        if (target.conn_ && PQstatus(target.conn_) == CONNECTION_OK)
            Result(PQexec(target.conn_, "ROLLBACK"));
        throw;
    }
    return copied;
}

} // namespace kavelon
