#pragma once
// `kavelon-db backup SOURCE DEST`: a copy of a database taken while programs work on it, into a
// new database file. A file is copied through SQLite's online backup; a database on a server,
// named by a link file, is read in one snapshot into a new file, every table and row with its
// order numbers (the reverse of publish). The copy is made in memory and checked there (SQLite's
// quick check, the rows of each table against those the source held in the same read) while its
// bytes go to an unnamed file, which takes its name only once both are done; it never overwrites
// a file, and a failure leaves no file behind.

#include "data/engines/sqlite/SqliteEngine.h"

#include <QString>
#include <memory>

namespace kavelon::dbtool {

struct BackupReport {
    SqliteEngine::RowCounts rows;
    QString text(const QString& source, const QString& target) const;
};

// Throws ToolError, or the engine's DatabaseError, when no backup was made.
BackupReport backupDatabase(const QString& source, const QString& target);

// A copy of the database in memory, named copyName in messages, checked as above; counted is set
// to the rows of each table. Throws ToolError when the copy is unsound.
std::unique_ptr<SqliteEngine> checkedCopy(const QString& source, const QString& copyName,
                                          SqliteEngine::RowCounts& counted);

} // namespace kavelon::dbtool
