/*
 * Writes a file that appears under its target name only once it is complete. The constructor opens
 * an unnamed O_TMPFILE in the target's folder, or, where the file system cannot, an exclusively
 * created hidden file registered for removal on signals. write() pushes all bytes and fsyncs them.
 * place() hard-links the file to the target, refusing a taken name, and then drops the hidden
 * name. Until place() succeeds, discard() removes whatever was made.
 */
#include "tools/kavelon-db/NewFile.h"

#include "tools/kavelon-db/NewDatabase.h"
#include "tools/kavelon-db/ToolError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace kavelon::dbtool {

namespace {
QString reason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}
} // namespace

NewFile::NewFile(const QString& target, Target existing) : target_(target) {
    // MovedAwayLater skips this check, so a caller can prepare the new file while the old one
    // still holds the name.
    if (existing == RefuseExisting)
        refuseExisting(target_);
    const QFileInfo info(target_);
    if (!info.absoluteDir().exists())
        throw ToolError(QStringLiteral("The folder of %1 does not exist").arg(target_));
    fd_ = ::open(QFile::encodeName(info.absolutePath()).constData(),
                 O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd_ >= 0)
        return;
    const int error = errno;
    // Only these errors mean the folder cannot hold unnamed files and lead to the hidden-file
    // fallback; any other error, such as a refused permission, is reported.
    if (error != EOPNOTSUPP && error != EISDIR && error != EINVAL)
        fail(QStringLiteral("Cannot create %1").arg(target_), error);
    hidden_ = makeTemporaryBeside(target_);
    rememberUnfinished(hidden_);
    fd_ = ::open(QFile::encodeName(hidden_).constData(), O_WRONLY | O_CLOEXEC);
    if (fd_ < 0)
        fail(QStringLiteral("Cannot create %1").arg(target_), errno);
}

NewFile::~NewFile() {
    if (!placed_)
        discard();
}

void NewFile::discard() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    // Closing the descriptor is enough to drop an unnamed file; only a hidden file has a name to
    // unlink.
    if (!hidden_.isEmpty()) {
        ::unlink(QFile::encodeName(hidden_).constData());
        hidden_.clear();
        forgetUnfinished();
    }
}

void NewFile::fail(const QString& what, int error) {
    discard();
    throw ToolError(QStringLiteral("%1: %2").arg(what, reason(error)));
}

void NewFile::write(QByteArrayView bytes) {
    const char* at = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd_, at, std::size_t(left));
        // A partial write advances the pointer and loops again, and a call interrupted before
        // writing anything is retried.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            fail(QStringLiteral("Cannot write %1").arg(target_), errno);
        at += n;
        left -= n;
    }
    // A single fsync after all the bytes, so the data is on disk before place() can give it a
    // name.
    if (::fsync(fd_) != 0)
        fail(QStringLiteral("Cannot write %1").arg(target_), errno);
}

void NewFile::place() {
    const QByteArray to = QFile::encodeName(target_);
    // link() refuses a name that is taken, so a file that appeared meanwhile is not overwritten.
    const QByteArray from = hidden_.isEmpty()
                                ? QByteArray("/proc/self/fd/") + QByteArray::number(fd_)
                                : QFile::encodeName(hidden_);
    // For an unnamed file, /proc/self/fd/N with AT_SYMLINK_FOLLOW reaches the open file itself and
    // gives it its first name; for a hidden file the link is a second name, and the hidden one is
    // unlinked afterwards.
    if (::linkat(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), AT_SYMLINK_FOLLOW) != 0) {
        const int error = errno;
        if (error == EEXIST) {
            discard();
            refuseExisting(target_);
        }
        fail(QStringLiteral("Cannot put %1 in place").arg(target_), error);
    }
    // Set right after the link, so the destructor never discards a file that already has the
    // target's name.
    placed_ = true;
    if (!hidden_.isEmpty()) {
        ::unlink(from.constData());
        hidden_.clear();
        forgetUnfinished();
    }
    ::close(fd_);
    fd_ = -1;
    syncFolderOf(target_);
}

} // namespace kavelon::dbtool
