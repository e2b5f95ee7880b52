#pragma once
// `kavelon-db restore BACKUP FILE`: a backup put in the place of a database file. The backup is
// checked as a backup is (Backup.h) before anything changes; a file that a program holds open is
// left alone; the file replaced is kept beside it under a dated name, its journal with it.

#include "data/engines/sqlite/SqliteEngine.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace kavelon::dbtool {

struct RestoreReport {
    QString keptAs; // the dated name of the file replaced; empty when there was none
    SqliteEngine::RowCounts rows;
    QString text(const QString& backup, const QString& file) const;
};

// Throws ToolError when nothing was restored; the file is then as it was.
RestoreReport restoreDatabase(const QString& backup, const QString& file,
                              const QDateTime& now = QDateTime::currentDateTime());

// The programs of this computer that hold the file open, as "PID (name)"; this one left out.
// Only the processes that the user may look into are seen (all of them for root).
QStringList programsHolding(const QString& path);

// The name the file replaced at this moment is kept under: кавелон.mdb becomes
// кавелон-заменён-2026-12-13-142005.mdb.
QString replacedName(const QString& file, const QDateTime& now);

} // namespace kavelon::dbtool
