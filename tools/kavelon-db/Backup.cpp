#include "tools/kavelon-db/Backup.h"

#include "data/Schema.h"
#include "data/engines/postgres/LinkFile.h"
#include "data/engines/postgres/PostgresEngine.h"
#include "tools/kavelon-db/NewFile.h"
#include "tools/kavelon-db/ToolError.h"

#include <QStringList>
#include <future>

namespace kavelon::dbtool {

namespace {

// The server's tables read in one snapshot and written into a new database in memory; the
// auto-numbers keep their values.
std::unique_ptr<SqliteEngine> copyOfServer(const QString& linkPath, const QString& uri,
                                           const QString& copyName,
                                           SqliteEngine::RowCounts& counted) {
    PostgresEngine server(linkPath, uri);
    std::vector<std::pair<EngineTable, std::shared_ptr<const RowStore>>> read;
    server.beginReadingTogether();
    try {
        for (const TableSchema& table : schema::all()) {
            EngineTable described = server.describe(table.name);
            auto rows = server.sharedRows(described);
            read.emplace_back(std::move(described), std::move(rows));
        }
    } catch (...) {
        server.endReadingTogether();
        throw;
    }
    server.endReadingTogether();

    auto copy = std::make_unique<SqliteEngine>(copyName, SqliteEngine::InMemory);
    SqliteEngine::Bulk bulk(*copy);
    counted.clear();
    for (std::size_t t = 0; t < schema::all().size(); ++t) {
        const TableSchema& table = schema::all()[t];
        const auto& [from, rows] = read[t];
        // The server's columns in the schema's order; one it lacks stays empty.
        std::vector<int> columnOf;
        for (const ColumnSchema& column : table.columns) {
            int found = -1;
            for (std::size_t c = 0; c < from.columns.size(); ++c)
                if (from.columns[c].name.compare(column.name, Qt::CaseInsensitive) == 0)
                    found = int(c);
            columnOf.push_back(found);
        }
        const EngineTable to = bulk.createTable(table);
        std::vector<Value> values(table.columns.size());
        for (int r = 0; r < rows->rowCount(); ++r) {
            for (std::size_t c = 0; c < columnOf.size(); ++c)
                values[c] = columnOf[c] < 0 ? Value() : rows->value(r, columnOf[c]);
            bulk.insert(to, values);
        }
        counted.emplace_back(table.name, rows->rowCount());
    }
    bulk.commit();
    return copy;
}

QString countsText(const SqliteEngine::RowCounts& counts) {
    QStringList parts;
    for (const auto& [table, rows] : counts)
        parts << QStringLiteral("\"%1\" %2").arg(table).arg(rows);
    return parts.join(QStringLiteral(", "));
}

// The copy, not yet checked.
std::unique_ptr<SqliteEngine> takeCopy(const QString& source, const QString& copyName,
                                       SqliteEngine::RowCounts& counted) {
    if (const std::optional<QString> uri = link::readUri(source))
        return copyOfServer(source, *uri, copyName, counted);
    // Programs posting without pause may keep the file from a reader for longer than the engine
    // waits; the copy is tried again before it gives up.
    for (int attempt = 1;; ++attempt) {
        try {
            return SqliteEngine::copyOf(source, copyName, counted);
        } catch (const DatabaseBusyError&) {
            if (attempt == 3)
                throw;
        }
    }
}

// What is wrong with the copy; empty when nothing.
QString copyProblem(SqliteEngine& copy, const QString& source,
                    const SqliteEngine::RowCounts& counted) {
    const QStringList problems = copy.quickCheckProblems(10);
    if (!problems.isEmpty())
        return QStringLiteral("The copy of %1 is damaged (%2); \"kavelon-db check %1\" lists what "
                              "is wrong with it")
            .arg(source, problems.join(QStringLiteral("; ")));
    const SqliteEngine::RowCounts copied = copy.countRows();
    if (copied != counted)
        return QStringLiteral("The copy of %1 holds other rows than the database: %2 against %3")
            .arg(source, countsText(copied), countsText(counted));
    return {};
}

} // namespace

std::unique_ptr<SqliteEngine> checkedCopy(const QString& source, const QString& copyName,
                                          SqliteEngine::RowCounts& counted) {
    std::unique_ptr<SqliteEngine> copy = takeCopy(source, copyName, counted);
    if (const QString problem = copyProblem(*copy, source, counted); !problem.isEmpty())
        throw ToolError(problem);
    return copy;
}

QString BackupReport::text(const QString& source, const QString& target) const {
    QString out = QStringLiteral("Backed up %1 to %2\n").arg(link::withoutPassword(source), target);
    for (const auto& [table, count] : rows)
        out += QStringLiteral("  %1: %2 rows\n").arg(table).arg(count);
    return out;
}

BackupReport backupDatabase(const QString& source, const QString& target) {
    try {
        // The new file first: a folder that cannot take it shows before the source is read.
        NewFile file(target);
        BackupReport report;
        const std::unique_ptr<SqliteEngine> copy = takeCopy(source, target, report.rows);
        // The check reads the copy while its bytes go to the disk; the file takes its name only
        // once both are done.
        const QByteArrayView image = copy->image();
        std::future<QString> problem =
            std::async(std::launch::async, [&] { return copyProblem(*copy, source, report.rows); });
        file.write(image);
        if (const QString found = problem.get(); !found.isEmpty())
            throw ToolError(found);
        file.place();
        return report;
    } catch (const Error& e) {
        throw ToolError(QStringLiteral("No backup was made: %1").arg(e.message()));
    }
}

} // namespace kavelon::dbtool
