/*
 * Opens one SQLite file for a single thread, refusing missing, non-regular, empty or foreign files
 * before connecting, then checking that the file is as long as its header promises and, by
 * default, that its pages read. Prepared statements are cached by SQL text and reset on each
 * reuse; describe and the reads hold a Reading turn of the WriteTurnstile. readCell maps stored
 * values onto the row store's kinds and keeps the file's own value beside any cell it cannot hold
 * exactly, for bindRead to bind back. fail turns result codes into exceptions, and corruption met
 * after opening blocks every later write.
 */
#include "data/engines/sqlite/SqliteEngine.h"
#include "data/Schema.h"
#include "data/engines/sqlite/SqliteTypes.h"

#include "data/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <sqlite3.h>
#include <sys/stat.h>

#include <cmath>
#include <limits>

namespace kavelon {

namespace {

// Reads a cell's text as sqlite3_column_text returns it, as unsigned char.
QString fromUtf8(const unsigned char* text) {
    return QString::fromUtf8(reinterpret_cast<const char*>(text));
}

// Shows a path with the platform's separators in messages.
QString fileOnly(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// What is wrong with a file that SQLite would open without complaint: empty, garbage, a legacy
// Jet/Access file. Empty when the header looks like one of ours.
QString checkHeader(const QString& path) {
    // Reads at most the first 100 bytes, the size of SQLite's file header. A file that cannot be
    // opened gets its own message.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("The database file \"%1\" cannot be read: %2")
            .arg(fileOnly(path), file.errorString());
    const QByteArray head = file.read(100);
    const QByteArray jet = QByteArrayLiteral("\x00\x01\x00\x00Standard Jet DB");
    const QByteArray ace = QByteArrayLiteral("\x00\x01\x00\x00Standard ACE DB");
    // A file that starts with either legacy database header gets steps to convert it instead of a
    // general refusal.
    if (head.startsWith(jet) || head.startsWith(ace)) {
        const QString name = QFileInfo(path).fileName();
        // Example: for shop.mdb the new name is shop-old.mdb, and the command is kavelon-db import
        // shop-old.mdb shop.mdb.
        const QString old =
            QFileInfo(path).completeBaseName() + QStringLiteral("-old.") + QFileInfo(path).suffix();
        return QStringLiteral(
                   "The file \"%1\" is a database of the old Microsoft Access (Jet) format, "
                   "which this program does not read. Convert it once:\n"
                   "1. Rename the file to %2\n"
                   "2. Run: kavelon-db import %2 %3\n"
                   "3. Start the program again")
            .arg(fileOnly(path), old, name);
    }
    // An empty file reads 0 bytes and lands here. So does any file shorter than a full header, or
    // one without SQLite's format string.
    if (head.size() < 100 || !head.startsWith(QByteArrayLiteral("SQLite format 3\x00")))
        return QStringLiteral("The file \"%1\" is not a database of this program (it is empty, "
                              "damaged or of another kind)")
            .arg(fileOnly(path));
    return {};
}

// The problem is optional: beforeWriting passes none, while the checks pass the first problem
// found.
QString damagedMessage(const QString& path, const QString& problem) {
    QString text =
        QStringLiteral("The database file \"") + fileOnly(path) + QStringLiteral("\" is damaged");
    if (!problem.isEmpty())
        text += QStringLiteral(" (") + engineMessage(problem) + QLatin1Char(')');
    return text +
           QStringLiteral(", and nothing more is written into it. Keep a copy of the file "
                          "as it is, then put the last backup in its place; "
                          "\"kavelon-db check ") +
           fileOnly(path) + QStringLiteral("\" lists what is wrong");
}

// Steps through the rows of an integrity check, collecting each problem it names; returns the
// code that ended the steps.
int stepThroughCheck(sqlite3_stmt* st, QStringList& problems) {
    // One result row may hold several problems on separate lines. Lines reading ok and lines
    // starting with *** are left out, and the rest are trimmed. Returns SQLITE_DONE when every row
    // was read, otherwise the code that stopped the steps.
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const QStringList lines =
            fromUtf8(sqlite3_column_text(st, 0)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString& line : lines)
            if (line != QLatin1String("ok") && !line.startsWith(QLatin1String("***")))
                problems << line.trimmed();
    }
    return rc;
}

} // namespace

using schema::quotedIdentifier;

// Accepts the run-time library only when it is at least the version compiled against; equal
// versions pass.
bool SqliteEngine::libraryUsable(int runtimeVersion, int builtVersion) {
    return runtimeVersion >= builtVersion;
}

void SqliteEngine::initialize() {
    // Called by every constructor and by integrityProblems. Calls after the first successful one
    // do nothing.
    const int rc = sqlite3_initialize();
    if (rc != SQLITE_OK)
        throw EngineUnavailableError(
            QStringLiteral("The database engine (SQLite) cannot be started: %1")
                .arg(QString::fromUtf8(sqlite3_errstr(rc))));
    // Checked after initializing, so the version in the message is that of the library actually
    // loaded.
    if (!libraryUsable(sqlite3_libversion_number(), SQLITE_VERSION_NUMBER))
        throw EngineUnavailableError(
            QStringLiteral("The database engine (SQLite) found on this computer is version %1, "
                           "older than version %2 "
                           "that this program needs; install a newer SQLite library")
                .arg(QString::fromUtf8(sqlite3_libversion()), QStringLiteral(SQLITE_VERSION)));
}

QString SqliteEngine::notAFile(const QString& path) {
    // Opening a pipe or a device would wait for a writer or read without end.
    struct stat st {};
    // A stat failure reports no problem and leaves the error to the open that follows. Only
    // directories and other non-regular files are refused.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || S_ISREG(st.st_mode))
        return {};
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("\"%1\" is a folder, not a database file").arg(fileOnly(path));
    return QStringLiteral("\"%1\" is not a file (it is a device, a pipe or a socket), not a "
                          "database file")
        .arg(fileOnly(path));
}

void SqliteEngine::DatabaseCloser::operator()(sqlite3* db) const {
    // close_v2 defers closing while statements are still unfinalized, instead of failing.
    sqlite3_close_v2(db);
}
void SqliteEngine::StatementFinalizer::operator()(sqlite3_stmt* st) const {
    sqlite3_finalize(st);
}

// Opening an existing file checks its pages by default.
SqliteEngine::SqliteEngine(const QString& path) : SqliteEngine(path, true) {}

SqliteEngine::SqliteEngine(const QString& path, bool checkPages)
    : path_(QFileInfo(path).absoluteFilePath()) {
    initialize();
    // The cheap checks run before any connection exists: existence, then the kind of file, then
    // the header, each throwing a readable message.
    const QFileInfo info(path_);
    if (!info.exists())
        throw DatabaseError(
            QStringLiteral("The database file \"%1\" was not found").arg(fileOnly(path_)));
    if (const QString problem = notAFile(path_); !problem.isEmpty())
        throw DatabaseError(problem);
    if (const QString problem = checkHeader(path_); !problem.isEmpty())
        throw DatabaseError(problem);

    turnstile_ = std::make_unique<WriteTurnstile>(path_);
    const WriteTurnstile::Turn turn(*turnstile_, lockWait(), WriteTurnstile::Reading);
    connect(SQLITE_OPEN_READWRITE);
    // A real read: hot journals are rolled back here, and a damaged first page shows.
    exec("PRAGMA journal_mode=DELETE", QStringLiteral("open"));
    // Every commit is synced fully to disk.
    exec("PRAGMA synchronous=FULL", QStringLiteral("open"));
    exec("SELECT count(*) FROM sqlite_master", QStringLiteral("open"));
    // A file cut short: fewer pages than its header promises.
    sqlite3_stmt* st = statement(QStringLiteral("PRAGMA page_count"));
    qint64 pages = 0;
    if (sqlite3_step(st) == SQLITE_ROW)
        pages = sqlite3_column_int64(st, 0);
    sqlite3_reset(st);
    st = statement(QStringLiteral("PRAGMA page_size"));
    qint64 pageSize = 0;
    if (sqlite3_step(st) == SQLITE_ROW)
        pageSize = sqlite3_column_int64(st, 0);
    sqlite3_reset(st);
    // Example: a header promising 10 pages of 4096 bytes needs 40960 bytes. A file of 20000 bytes
    // fails with SQLITE_CORRUPT, which is reported as not a database of this program, because
    // opened_ is still false.
    if (QFileInfo(path_).size() < pages * pageSize)
        fail(SQLITE_CORRUPT, QStringLiteral("open"));
    if (checkPages)
        checkIntegrity();
    // Set last. Until now a corruption code means the file is not a usable database; afterwards it
    // means a damaged open file, as fail shows.
    opened_ = true;
}

SqliteEngine::SqliteEngine(const QString& emptyFile, NewFileTag)
    : path_(QFileInfo(emptyFile).absoluteFilePath()) {
    initialize();
    const QFileInfo info(path_);
    if (!info.exists())
        throw DatabaseError(
            QStringLiteral("The database file \"%1\" was not found").arg(fileOnly(path_)));
    if (!info.isFile() || info.size() != 0)
        throw DatabaseError(QStringLiteral("\"%1\" is not an empty file: a new database is made "
                                           "only in an empty file")
                                .arg(fileOnly(path_)));
    turnstile_ = std::make_unique<WriteTurnstile>(path_);
    connect(SQLITE_OPEN_READWRITE);
    exec("PRAGMA synchronous=FULL", QStringLiteral("open"));
    opened_ = true;
}

void SqliteEngine::connect(int flags) {
    sqlite3* db = nullptr;
    const QByteArray file = path_.toUtf8();
    // Never SQLITE_OPEN_CREATE: a file that vanished since the check must not come back empty.
    // One thread uses a connection: no mutex around every call that reads a cell.
    const int rc = sqlite3_open_v2(file.constData(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    // The handle is owned before rc is checked, so one handed back by a failed open is still
    // closed and fail can read its error message.
    db_.reset(db);
    if (rc != SQLITE_OK)
        fail(rc, QStringLiteral("open"));
    // Extended result codes let fail tell SQLITE_READONLY_DBMOVED from a plain read-only file,
    // which is why fail masks codes to their low byte.
    sqlite3_extended_result_codes(db, 1);
    // A locked file is retried for lockWait milliseconds before SQLITE_BUSY comes back.
    sqlite3_busy_timeout(db, lockWait());
}

// SQLite reads around damaged pages without complaint until a statement lands on one: a file
// that opens may still show half its rows and take writes that make matters worse. The quick
// check reads every page once (the indexes' contents are left out), which the start-up can pay.
void SqliteEngine::checkIntegrity() {
    // At most 20 problems are listed.
    sqlite3_stmt* st = statement(QStringLiteral("PRAGMA quick_check(20)"));
    QStringList problems;
    const int rc = stepThroughCheck(st, problems);
    sqlite3_reset(st);
    // Stepping that ended in corruption or not-a-database counts as damage. Any other failure goes
    // to fail, which throws.
    if (rc != SQLITE_DONE && (rc & 0xff) != SQLITE_CORRUPT && (rc & 0xff) != SQLITE_NOTADB)
        fail(rc, QStringLiteral("open"));
    // A check that failed without naming a problem still counts as damage, described by the
    // connection's message.
    if (rc != SQLITE_DONE && problems.isEmpty())
        problems << QString::fromUtf8(sqlite3_errmsg(db_.get()));
    if (problems.isEmpty())
        return;
    damaged_ = true;
    throw DatabaseError(engineMessage(damagedMessage(path_, problems.front())));
}

// Runs the full integrity check on its own read-only connection, listing up to limit problems; an
// empty list means none were found. A busy file throws DatabaseBusyError. Any other failure,
// including a failed prepare, is listed as the connection's message. Their owners release the
// connection and the statement on every path.
QStringList SqliteEngine::integrityProblems(const QString& path, int limit) {
    initialize();
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    const std::unique_ptr<sqlite3, DatabaseCloser> db(raw);
    if (rc != SQLITE_OK)
        throw EngineFailure(
            QStringLiteral("The database file \"%1\" cannot be opened").arg(fileOnly(path)),
            QString::fromUtf8(sqlite3_errstr(rc)));
    sqlite3_busy_timeout(raw, lockWait());
    QStringList problems;
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = QStringLiteral("PRAGMA integrity_check(%1)").arg(limit).toUtf8();
    int step = sqlite3_prepare_v2(raw, sql.constData(), int(sql.size()), &st, nullptr);
    const std::unique_ptr<sqlite3_stmt, StatementFinalizer> finalize(st);
    if (step == SQLITE_OK)
        step = stepThroughCheck(st, problems);
    if (step != SQLITE_DONE) {
        if ((step & 0xff) == SQLITE_BUSY)
            throw DatabaseBusyError(
                engineMessage(QStringLiteral("The database file \"%1\" is busy: another program "
                                             "has been writing it for too long; try again")
                                  .arg(fileOnly(path))));
        problems << QString::fromUtf8(sqlite3_errmsg(raw));
    }
    return problems;
}

// Runs the quick check on the open connection. A check that stops before its end adds the
// connection's message, so the caller sees the failure as a problem.
QStringList SqliteEngine::quickCheckProblems(int limit) {
    sqlite3_stmt* st = statement(QStringLiteral("PRAGMA quick_check(%1)").arg(limit));
    QStringList problems;
    const int rc = stepThroughCheck(st, problems);
    sqlite3_reset(st);
    if (rc != SQLITE_DONE)
        problems << QString::fromUtf8(sqlite3_errmsg(db_.get()));
    return problems;
}

// Called before each write. A damaged file, or a bulk transaction under way, refuses the write.
void SqliteEngine::beforeWriting() {
    if (damaged_)
        throw DatabaseError(engineMessage(damagedMessage(path_, QString())));
    if (bulk_)
        throw DatabaseError(QStringLiteral("The database file \"%1\" is being written in one "
                                           "transaction; nothing else is written meanwhile")
                                .arg(fileOnly(path_)));
    // Every write is its own transaction, in the file when the statement returns; a read
    // transaction left open by a failure must not swallow it.
    if (!sqlite3_get_autocommit(db_.get()))
        sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
}

// Clearing the cache here finalizes every prepared statement before db_ closes, whatever order the
// members are declared in.
SqliteEngine::~SqliteEngine() {
    statements_.clear(); // statements before the database they belong to
}

void SqliteEngine::exec(const char* sql, const QString& doing) {
    char* error = nullptr;
    // The error text that sqlite3_exec hands back is freed unused; fail reads the connection's
    // message instead.
    const int rc = sqlite3_exec(db_.get(), sql, nullptr, nullptr, &error);
    sqlite3_free(error);
    if (rc != SQLITE_OK)
        fail(rc, doing);
}

// Always throws. The message is chosen by the primary result code, with SQLite's own text as
// detail: the connection's message when a connection exists, otherwise the generic text for the
// code. Busy and locked files throw DatabaseBusyError; every other case throws EngineFailure.
void SqliteEngine::fail(int code, const QString& doing) const {
    const QString file = fileOnly(path_);
    const QString detail = db_ ? QString::fromUtf8(sqlite3_errmsg(db_.get()))
                               : QString::fromUtf8(sqlite3_errstr(code));
    QString message;
    // The low byte is the primary code. SQLITE_READONLY_DBMOVED falls under SQLITE_READONLY here
    // and is then told apart by the full code.
    switch (code & 0xff) {
    case SQLITE_CORRUPT:
        // damaged_ is set even from this const method, and from then on beforeWriting refuses
        // every write.
        if (opened_) {
            // Found while reading or writing an open file: say so, and write nothing more.
            damaged_ = true;
            throw EngineFailure(engineMessage(damagedMessage(path_, detail)), detail);
        }
        // Before opened_ is set, corruption means the file is not a usable database at all.
        [[fallthrough]];
    case SQLITE_NOTADB:
        message = QStringLiteral("The file \"%1\" is not a database of this program (it is empty, "
                                 "damaged or of another kind)")
                      .arg(file);
        break;
    case SQLITE_CANTOPEN:
        message = QStringLiteral("The database file \"%1\" cannot be opened").arg(file);
        break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        throw DatabaseBusyError(
            engineMessage(QStringLiteral("The database file \"%1\" is busy: another program has "
                                         "been writing it for too long; try again")
                              .arg(file)));
    case SQLITE_READONLY:
        if (code == SQLITE_READONLY_DBMOVED) {
            message = QStringLiteral("The database file \"%1\" was replaced or removed while the "
                                     "program had it open: the change was not written. Start the "
                                     "program again")
                          .arg(file);
            break;
        }
        message =
            QStringLiteral("The database file \"%1\" is read-only: the change cannot be written")
                .arg(file);
        break;
    case SQLITE_FULL:
        message =
            QStringLiteral(
                "The disk holding the database file \"%1\" is full: the change was not written")
                .arg(file);
        break;
    case SQLITE_IOERR:
        message = QStringLiteral("The database file \"%1\" cannot be read or written (%2)")
                      .arg(file, detail);
        break;
    case SQLITE_CONSTRAINT:
        message = QStringLiteral("The row cannot be stored: %1").arg(detail);
        break;
    default:
        message =
            QStringLiteral("The database file \"%1\" failed to %2: %3").arg(file, doing, detail);
        break;
    }
    throw EngineFailure(engineMessage(message), detail);
}

// Prepared statements are cached by their SQL text for the connection's life. A cached statement
// is reset and its bindings cleared before it is handed out again, so callers always start from a
// fresh one. The cache owns the handle: callers reset it after stepping but never finalize it, and
// callers using the same text share one handle.
sqlite3_stmt* SqliteEngine::statement(const QString& sql) {
    const std::string key = sql.toStdString();
    if (auto it = statements_.find(key); it != statements_.end()) {
        sqlite3_reset(it->second.get());
        sqlite3_clear_bindings(it->second.get());
        return it->second.get();
    }
    sqlite3_stmt* st = nullptr;
    // SQLITE_PREPARE_PERSISTENT tells SQLite that the statement is kept and reused.
    const int rc = sqlite3_prepare_v3(db_.get(), key.c_str(), int(key.size()),
                                      SQLITE_PREPARE_PERSISTENT, &st, nullptr);
    if (rc != SQLITE_OK) {
        // Finalizing a null handle does nothing, and fail then throws.
        sqlite3_finalize(st);
        fail(rc, QStringLiteral("prepare a statement"));
    }
    return statements_.emplace(key, StatementHandle(st)).first->second.get();
}

// Describes a table or view from the schema: whether it exists and is a view, its columns from
// table_info, its counter column, whether defaults or triggers add to written rows, and whether it
// can be changed.
EngineTable SqliteEngine::describe(const QString& tableName) {
    const WriteTurnstile::Turn turn(*turnstile_, lockWait(), WriteTurnstile::Reading);
    EngineTable table;
    table.name = tableName;
    sqlite3_stmt* exists = statement(QStringLiteral(
        "SELECT type = 'view' FROM sqlite_master WHERE type IN ('table','view') AND name = ?1"));
    const QByteArray name = tableName.toUtf8();
    sqlite3_bind_text(exists, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    int rc = sqlite3_step(exists);
    const bool view = rc == SQLITE_ROW && sqlite3_column_int(exists, 0) != 0;
    sqlite3_reset(exists);
    // No row means there is no table or view of that name.
    if (rc == SQLITE_DONE)
        throw DatabaseError(QStringLiteral("The database file \"%1\" has no table \"%2\"")
                                .arg(fileOnly(path_), tableName));
    if (rc != SQLITE_ROW)
        fail(rc, QStringLiteral("describe the table \"%1\"").arg(tableName));

    // table_info gives the name in field 1, the declared type in 2, the default in 4 and the
    // primary-key position in 5, which is 0 for a column outside the key.
    sqlite3_stmt* info =
        statement(QStringLiteral("PRAGMA table_info(%1)").arg(quotedIdentifier(tableName)));
    struct Raw {
        QString name, type;
        int pk;
        bool hasDefault;
    };
    std::vector<Raw> raw;
    int primaryKeys = 0;
    while ((rc = sqlite3_step(info)) == SQLITE_ROW) {
        raw.push_back({fromUtf8(sqlite3_column_text(info, 1)),
                       fromUtf8(sqlite3_column_text(info, 2)), sqlite3_column_int(info, 5),
                       sqlite3_column_type(info, 4) != SQLITE_NULL});
        if (raw.back().pk > 0)
            ++primaryKeys;
    }
    sqlite3_reset(info);
    if (rc != SQLITE_DONE)
        fail(rc, QStringLiteral("describe the table \"%1\"").arg(tableName));
    for (const Raw& r : raw) {
        // INTEGER PRIMARY KEY is the row's identity: the engine numbers new rows itself.
        const bool alias = primaryKeys == 1 && r.pk == 1 &&
                           r.type.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0;
        // Example: id INTEGER PRIMARY KEY alone is the counter. id INT PRIMARY KEY, or a key of
        // two columns, gives no counter column, because the type must be exactly INTEGER and the
        // key must have one column.
        table.columns.push_back(sqlite::columnFromDeclaredType(r.name, r.type, alias));
        // Any column with a declared default sets addsToWrittenRows, and so does any trigger on
        // the table, checked below.
        table.addsToWrittenRows = table.addsToWrittenRows || r.hasDefault;
        if (alias)
            table.counterColumn = int(table.columns.size()) - 1;
    }
    sqlite3_stmt* triggers = statement(QStringLiteral(
        "SELECT count(*) FROM sqlite_master WHERE type = 'trigger' AND tbl_name = ?1"));
    sqlite3_bind_text(triggers, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    // A failed count leaves addsToWrittenRows as the columns set it.
    rc = sqlite3_step(triggers);
    if (rc == SQLITE_ROW && sqlite3_column_int(triggers, 0) > 0)
        table.addsToWrittenRows = true;
    sqlite3_reset(triggers);
    // A view's rows, like those of a file opened read-only, cannot be changed.
    table.updatable = !view && sqlite3_db_readonly(db_.get(), "main") == 0;
    if (!table.updatable)
        for (EngineColumn& c : table.columns)
            c.updatable = false;
    return table;
}

// Fills one cell from st's current row at index, leaving a NULL unwritten. When the row store's
// kind cannot hold a cell exactly, the file's own value is also kept with its storage class, so
// that bindRead can send it back unchanged.
void SqliteEngine::readCell(sqlite3_stmt* st, int index, RowStore& rows, int row, int column,
                            TextInterner* interner) const {
    const int type = sqlite3_column_type(st, index);
    if (type == SQLITE_NULL)
        return; // appended rows start empty
    const FieldKind kind = rows.kind(column);
    // Whether the cell's value is what the file holds exactly; where not, the file's value is
    // kept beside it.
    bool exact = true;
    switch (kind) {
    case FieldKind::AutoInc:
    case FieldKind::Integer:
    case FieldKind::SmallInt:
    case FieldKind::Boolean: {
        // Examples: INTEGER 7 sets 7 exactly. FLOAT 3.0 sets 3 but keeps the real 3.0. FLOAT 2.5
        // and INTEGER 5000000000 leave the cell empty and keep the file's value. A Boolean stored
        // as 2 shows 1 and keeps 2.
        if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
            const double d = sqlite3_column_double(st, index);
            const sqlite3_int64 v =
                type == SQLITE_INTEGER ? sqlite3_column_int64(st, index) : sqlite3_int64(d);
            exact = type == SQLITE_INTEGER && (kind != FieldKind::Boolean || v == 0 || v == 1);
            // A value beyond 32 bits, or not a whole number, is left empty rather than shown
            // wrong.
            if (v >= std::numeric_limits<std::int32_t>::min() &&
                v <= std::numeric_limits<std::int32_t>::max() &&
                (type == SQLITE_INTEGER || double(v) == d))
                rows.setInteger(row, column, std::int32_t(kind == FieldKind::Boolean ? v != 0 : v));
            else
                exact = false;
        } else if (type == SQLITE_TEXT && kind == FieldKind::Boolean) {
            // Text reading true or false, in any case, sets the Boolean. Other text leaves the
            // cell empty, and the text is kept either way.
            exact = false;
            const QString t = fromUtf8(sqlite3_column_text(st, index));
            if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
                rows.setInteger(row, column, 1);
            else if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
                rows.setInteger(row, column, 0);
        } else if (type == SQLITE_TEXT) {
            exact = false;
            bool ok = false;
            // Text such as " 42 " becomes 42 after trimming; text that is not a number leaves the
            // cell empty. The text is always kept.
            const int v = fromUtf8(sqlite3_column_text(st, index)).trimmed().toInt(&ok);
            if (ok)
                rows.setInteger(row, column, v);
        } else {
            // A blob in a number column is kept and never shown.
            exact = false;
        }
        break;
    }
    case FieldKind::DateTime: {
        if (type == SQLITE_TEXT) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, index));
            const int bytes = sqlite3_column_bytes(st, index);
            DateTime d;
            // A date read is compared by its instant (the file's text read as a date).
            exact = DateTime::fromIsoUtf8(text, bytes, d);
            if (exact)
                rows.setDays(row, column, d.days);
        } else if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
            // A numeric date is taken as it is and counts as exact. A blob date is kept and not
            // shown.
            rows.setDays(row, column, sqlite3_column_double(st, index)); // days since the zero date
        } else {
            exact = false;
        }
        break;
    }
    case FieldKind::Blob:
        return; // not shown, never written back, never compared
    default: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, index));
        const int bytes = sqlite3_column_bytes(st, index);
        // Any storage class is shown as its text, but only TEXT counts as exact. Example: an
        // INTEGER 7 in a text column shows 7 and keeps the integer 7.
        exact = type == SQLITE_TEXT;
        rows.setText(row, column,
                     interner ? interner->get(text, bytes) : QString::fromUtf8(text, bytes));
        break;
    }
    }
    if (exact)
        return;
    // Kept by the type that sqlite3_column_type reports, so that the value bound later matches the
    // file's.
    StoredValue stored;
    switch (sqlite3_column_type(st, index)) {
    case SQLITE_INTEGER:
        stored.type = StoredValue::Type::Integer;
        stored.integer = sqlite3_column_int64(st, index);
        break;
    case SQLITE_FLOAT:
        stored.type = StoredValue::Type::Real;
        stored.real = sqlite3_column_double(st, index);
        break;
    case SQLITE_BLOB:
        stored.type = StoredValue::Type::Blob;
        stored.bytes = QByteArray(static_cast<const char*>(sqlite3_column_blob(st, index)),
                                  sqlite3_column_bytes(st, index));
        break;
    default:
        stored.type = StoredValue::Type::Text;
        stored.bytes = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, index)),
                                  sqlite3_column_bytes(st, index));
        break;
    }
    rows.setStored(row, column, std::move(stored));
}

