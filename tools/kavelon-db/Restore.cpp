/*
 * Puts a checked backup in place of a database file without losing the file it replaces.
 * restoreDatabase refuses a server link file and gets a checked copy of the backup from
 * checkedCopy. It refuses when another process holds the file open, then writes the copy's image
 * into a NewFile before the old file is touched. The old file and its journal are moved aside
 * under a dated name with no-replace renames, and the new file is placed last. When the journal
 * move or the placing fails, the moves already made are renamed back.
 */
#include "tools/kavelon-db/Restore.h"

#include "data/engines/postgres/LinkFile.h"
#include "tools/kavelon-db/Backup.h"
#include "tools/kavelon-db/NewDatabase.h"
#include "tools/kavelon-db/NewFile.h"
#include "tools/kavelon-db/ToolError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace kavelon::dbtool {

namespace {

QString reason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

bool exists(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

struct FolderCloser {
    void operator()(DIR* folder) const { ::closedir(folder); }
};

// Renames without ever replacing what has the new name.
int renameKeeping(const QString& from, const QString& to) {
    // With RENAME_NOREPLACE an existing destination fails with EEXIST instead of being replaced;
    // the result is 0 on success and errno otherwise, so it fits directly in an if.
    return ::renameat2(AT_FDCWD, QFile::encodeName(from).constData(), AT_FDCWD,
                       QFile::encodeName(to).constData(), RENAME_NOREPLACE) == 0
               ? 0
               : errno;
}

} // namespace

// A name without suffix gets none: base becomes base-заменён-<yyyy-MM-dd-HHmmss>. For a bare name
// info.path() would be ".", hence the check for a slash.
QString replacedName(const QString& file, const QDateTime& now) {
    const QFileInfo info(file);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    const QString name = QStringLiteral("%1-заменён-%2%3")
                             .arg(info.completeBaseName(),
                                  now.toString(QStringLiteral("yyyy-MM-dd-HHmmss")), suffix);
    // Beside the file, named as the file was named: no "./" before a name without a folder.
    return file.contains(QLatin1Char('/')) ? info.path() + QLatin1Char('/') + name : name;
}

// Compares the target's device and inode with what each /proc/PID/fd entry resolves to, so a hard
// link to the same file is found too; a missing target or an unreadable /proc gives an empty list.
QStringList programsHolding(const QString& path) {
    struct stat target {};
    if (::stat(QFile::encodeName(path).constData(), &target) != 0)
        return {};
    QStringList holders;
    const std::unique_ptr<DIR, FolderCloser> processes(::opendir("/proc"));
    if (!processes)
        return holders;
    const QByteArray self = QByteArray::number(::getpid());
    while (const dirent* process = ::readdir(processes.get())) {
        const QByteArray pid(process->d_name);
        // Only all-digit entries are processes; this process is skipped, so its own descriptors
        // never count.
        if (pid.isEmpty() || !std::all_of(pid.begin(), pid.end(), ::isdigit) || pid == self)
            continue;
        const QByteArray fds = "/proc/" + pid + "/fd/";
        const std::unique_ptr<DIR, FolderCloser> open(::opendir(fds.constData()));
        if (!open)
            continue; // gone meanwhile, or another user's
        while (const dirent* fd = ::readdir(open.get())) {
            struct stat file {};
            if (fd->d_name[0] == '.' || ::stat((fds + fd->d_name).constData(), &file) != 0 ||
                file.st_dev != target.st_dev || file.st_ino != target.st_ino)
                continue;
            // Read only on a match; an unreadable comm leaves the name empty, giving e.g. "4321
            // ()".
            QFile comm(QString::fromLatin1("/proc/" + pid + "/comm"));
            const QString name = comm.open(QIODevice::ReadOnly)
                                     ? QString::fromLocal8Bit(comm.readAll()).trimmed()
                                     : QString();
            holders << QStringLiteral("%1 (%2)").arg(QString::fromLatin1(pid), name);
            // One match is enough, so each process is listed once however many descriptors it
            // holds on the file.
            break;
        }
    }
    return holders;
}

QString RestoreReport::text(const QString& backup, const QString& file) const {
    QString out = QStringLiteral("Restored %1 from %2\n").arg(file, backup);
    for (const auto& [table, count] : rows)
        out += QStringLiteral("  %1: %2 rows\n").arg(table).arg(count);
    if (!keptAs.isEmpty())
        out += QStringLiteral("The file it replaced is kept as %1\n").arg(keptAs);
    return out;
}

RestoreReport restoreDatabase(const QString& backup, const QString& file, const QDateTime& now) {
    const QString nothing = QStringLiteral("Nothing was restored: ");
    // A link file names a server database, so it is refused before the backup is even read.
    if (link::readUri(file))
        throw ToolError(nothing +
                        QStringLiteral("%1 names a database on a server. Put a backup there with "
                                       "\"kavelon-db publish %2 postgresql://HOST/DATABASE\" into "
                                       "an empty database")
                            .arg(file, backup));
    RestoreReport report;
    std::unique_ptr<SqliteEngine> copy;
    try {
        // The backup is fully checked before anything on disk changes; its errors are prefixed, so
        // the message says that nothing was restored.
        copy = checkedCopy(backup, file, report.rows);
    } catch (const Error& e) {
        throw ToolError(nothing + e.message());
    }
    const bool replacing = exists(file);
    if (replacing) {
        // Only an existing file can be held open; replacing it under a running program is refused.
        if (const QStringList holders = programsHolding(file); !holders.isEmpty())
            throw ToolError(nothing + QStringLiteral("%1 is open in %2; end the program first")
                                          .arg(file, holders.join(QStringLiteral(", "))));
    }
    // MovedAwayLater, since the old file keeps the name until it is moved aside below; the whole
    // image is written and synced before that move.
    NewFile restored(file, NewFile::MovedAwayLater);
    restored.write(copy->image());
    const QString journal = file + QStringLiteral("-journal");
    if (replacing) {
        report.keptAs = replacedName(file, now);
        // The old file moves to its dated name first; if that name is taken, the move fails rather
        // than overwrite an earlier kept file.
        if (const int error = renameKeeping(file, report.keptAs))
            throw ToolError(nothing + QStringLiteral("%1 cannot be moved to %2: %3")
                                          .arg(file, report.keptAs, reason(error)));
        // A journal left by a program stopped while writing belongs to the file replaced: it
        // would undo its change in the backup's pages.
        if (exists(journal)) {
            if (const int error =
                    renameKeeping(journal, report.keptAs + QStringLiteral("-journal"))) {
                // The journal could not follow, so the file returns to its own name and the
                // restore stops with both as they were.
                renameKeeping(report.keptAs, file);
                throw ToolError(
                    nothing +
                    QStringLiteral("%1 cannot be moved away: %2").arg(journal, reason(error)));
            }
        }
    } else if (exists(journal)) {
        // A journal whose database is gone would sit beside the restored file under its name, so
        // the restore stops before placing anything.
        throw ToolError(nothing + QStringLiteral("%1 is left of a database that is gone; move it "
                                                 "away first")
                                      .arg(journal));
    }
    try {
        // place() refuses when a new file took the name after the move; the catch then renames the
        // journal and the file back, the journal first, and rethrows.
        restored.place();
    } catch (const Error&) {
        if (replacing) {
            renameKeeping(report.keptAs + QStringLiteral("-journal"), journal);
            renameKeeping(report.keptAs, file);
        }
        throw;
    }
    return report;
}

} // namespace kavelon::dbtool
