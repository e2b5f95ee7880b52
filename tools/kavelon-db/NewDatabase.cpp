/*
 * Builds a new SQLite database file so that nothing half-written ever appears under the target's
 * name. NewDatabase writes into an exclusively created hidden file beside the target, inside the
 * bulk writer's single transaction. commit() closes the engine and hard-links the finished file to
 * the target name, falling back to rename only where links are refused. The hidden file's name
 * sits in fixed buffers, so the handler installed by removeUnfinishedFileOnSignals can unlink it
 * and its journal. Within the process, the failure paths go through discard(), which does the
 * same.
 */
#include "tools/kavelon-db/NewDatabase.h"

#include "tools/kavelon-db/ToolError.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kavelon::dbtool {

namespace {
// Uses lstat, so a dangling symbolic link under the name still counts as taken.
bool exists(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}
} // namespace

// Tries .<name>.<pid>-<n>.part for n from 0 to 99, e.g. .base.mdb.4321-0.part beside base.mdb.
// O_EXCL makes a taken name fail with EEXIST and moves on to the next n, while any other error
// stops at once. The file is closed while still empty, and only its name is returned.
QString makeTemporaryBeside(const QString& target) {
    const QFileInfo info(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = info.dir().filePath(
            QStringLiteral(".%1.%2-%3.part").arg(info.fileName()).arg(::getpid()).arg(attempt));
        const int fd = ::open(QFile::encodeName(name).constData(),
                              O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return name;
        }
        if (errno != EEXIST)
            throw ToolError(QStringLiteral("Cannot create a file in the folder of %1: %2")
                                .arg(target, QString::fromLocal8Bit(std::strerror(errno))));
    }
    // Reached only when all hundred names were taken.
    throw ToolError(QStringLiteral("Cannot create a file in the folder of %1").arg(target));
}

namespace {
// The unfinished file's name where a signal handler can reach it without allocating.
char unfinished[4096];
char unfinishedJournal[4096 + 16];
} // namespace

void rememberUnfinished(const QString& temporary) {
    const QByteArray name = QFile::encodeName(temporary);
    const QByteArray journal = name + "-journal";
    // The journal name is the longer of the two, so checking it against 4096 bytes makes both
    // copies and their terminating nul fit; a longer name is not remembered, and the signal
    // handler then cannot remove that file.
    if (size_t(journal.size()) >= sizeof unfinished)
        return;
    std::memcpy(unfinishedJournal, journal.constData(), size_t(journal.size()) + 1);
    std::memcpy(unfinished, name.constData(), size_t(name.size()) + 1);
}

void forgetUnfinished() {
    // An empty first byte is what tells the handler there is nothing to remove.
    unfinished[0] = unfinishedJournal[0] = '\0';
}

namespace {

// Calls only unlink and _exit, which POSIX allows inside a signal handler, on names already in
// static buffers; the exit status is 128 plus the signal number, e.g. 143 for SIGTERM.
extern "C" void removeUnfinishedAndExit(int signal) {
    if (unfinished[0]) {
        ::unlink(unfinished);
        ::unlink(unfinishedJournal);
    }
    ::_exit(128 + signal);
}

} // namespace