void SqliteEngine::readRows(const EngineTable& table, RowStore& rows) {
    const QString columns = columnList(table);
    // One read transaction for the count and the rows: the lock is waited for once, and no
    // writer comes in between.
    const WriteTurnstile::Turn turn(*turnstile_, lockWait(), WriteTurnstile::Reading);
    exec("BEGIN", QStringLiteral("read the table \"%1\"").arg(table.name));
    // Ends the read transaction when readEnds goes out of scope, whether the function returns or
    // throws. A COMMIT that fails is followed by a ROLLBACK.
    const auto endRead = [](sqlite3* db) {
        if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    };
    // Declared before resetAtEnd, so it is destroyed after it: the SELECT is reset before the
    // transaction ends.
    const std::unique_ptr<sqlite3, decltype(endRead)> readEnds(db_.get(), endRead);
    sqlite3_stmt* count =
        statement(QStringLiteral("SELECT count(*) FROM %1").arg(quotedIdentifier(table.name)));
    int rc = sqlite3_step(count);
    // The count only reserves room. A failed count throws after the statement is reset, and the
    // transaction still ends.
    if (rc == SQLITE_ROW)
        rows.reserve(rows.rowCount() + sqlite3_column_int(count, 0));
    sqlite3_reset(count);
    if (rc != SQLITE_ROW)
        fail(rc, QStringLiteral("read the table \"%1\"").arg(table.name));
    // rowid comes first and is appended as the row's id; table column c is read from index c + 1.
    sqlite3_stmt* st = statement(QStringLiteral("SELECT rowid%1%2 FROM %3")
                                     .arg(columns.isEmpty() ? QString() : QStringLiteral(","),
                                          columns, quotedIdentifier(table.name)));
    // Reset however the loop ends, so that no read lock outlives it.
    const std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_reset)> resetAtEnd(st, &sqlite3_reset);
    // One interner per column, for this read only.
    std::vector<TextInterner> interners(table.columns.size());
    const int n = int(table.columns.size());
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const int row = rows.append(sqlite3_column_int64(st, 0));
        for (int c = 0; c < n; ++c)
            readCell(st, c + 1, rows, row, c, &interners[std::size_t(c)]);
    }
    if (rc != SQLITE_DONE)
        fail(rc, QStringLiteral("read the table \"%1\"").arg(table.name));
}

