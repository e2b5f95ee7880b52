/*
 * Opens a connection or a table cursor at program start, showing a DatabaseError's message in an
 * error box instead of letting it escape, and builds table cursors bound to a connection and a
 * table.
 */
#include "app/Opening.h"

#include "app/Guard.h"
#include "data/Connection.h"
#include "data/cursor/TableCursor.h"

namespace kavelon {

void openAtStart(Connection& connection) {
    try {
        connection.Open();
    } catch (const DatabaseError& e) {
        showErrorBox(e.message());
    }
}

void openAtStart(TableCursor& cursor) {
    try {
        cursor.Open();
    } catch (const DatabaseError& e) {
        showErrorBox(e.message());
    }
}

} // namespace kavelon

namespace kavelon {

std::unique_ptr<TableCursor> tableCursor(const QString& name, Connection* connection,
                                         const QString& table,
                                         const std::vector<ColumnSchema>& declared) {
    auto cursor = std::make_unique<TableCursor>(name);
    cursor->setConnection(connection);
    cursor->setTableName(table);
    // Fields are declared only when some are given.
    if (!declared.empty())
        cursor->declareFields(declared);
    return cursor;
}

} // namespace kavelon