// Opens the folder itself and fsyncs it, so the changed directory entry reaches the disk; a folder
// that cannot be opened is skipped without error.
void syncFolderOf(const QString& path) {
    const int fd = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Covers interrupt, termination and hang-up; the one installed handler serves both NewDatabase and
// NewFile, since they share the single remembered name.
void removeUnfinishedFileOnSignals() {
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        std::signal(signal, removeUnfinishedAndExit);
}

void refuseExisting(const QString& path) {
    if (exists(path))
        throw ToolError(
            QStringLiteral(
                "%1 already exists; it is left unchanged. Choose a new file name or move "
                "the existing file away first")
                .arg(path));
}

// The order matters: the target is refused before any file is made, and the hidden file is
// remembered before the engine opens it, so an interrupt during creation still removes it.
NewDatabase::NewDatabase(const QString& targetPath) : target_(targetPath) {
    refuseExisting(target_);
    if (!QFileInfo(target_).absoluteDir().exists())
        throw ToolError(QStringLiteral("The folder of %1 does not exist").arg(target_));
    temporary_ = makeTemporaryBeside(target_);
    rememberUnfinished(temporary_);
    try {
        engine_ = std::make_unique<SqliteEngine>(temporary_, SqliteEngine::NewFile);
    } catch (const Error& e) {
        fail(QStringLiteral("Cannot open the new database"), e);
    }
    try {
        // The bulk writer holds the one transaction that every table creation and later insert
        // joins; tables_ keeps each created table under its schema name for insert().
        bulk_ = std::make_unique<SqliteEngine::Bulk>(*engine_);
        for (const TableSchema& table : schema::all())
            tables_.emplace(table.name, bulk_->createTable(table));
    } catch (const Error& e) {
        fail(QStringLiteral("Cannot write the new database"), e);
    }
}

// Catches what never passes through fail(), such as the std::out_of_range from tables_.at() for a
// table the constructor did not create.
NewDatabase::~NewDatabase() {
    if (!committed_)
        discard();
}

void NewDatabase::fail(const QString& what, const Error& error) {
    // An EngineFailure carries the engine's own detail, which is preferred over the general
    // message.
    const auto* failure = dynamic_cast<const EngineFailure*>(&error);
    const QString detail = failure ? failure->detail() : error.message();
    discard();
    throw ToolError(QStringLiteral("%1 %2: %3").arg(what, target_, detail));
}

void NewDatabase::discard() {
    bulk_.reset(); // an open transaction is rolled back
    // The engine goes after the bulk writer that uses it, and both are closed before the files are
    // unlinked.
    engine_.reset();
    if (!temporary_.isEmpty()) {
        ::unlink(QFile::encodeName(temporary_).constData());
        ::unlink(QFile::encodeName(temporary_ + QStringLiteral("-journal")).constData());
        temporary_.clear();
        forgetUnfinished();
    }
}

// The value count is checked before the engine sees the row, so a short row is refused with both
// counts in the message rather than an engine error.
void NewDatabase::insert(const TableSchema& table, const std::vector<Value>& row) {
    if (row.size() != table.columns.size())
        throw ToolError(QStringLiteral("A row of \"%1\" has %2 values instead of %3")
                            .arg(table.name)
                            .arg(row.size())
                            .arg(table.columns.size()));
    try {
        bulk_->insert(tables_.at(table.name), row);
    } catch (const Error& e) {
        fail(QStringLiteral("Cannot write a row of \"%1\" into").arg(table.name), e);
    }
}

void NewDatabase::commit() {
    try {
        bulk_->commit();
    } catch (const Error& e) {
        fail(QStringLiteral("Cannot write the new database"), e);
    }
    // Both are closed here, so the engine no longer holds the file when it takes its final name.
    bulk_.reset();
    engine_.reset(); // closed before it is put in place
    const QByteArray from = QFile::encodeName(temporary_);
    const QByteArray to = QFile::encodeName(target_);
    // link() refuses an existing name, so a file that appeared meanwhile is not overwritten.
    if (::link(from.constData(), to.constData()) != 0) {
        const int error = errno;
        // The target appeared after the constructor's check: the hidden file is dropped and
        // refuseExisting throws the plain already-exists message.
        if (error == EEXIST) {
            discard();
            refuseExisting(target_);
        }
        // Only file systems that refuse hard links fall back to rename, and only while the target
        // is still absent, because rename would replace it; every other failure discards and
        // reports the link's errno.
        const bool noLinks = error == EPERM || error == ENOTSUP || error == EOPNOTSUPP;
        if (!noLinks || exists(target_) || ::rename(from.constData(), to.constData()) != 0) {
            discard();
            throw ToolError(QStringLiteral("Cannot put the new database in place as %1: %2")
                                .arg(target_, QString::fromLocal8Bit(std::strerror(error))));
        }
    } else {
        ::unlink(from.constData());
    }
    // After a successful link the else branch has already unlinked the hidden name, leaving the
    // data under the target alone; after a rename no hidden name remains, so only the bookkeeping
    // is cleared here.
    temporary_.clear();
    forgetUnfinished();
    committed_ = true;
    // Makes the new name durable; its failures are ignored, since the file is already in place and
    // committed_ already set.
    syncFolderOf(target_);
}

} // namespace kavelon::dbtool
