/*
 * Gives each test a throwaway database in its own temporary folder, optionally with every schema
 * table created through exec. When KAVELON_TEST_ENGINE is "postgresql", it also gets a database on
 * the shared test server and writes a link file where the SQLite file was. From then on, exec and
 * query go to the server or to the file, depending on whether a server URI was stored. enter makes
 * the folder current and remembers the earlier folder once, and the destructor restores it.
 */
#include "common/TempDatabase.h"

#include "common/PgServer.h"
#include "common/SqliteReader.h"
#include "data/Schema.h"
#include "data/engines/postgres/LinkFile.h"
#include "data/engines/postgres/PostgresEngine.h"
#include "data/engines/sqlite/SqliteEngine.h"
#include "data/engines/sqlite/SqliteTypes.h"

#include <QDir>
#include <QFile>
#include <sqlite3.h>
#include <stdexcept>

namespace kavelon::test {

// Tables are created in the SQLite file first, because the server branch hands that file to
// PostgresEngine::publish before replacing it.
TempDatabase::TempDatabase(bool withTables) {
    if (!dir_.isValid())
        throw std::runtime_error("cannot make a temporary folder");
    if (!withTables)
        return;
    for (const TableSchema& t : schema::all())
        exec(sqlite::createStatement(t));
    if (qEnvironmentVariable("KAVELON_TEST_ENGINE") != QLatin1String("postgresql"))
        return;
    // The same tables on the tests' own PostgreSQL server, and the link file in the file's place.
    serverUri_ = PgServer::shared().createDatabase();
    {
        // The inner block ends this engine's lifetime before the file is removed and the link file
        // is written in its place.
        SqliteEngine file(path());
        PostgresEngine::publish(file, serverUri_);
    }
    QFile::remove(path());
    link::write(path(), serverUri_);
}

// The server URI is only set in the constructor, so a database stays in one mode for its whole
// life.
bool TempDatabase::onServer() const {
    return !serverUri_.isEmpty();
}

QString TempDatabase::path() const {
    return dir_.filePath(QStringLiteral("кавелон.mdb"));
}

void TempDatabase::exec(const QString& sql) const {
    if (onServer())
        return PgServer::exec(serverUri_, sql);
    // Each call opens and closes its own connection; SQLITE_OPEN_CREATE is what makes the file on
    // the first statement.
    sqlite3* db = nullptr;
    const QByteArray file = path().toUtf8();
    if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK) {
        // sqlite3_open_v2 can hand back a handle even when it fails, so it is closed before
        // throwing.
        sqlite3_close(db);
        throw std::runtime_error("cannot open the test database");
    }
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    // The text is copied before sqlite3_free releases it.
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    if (rc != SQLITE_OK)
        throw std::runtime_error("test SQL failed: " + message);
}

QStringList TempDatabase::query(const QString& sql) const {
    if (onServer())
        return PgServer::query(serverUri_, sql);
    return SqliteReader(path(), SqliteReader::Access::ReadWrite).column(sql);
}

void TempDatabase::enter() {
    // Only the first call records the earlier folder, so entering twice still restores the folder
    // the test began in.
    if (previousFolder_.isEmpty())
        previousFolder_ = QDir::currentPath();
    QDir::setCurrent(folder());
}

TempDatabase::~TempDatabase() {
    if (!previousFolder_.isEmpty())
        QDir::setCurrent(previousFolder_);
}

} // namespace kavelon::test
