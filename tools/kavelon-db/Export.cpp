/*
 * Turns one schema table into CSV bytes. tableNamed picks the schema table by name, ignoring case.
 * tableAsCsv asks the engine how the table is stored, reads all its rows, and maps each declared
 * column to its stored position by name. It writes a header line of declared names, then one line
 * per row, each field passed through csvField.
 */
#include "tools/kavelon-db/Export.h"

#include "data/rows/RowStore.h"
#include "data/values/FieldText.h"
#include "tools/kavelon-db/ToolError.h"

#include <QStringList>

namespace kavelon::dbtool {

const TableSchema& tableNamed(const QString& name) {
    QStringList names;
    for (const TableSchema& table : schema::all()) {
        if (table.name.compare(name, Qt::CaseInsensitive) == 0)
            return table;
        // The names are gathered only for the message thrown when no table matches.
        names << QLatin1Char('"') + table.name + QLatin1Char('"');
    }
    throw ToolError(QStringLiteral("There is no table \"%1\"; the tables are %2")
                        .arg(name, names.join(QStringLiteral(", "))));
}

// Quotes only fields holding a comma, a quote, CR or LF: say "hi" becomes "say ""hi""", while a
// plain word stays bare.
QString csvField(const QString& text) {
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

Csv tableAsCsv(Engine& engine, const TableSchema& table) {
    const EngineTable described = engine.describe(table.name);
    RowStore rows(described.kinds());
    engine.readRows(described, rows);
    // The declared columns in their order, each where the database holds it.
    std::vector<int> columnOf;
    QStringList line;
    for (const ColumnSchema& column : table.columns) {
        int found = -1;
        // Names match regardless of case; stored columns that are not declared are left out, and a
        // declared column missing from the database stops the export.
        for (std::size_t c = 0; c < described.columns.size(); ++c)
            if (described.columns[c].name.compare(column.name, Qt::CaseInsensitive) == 0)
                found = int(c);
        if (found < 0)
            throw ToolError(QStringLiteral("The table \"%1\" of %2 has no column \"%3\"")
                                .arg(table.name, engine.path(), column.name));
        columnOf.push_back(found);
        line << csvField(column.name);
    }
    const QString lineEnd = QStringLiteral("\r\n");
    QString text = line.join(QLatin1Char(',')) + lineEnd;
    for (int r = 0; r < rows.rowCount(); ++r) {
        line.clear();
        for (std::size_t c = 0; c < columnOf.size(); ++c)
            line << csvField(fieldtext::display(rows.value(r, columnOf[c]),
                                                described.columns[std::size_t(columnOf[c])].kind));
        text += line.join(QLatin1Char(',')) + lineEnd;
    }
    // The byte-order mark goes before the UTF-8 text; the count is of data rows only, the header
    // line not included.
    return {QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8(), rows.rowCount()};
}

} // namespace kavelon::dbtool
