/*
 * Takes at most one backup copy of a database per day into a folder, then thins out older copies.
 * dailyBackup builds today's name from the database's base name, the day and its suffix, and takes
 * the copy through backupDatabase. It then lists the folder and reads the days back out of names
 * of that same form. copiesToRemove chooses which of those days go, and copyName turns each chosen
 * day back into a file name to delete.
 */
#include "tools/kavelon-db/DailyBackups.h"

#include "tools/kavelon-db/Backup.h"
#include "tools/kavelon-db/ToolError.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <set>

namespace kavelon::dbtool {

namespace {
constexpr int keptDays = 7;
constexpr int keptWeeks = 4;
const QString dayFormat = QStringLiteral("yyyy-MM-dd");

// For "db/base.mdb" this gives "base-<yyyy-MM-dd>.mdb", with no folder, which callers join on; a
// database without a suffix gets no trailing dot.
QString copyName(const QFileInfo& database, const QDate& day) {
    const QString suffix =
        database.suffix().isEmpty() ? QString() : QLatin1Char('.') + database.suffix();
    return database.completeBaseName() + QLatin1Char('-') + day.toString(dayFormat) + suffix;
}
} // namespace

std::vector<QDate> copiesToRemove(std::vector<QDate> days) {
    // Newest first and without duplicates, so index i is the (i+1)-th newest distinct day and
    // indices below keptDays are the daily copies kept.
    std::sort(days.begin(), days.end(), std::greater<>());
    days.erase(std::unique(days.begin(), days.end()), days.end());
    std::vector<QDate> removed;
    std::set<QDate> weeksKept; // the Monday of each week kept
    for (std::size_t i = 0; i < days.size(); ++i) {
        if (i < keptDays)
            continue;
        // The Monday of the day's week: dayOfWeek runs from 1 for Monday to 7 for Sunday, so a
        // Sunday steps back 6 days.
        const QDate monday = days[i].addDays(1 - days[i].dayOfWeek());
        // Past the seven newest, a day is kept only when it opens a week not yet kept and fewer
        // than four weeks are kept. Walking newest first makes it the newest of its week. For
        // example, if days 8 and 9 fall in one week, 8 is kept and 9 removed; once four weeks are
        // kept, every older day goes.
        if (!weeksKept.count(monday) && int(weeksKept.size()) < keptWeeks)
            weeksKept.insert(monday);
        else
            removed.push_back(days[i]);
    }
    return removed;
}

DailyBackupReport dailyBackup(const QString& database, const QString& folder, const QDate& today) {
    if (!QDir().mkpath(folder))
        throw ToolError(
            QStringLiteral("No backup was made: the folder %1 cannot be made").arg(folder));
    const QFileInfo info(database);
    const QDir copies(folder);
    DailyBackupReport report;
    // An existing copy of today ends the run with an empty report: nothing is copied and nothing
    // is thinned.
    if (QFileInfo::exists(copies.filePath(copyName(info, today))))
        return report;
    report.made = copies.filePath(copyName(info, today));
    backupDatabase(database, report.made);

    // Copies of this database, by their days.
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    // Base name and suffix are escaped, so only names of exactly copyName's form match; other
    // files are never candidates, and names whose date does not parse are skipped.
    const QRegularExpression form(QStringLiteral("^%1-(\\d{4}-\\d{2}-\\d{2})%2$")
                                      .arg(QRegularExpression::escape(info.completeBaseName()),
                                           QRegularExpression::escape(suffix)));
    std::vector<QDate> days;
    for (const QString& name : copies.entryList(QDir::Files)) {
        const QRegularExpressionMatch match = form.match(name);
        const QDate day =
            match.hasMatch() ? QDate::fromString(match.captured(1), dayFormat) : QDate();
        if (day.isValid())
            days.push_back(day);
    }
    for (const QDate& day : copiesToRemove(days)) {
        const QString path = copies.filePath(copyName(info, day));
        // A copy that cannot be removed stays and is simply left out of the report.
        if (QFile::remove(path))
            report.removed << path;
    }
    return report;
}

} // namespace kavelon::dbtool