// Reads one row by rowid into an existing row of the store, outside any explicit transaction. Each
// cell is set null first, since readCell leaves a NULL unwritten and the old value would stay.
// Returns false, leaving the row untouched, when no row has that rowid. Other codes throw after
// the statement is reset.
bool SqliteEngine::readRow(const EngineTable& table, std::int64_t rowid, RowStore& rows, int row) {
    const WriteTurnstile::Turn turn(*turnstile_, lockWait(), WriteTurnstile::Reading);
    sqlite3_stmt* st = statement(QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?")
                                     .arg(columnList(table), quotedIdentifier(table.name)));
    sqlite3_bind_int64(st, 1, rowid);
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        for (int c = 0; c < int(table.columns.size()); ++c) {
            rows.setNull(row, c);
            readCell(st, c, rows, row, c, nullptr);
        }
    }
    sqlite3_reset(st);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        fail(rc, QStringLiteral("read the table \"%1\"").arg(table.name));
    return rc == SQLITE_ROW;
}

void SqliteEngine::bindRead(sqlite3_stmt* st, int index, const ColumnValue& read,
                            FieldKind kind) const {
    // A value read exactly is bound from its shown value. A value readCell kept is bound as
    // stored, so it matches the file. Example: a Boolean stored as 2 is bound as the integer 2,
    // not as 1.
    if (!read.stored) {
        bind(st, index, read.value, kind);
        return;
    }
    const StoredValue& v = *read.stored;
    switch (v.type) {
    case StoredValue::Type::Integer:
        sqlite3_bind_int64(st, index, v.integer);
        break;
    case StoredValue::Type::Real:
        sqlite3_bind_double(st, index, v.real);
        break;
    case StoredValue::Type::Text:
        sqlite3_bind_text(st, index, v.bytes.constData(), int(v.bytes.size()), SQLITE_TRANSIENT);
        break;
    case StoredValue::Type::Blob:
        sqlite3_bind_blob(st, index, v.bytes.constData(), int(v.bytes.size()), SQLITE_TRANSIENT);
        break;
    }
}

