// Describing and reading tables on the server. Each question is one exchange; reading together,
// the five tables are described in one and read in another, whatever the number of cursors.
#include "data/Errors.h"
#include "data/engines/postgres/PostgresEngine.h"
#include "data/engines/postgres/PostgresTypes.h"

#include <QDir>
#include <QStringList>
#include <cstdlib>
#include <libpq-fe.h>
#include <limits>

namespace kavelon {

using schema::quotedIdentifier;

namespace {

// Paths in messages are shown with the platform's separators.
QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// A text[] literal of the names: {"a","b"} with quotes and backslashes escaped.
QString textArray(const std::vector<QString>& names) {
    // Backslashes are escaped before quotes, so the backslash put in front of a quote is not
    // doubled. Example: the names a"b and c\d give {"a\"b","c\\d"}, and an empty vector gives {},
    // an array of no names.
    QStringList items;
    for (QString n : names) {
        n.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
        n.replace(QLatin1Char('"'), QLatin1String("\\\""));
        items << QLatin1Char('"') + n + QLatin1Char('"');
    }
    return QLatin1Char('{') + items.join(QLatin1Char(',')) + QLatin1Char('}');
}

// Stores one non-null server text into the row store by the column's kind. A cell it cannot hold
// exactly is left unset, and the server's bytes are kept beside it as stored text. Blob columns
// are skipped, with nothing stored.
void readCell(const char* text, int bytes, RowStore& rows, int row, int column,
              TextInterner* interner) {
    bool exact = true;
    switch (rows.kind(column)) {
    case FieldKind::AutoInc:
    case FieldKind::Integer:
    case FieldKind::SmallInt: {
        char* end = nullptr;
        // Exact only when strtoll used up the whole text and the number fits 32 bits. Example:
        // "3000000000" parses but is out of range, so the cell stays unset and only that text is
        // kept.
        const long long v = std::strtoll(text, &end, 10);
        exact = end != text && *end == '\0' && v >= std::numeric_limits<std::int32_t>::min() &&
                v <= std::numeric_limits<std::int32_t>::max();
        if (exact)
            rows.setInteger(row, column, std::int32_t(v));
        break;
    }
    case FieldKind::Boolean:
        // The server writes a boolean as t or f. Any text not starting with t reads as 0, and the
        // value always counts as exact.
        rows.setInteger(row, column, *text == 't' ? 1 : 0);
        break;
    case FieldKind::DateTime: {
        DateTime d;
        exact = DateTime::fromIsoUtf8(text, bytes, d);
        if (exact)
            rows.setDays(row, column, d.days);
        break;
    }
    case FieldKind::Blob:
        return;
    default:
        // Every other kind is taken as text and counts as exact. The interner, when one is given,
        // belongs to this column of the current result.
        rows.setText(row, column,
                     interner ? interner->get(text, bytes) : QString::fromUtf8(text, bytes));
        break;
    }
    // What the cursor cannot hold exactly is compared by the server's text of it.
    if (!exact)
        rows.setStored(row, column,
                       StoredValue{StoredValue::Type::Text, 0, 0, QByteArray(text, bytes)});
}

// Sent inside the together read's transaction and on its own by sharedRows. The two texts are
// compared as plain strings.
const QString snapshotQuery = QStringLiteral("SELECT pg_current_snapshot()::text");

} // namespace

// Describes the named tables with one query. Each output row is one live column, ordered by the
// position of its table's name in the input and then by column number, so a table's columns arrive
// together. A name that does not resolve to a relation gives no rows and no EngineTable, so the
// result can be shorter than names. One table without an identity makes the whole call throw.
std::vector<EngineTable> PostgresEngine::describeTables(const std::vector<QString>& names) {
    Statement s{
        QStringLiteral(
            "SELECT n.name, a.attname, format_type(a.atttypid, a.atttypmod), a.attidentity <> '', "
            "a.atthasdef, c.relkind = 'r' AND has_table_privilege(c.oid, 'UPDATE'), "
            "EXISTS (SELECT 1 FROM pg_trigger t WHERE t.tgrelid = c.oid AND NOT t.tgisinternal) "
            "FROM unnest($1::text[]) WITH ORDINALITY AS n(name, i) "
            "JOIN pg_class c ON c.oid = to_regclass(quote_ident(n.name)) "
            "JOIN pg_attribute a ON a.attrelid = c.oid "
            "WHERE a.attnum > 0 AND NOT a.attisdropped ORDER BY n.i, a.attnum"),
        {}};
    // The names go as a single text[] parameter, so any number of tables costs one exchange.
    s << textArray(names);
    const QString doing = names.size() == 1
                              ? QStringLiteral("describe the table \"%1\"").arg(names.front())
                              : QStringLiteral("describe its tables");
    const Result info = readOne(s, doing);
    std::vector<EngineTable> tables;
    QString identity;
    // Closes the table just ended. It must have an identity, either the hidden row column or a
    // column marked as identity, and that name is recorded in identities_ for later statements. A
    // relation that is not a plain table, or has no UPDATE privilege, gets every column marked not
    // updatable.
    const auto finish = [&] {
        EngineTable& table = tables.back();
        if (identity.isEmpty())
            throw DatabaseError(
                QStringLiteral("The table \"%2\" of the database \"%1\" has no identity column; "
                               "publish the database with kavelon-db")
                    .arg(native(path_), table.name));
        identities_[table.name] = identity;
        if (!table.updatable)
            for (EngineColumn& c : table.columns)
                c.updatable = false;
    };
    for (int i = 0; i < PQntuples(info.get()); ++i) {
        const QString tableName = QString::fromUtf8(PQgetvalue(info.get(), i, 0));
        // A change of name starts a new table: the previous one is finished first, and the
        // identity found for it is cleared.
        if (tables.empty() || tables.back().name != tableName) {
            if (!tables.empty())
                finish();
            tables.emplace_back().name = tableName;
            identity.clear();
        }
        EngineTable& table = tables.back();
        const QString name = QString::fromUtf8(PQgetvalue(info.get(), i, 1));
        const bool isIdentity = *PQgetvalue(info.get(), i, 3) == 't';
        // This is the same for every row of a table, so the last row's value stands.
        table.updatable = *PQgetvalue(info.get(), i, 5) == 't';
        // Once true it stays true. Any non-internal trigger sets it, and so does any default on a
        // column that is not an identity column.
        table.addsToWrittenRows = table.addsToWrittenRows || *PQgetvalue(info.get(), i, 6) == 't' ||
                                  (!isIdentity && *PQgetvalue(info.get(), i, 4) == 't');
        // The hidden row column serves as the identity and is not listed among the table's
        // columns.
        if (name == QLatin1String(hiddenRowColumn)) {
            identity = name;
            continue;
        }
        EngineColumn c = postgres::columnOf(name, QString::fromUtf8(PQgetvalue(info.get(), i, 2)));
        // Only the first identity-marked column, and only while no identity has been chosen,
        // becomes the counter: AutoInc, never updatable, with its index kept in counterColumn.
        if (isIdentity && identity.isEmpty()) {
            c.kind = FieldKind::AutoInc;
            c.counter = true;
            c.updatable = false;
            identity = name;
            table.counterColumn = int(table.columns.size());
        }
        table.columns.push_back(c);
    }
    // The last table has no following name to finish it.
    if (!tables.empty())
        finish();
    return tables;
}

// Inside a together read, the first describe describes every schema table plus this one in one
// exchange and reads all their rows in another. Later describes in the same read are answered from
// togetherTables_. A name missing from that map, or any describe outside a together read, costs
// its own exchange and throws when the table does not exist.
EngineTable PostgresEngine::describe(const QString& tableName) {
    if (together_ > 0) {
        if (!togetherRead_) {
            std::vector<QString> names;
            for (const TableSchema& t : schema::all())
                names.push_back(t.name);
            // Added only when it is not already a schema table, so it is not described twice.
            if (std::find(names.begin(), names.end(), tableName) == names.end())
                names.push_back(tableName);
            const std::vector<EngineTable> tables = describeTables(names);
            readTogether(tables);
            for (const EngineTable& t : tables)
                togetherTables_[t.name] = t;
            togetherRead_ = true;
        }
        if (const auto known = togetherTables_.find(tableName); known != togetherTables_.end())
            return known->second;
    }
    std::vector<EngineTable> tables = describeTables({tableName});
    if (tables.empty())
        throw DatabaseError(QStringLiteral("The database \"%1\" has no table \"%2\"")
                                .arg(native(path_), tableName));
    return std::move(tables.front());
}

// Order of preference: the name recorded by describeTables, then the counter column, then the
// hidden row column.
QString PostgresEngine::identityNameOf(const EngineTable& table) const {
    const auto it = identities_.find(table.name);
    if (it != identities_.end())
        return it->second;
    return table.counterColumn >= 0 ? table.columns[std::size_t(table.counterColumn)].name
                                    : QString::fromLatin1(hiddenRowColumn);
}

QString PostgresEngine::identityOf(const EngineTable& table) const {
    return quotedIdentifier(identityNameOf(table));
}

// Every row with its identity first, in the order of the identities, as the file's rows come.
PostgresEngine::Statement PostgresEngine::selectAll(const EngineTable& table) const {
    // Example: identity I, columns L and table T give SELECT I,L FROM T ORDER BY I. With no
    // columns the query is SELECT I FROM T ORDER BY I. The identity is always field 0, which
    // readResult relies on.
    const QString columns = columnList(table);
    const QString identity = identityOf(table);
    return {QStringLiteral("SELECT %1%2%3 FROM %4 ORDER BY %1")
                .arg(identity, columns.isEmpty() ? QString() : QStringLiteral(","), columns,
                     quotedIdentifier(table.name)),
            {}};
}

// Field 0 is the identity, appended as the row's id. Fields from 1 on are the table's columns in
// order, so columnCount is one less than the field count. A null cell is simply not written.
void PostgresEngine::readResult(pg_result* result, RowStore& rows) const {
    const int n = PQntuples(result);
    const int columnCount = PQnfields(result) - 1;
    rows.reserve(rows.rowCount() + n);
    // One interner per column, kept only for this result.
    std::vector<TextInterner> interners(std::size_t(std::max(columnCount, 0)));
    for (int i = 0; i < n; ++i) {
        const int row = rows.append(std::strtoll(PQgetvalue(result, i, 0), nullptr, 10));
        for (int c = 0; c < columnCount; ++c)
            if (!PQgetisnull(result, i, c + 1))
                readCell(PQgetvalue(result, i, c + 1), PQgetlength(result, i, c + 1), rows, row, c,
                         &interners[std::size_t(c)]);
    }
}

void PostgresEngine::readRows(const EngineTable& table, RowStore& rows) {
    const Result r =
        readOne(selectAll(table), QStringLiteral("read the table \"%1\"").arg(table.name));
    readResult(r.get(), rows);
}

// The tables' rows and the state they belong to (the transactions the server has seen end, as
// one text: the same text later means that nothing was committed anywhere since), seen by one
// snapshot in one exchange.
std::vector<std::shared_ptr<const RowStore>>
PostgresEngine::readTogether(const std::vector<EngineTable>& tables) {
    // Results come in this order: 0 is BEGIN, 1 the snapshot text, 2 to n+1 the tables' rows in
    // the order given, and the last the COMMIT. REPEATABLE READ makes the snapshot text and every
    // SELECT see the same snapshot.
    std::vector<Statement> statements{
        {QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"), {}},
        {snapshotQuery, {}}};
    for (const EngineTable& t : tables)
        statements.push_back(selectAll(t));
    statements.push_back({QStringLiteral("COMMIT"), {}});
    const std::vector<Result> results =
        read(statements, tables.size() == 1
                             ? QStringLiteral("read the table \"%1\"").arg(tables.front().name)
                             : QStringLiteral("read its tables"));
    // The snapshot text is recorded with each table's rows, and sharedRows compares against it
    // later.
    const QString state = QString::fromLatin1(PQgetvalue(results[1].get(), 0, 0));
    std::vector<std::shared_ptr<const RowStore>> stores;
    for (std::size_t i = 0; i < tables.size(); ++i) {
        auto rows = std::make_shared<RowStore>(tables[i].kinds());
        readResult(results[i + 2].get(), *rows);
        rows->listRows();
        // The entry is locked to be used, so it does not keep the rows alive: a store that every
        // caller has dropped is read again.
        sharedReads_[tables[i].name] = SharedRead{tables[i].columns, state, rows};
        stores.push_back(rows);
    }
    // Inside a together read the stores are held in togetherRows_ until the outermost
    // endReadingTogether, and this snapshot becomes the together read's.
    if (together_ > 0) {
        togetherSnapshot_ = state;
        togetherRows_.insert(togetherRows_.end(), stores.begin(), stores.end());
    }
    return stores;
}

// Reuse needs the store to be still alive and to have the columns described now. Inside a current
// together read taken from that same snapshot, reuse costs no exchange. Otherwise one exchange
// compares the server's snapshot text now with the recorded one. Any other case reads the table
// again on its own.
std::shared_ptr<const RowStore> PostgresEngine::sharedRows(const EngineTable& table) {
    const auto known = sharedReads_.find(table.name);
    if (known != sharedReads_.end()) {
        std::shared_ptr<const RowStore> rows = known->second.rows.lock();
        if (rows && sameColumns(known->second.columns, table.columns)) {
            if (together_ > 0 && togetherRead_ && known->second.snapshot == togetherSnapshot_)
                return rows;
            const Result now =
                readOne({snapshotQuery, {}}, QStringLiteral("read the database's state"));
            if (QString::fromLatin1(PQgetvalue(now.get(), 0, 0)) == known->second.snapshot)
                return rows;
        }
    }
    return readTogether({table}).front();
}

// This select has no identity column, so field c is column c. Each cell is set null first, so a
// value that became null on the server does not keep its old content. Returns false, leaving the
// row untouched, when no row has that identity.
bool PostgresEngine::readRow(const EngineTable& table, std::int64_t rowid, RowStore& rows,
                             int row) {
    Statement s{QStringLiteral("SELECT %1 FROM %2 WHERE %3 = $1::bigint")
                    .arg(columnList(table), quotedIdentifier(table.name), identityOf(table)),
                {}};
    s << rowid;
    const Result r = readOne(s, QStringLiteral("read the table \"%1\"").arg(table.name));
    if (PQntuples(r.get()) == 0)
        return false;
    for (int c = 0; c < int(table.columns.size()); ++c) {
        rows.setNull(row, c);
        if (!PQgetisnull(r.get(), 0, c))
            readCell(PQgetvalue(r.get(), 0, c), PQgetlength(r.get(), 0, c), rows, row, c, nullptr);
    }
    return true;
}

// Nested calls only count up, and the cache is kept until as many endReadingTogether calls have
// come.
void PostgresEngine::beginReadingTogether() {
    ++together_;
}

void PostgresEngine::endReadingTogether() {
    // A call without a matching begin does nothing. The last end drops the described tables and
    // the held rows, so the next together read starts over.
    if (together_ > 0 && --together_ == 0) {
        togetherRead_ = false;
        togetherTables_.clear();
        togetherRows_.clear();
    }
}

} // namespace kavelon
