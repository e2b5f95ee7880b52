#pragma once
// `kavelon-db export FILE TABLE [OUT.csv]`: a table as CSV that a spreadsheet opens with the right
// letters and columns without asking: UTF-8 with a byte-order mark, RFC 4180 (commas, CRLF, a
// field in double quotes when it holds a comma, a quote or a line break, inner quotes doubled),
// the columns in the order the windows declare them, with their names on the first line; each
// value as the program's windows show it (dates in the short date format, with the long time
// when there is one), numbers bare.

#include "data/Schema.h"
#include "data/engines/Engine.h"

#include <QByteArray>
#include <QString>

namespace kavelon::dbtool {

// The table of the schema whose name this is, letter case aside; throws ToolError naming the
// five tables when there is none.
const TableSchema& tableNamed(const QString& name);

// The rows of the table as CSV, and how many rows there were.
struct Csv {
    QByteArray bytes;
    int rows = 0;
};
Csv tableAsCsv(Engine& engine, const TableSchema& table);

// One field as RFC 4180 writes it.
QString csvField(const QString& text);

} // namespace kavelon::dbtool