void SqliteEngine::bind(sqlite3_stmt* st, int index, const Value& v, FieldKind kind) const {
    switch (v.type()) {
    case Value::Type::Null:
        sqlite3_bind_null(st, index);
        break;
    case Value::Type::Integer:
        // bind_int takes 32 bits, the range the row store holds for integers.
        sqlite3_bind_int(st, index, v.toInteger());
        break;
    case Value::Type::Boolean:
        sqlite3_bind_int(st, index, v.toBoolean() ? 1 : 0);
        break;
    case Value::Type::DateTime: {
        // Dates are written as ISO text, which readCell reads back with fromIsoUtf8.
        const QByteArray text = v.toDateTime().toIsoText().toUtf8();
        sqlite3_bind_text(st, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        break;
    }
    case Value::Type::Text: {
        const QString& t = v.toText();
        // A null QString has no data pointer, and a null pointer would bind SQL NULL. The static
        // empty string makes a null text bind as an empty string instead.
        static const char16_t empty[] = u"";
        const void* data =
            t.isNull() ? static_cast<const void*>(empty) : static_cast<const void*>(t.utf16());
        // The length is in bytes, two for each UTF-16 unit.
        sqlite3_bind_text16(st, index, data, int(t.size() * 2), SQLITE_TRANSIENT);
        break;
    }
    }
    (void)kind;
}

} // namespace kavelon
