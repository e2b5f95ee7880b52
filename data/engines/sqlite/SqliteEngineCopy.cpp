// Copies of a database held in memory: a file's pages taken through SQLite's online backup, or a
// new database that a Bulk fills (a server's rows), checked there and handed over as the bytes of
// a file, which the database tool names only once the copy is known to be sound.
#include "data/Errors.h"
#include "data/Schema.h"
#include "data/engines/sqlite/SqliteEngine.h"

#include <QDir>
#include <QFileInfo>
#include <sqlite3.h>

namespace kavelon {

using schema::quotedIdentifier;

SqliteEngine::SqliteEngine(const QString& name, InMemoryTag)
    : path_(QFileInfo(name).absoluteFilePath()) {
    initialize();
    turnstile_ = std::make_unique<WriteTurnstile>(path_);
    sqlite3* db = nullptr;
    // SQLite's memdb keeps the database in one block, which image() lends without a copy.
    const int rc = sqlite3_open_v2("file:kavelon-copy?vfs=memdb", &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI |
                                       SQLITE_OPEN_NOMUTEX,
                                   nullptr);
    db_.reset(db);
    if (rc != SQLITE_OK)
        fail(rc, QStringLiteral("open"));
    sqlite3_extended_result_codes(db, 1);
    opened_ = true;
}

SqliteEngine::RowCounts SqliteEngine::countRows() {
    RowCounts counts;
    for (const TableSchema& table : schema::all()) {
        sqlite3_stmt* st =
            statement(QStringLiteral("SELECT count(*) FROM %1").arg(quotedIdentifier(table.name)));
        const int rc = sqlite3_step(st);
        const std::int64_t n = rc == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0;
        sqlite3_reset(st);
        if (rc != SQLITE_ROW)
            fail(rc, QStringLiteral("count the rows of the table \"%1\"").arg(table.name));
        counts.emplace_back(table.name, n);
    }
    return counts;
}

std::unique_ptr<SqliteEngine> SqliteEngine::copyOf(const QString& path, const QString& copyName,
                                                   RowCounts& counted) {
    // The pages are checked in the copy: the same bytes, read once more there.
    SqliteEngine source(path, false);
    // Pages read through a mapping of the file rather than a read call each.
    source.exec("PRAGMA mmap_size=1073741824", QStringLiteral("be copied"));
    const WriteTurnstile::Turn turn(*source.turnstile_, lockWait(), WriteTurnstile::Reading);
    // The counts and the pages in one read transaction: the backup uses the read that the counts
    // began, so that both see the file in one state.
    source.exec("BEGIN", QStringLiteral("be copied"));
    const auto endRead = [](sqlite3* db) {
        if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    };
    const std::unique_ptr<sqlite3, decltype(endRead)> readEnds(source.db_.get(), endRead);
    sqlite3_stmt* exists = source.statement(
        QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?1"));
    for (const TableSchema& table : schema::all()) {
        const QByteArray name = table.name.toUtf8();
        sqlite3_reset(exists);
        sqlite3_bind_text(exists, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        const int rc = sqlite3_step(exists);
        const bool found = rc == SQLITE_ROW && sqlite3_column_int(exists, 0) > 0;
        sqlite3_reset(exists);
        if (rc != SQLITE_ROW)
            source.fail(rc, QStringLiteral("be copied"));
        if (!found)
            throw DatabaseError(QStringLiteral("The database file \"%1\" has no table \"%2\"")
                                    .arg(QDir::toNativeSeparators(source.path_), table.name));
    }
    counted = source.countRows();

    sqlite3_stmt* pageSize = source.statement(QStringLiteral("PRAGMA page_size"));
    const int rc = sqlite3_step(pageSize);
    const int size = rc == SQLITE_ROW ? sqlite3_column_int(pageSize, 0) : 0;
    sqlite3_reset(pageSize);
    if (rc != SQLITE_ROW)
        source.fail(rc, QStringLiteral("be copied"));

    auto copy = std::make_unique<SqliteEngine>(copyName, InMemory);
    // A database in memory takes the source's pages only when their sizes agree.
    copy->exec(QStringLiteral("PRAGMA page_size=%1").arg(size).toUtf8().constData(),
               QStringLiteral("take the copy"));
    sqlite3_backup* backup = sqlite3_backup_init(copy->db_.get(), "main", source.db_.get(), "main");
    if (!backup)
        copy->fail(sqlite3_errcode(copy->db_.get()), QStringLiteral("take the copy"));
    const int stepped = sqlite3_backup_step(backup, -1);
    const int finished = sqlite3_backup_finish(backup);
    if (stepped != SQLITE_DONE)
        source.fail(stepped, QStringLiteral("be copied"));
    if (finished != SQLITE_OK)
        copy->fail(finished, QStringLiteral("take the copy"));
    return copy;
}

QByteArrayView SqliteEngine::image() {
    sqlite3_int64 size = 0;
    if (const unsigned char* bytes =
            sqlite3_serialize(db_.get(), "main", &size, SQLITE_SERIALIZE_NOCOPY))
        return QByteArrayView(bytes, qsizetype(size));
    unsigned char* bytes = sqlite3_serialize(db_.get(), "main", &size, 0);
    if (!bytes)
        fail(SQLITE_NOMEM, QStringLiteral("be written out"));
    const std::unique_ptr<unsigned char, decltype(&sqlite3_free)> freed(bytes, &sqlite3_free);
    image_ = QByteArray(reinterpret_cast<const char*>(bytes), qsizetype(size));
    return image_;
}

} // namespace kavelon
