#pragma once
// The copies that the desktop launcher takes without asking: at most one a day, into a folder of
// copies, each named after the database and its day (кавелон-2026-12-13.mdb), keeping the last 7
// daily copies and 4 weekly ones. Only names of that form are ever removed from the folder.

#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

namespace kavelon::dbtool {

struct DailyBackupReport {
    QString made; // the copy taken today; empty when there was one already
    QStringList removed;
};

// Makes the folder when missing. Throws ToolError (nothing removed) when no copy can be taken.
DailyBackupReport dailyBackup(const QString& database, const QString& folder, const QDate& today);

// Of copies taken on these days, those that go: all but the 7 newest and, of the days before
// them, the newest of each of the 4 calendar weeks (Monday to Sunday) nearest.
std::vector<QDate> copiesToRemove(std::vector<QDate> days);

} // namespace kavelon::dbtool
