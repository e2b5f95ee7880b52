/*
 * Finds the database file named by the connection string and opens an engine for it: a link file
 * there gets a PostgresEngine, any other file a SqliteEngine. Open does nothing while an engine is
 * held. While at least one ReadingTogether lives, the first DatabaseError from opening is kept,
 * and later Open calls throw it again without another try; the last ReadingTogether to end forgets
 * it. The engine is a shared_ptr, so cursors that took it through sharedEngine keep it after Close
 * drops the connection's own reference.
 */
#include "data/Connection.h"

#include "data/Errors.h"
#include "data/engines/postgres/LinkFile.h"
#include "data/engines/postgres/PostgresEngine.h"
#include "data/engines/sqlite/SqliteEngine.h"

#include <QDir>
#include <QStringList>

namespace kavelon {

Connection::Connection()
    : ConnectionString(QStringLiteral(
          "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=кавелон.mdb;Persist Security Info=False")) {
    // The engine is made with the connection: when it cannot start, the program cannot either.
    SqliteEngine::initialize();
}

Connection::~Connection() = default;

QString Connection::dataSource() const {
    // SkipEmptyParts drops the empty piece after a trailing ";", so "A=1;Data Source=x.db;" gives
    // two parts.
    const QStringList parts = ConnectionString.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        // The key is trimmed and compared without case, so " data source =x.db" matches too.
        if (part.left(eq).trimmed().compare(QLatin1String("Data Source"), Qt::CaseInsensitive) ==
            0) {
            QString value = part.mid(eq + 1).trimmed();
            // Quotes are stripped only when the first and last characters are the same quote: "'a
            // b.db'" gives a b.db, while "'a.db\"" is kept whole.
            if (value.size() >= 2 &&
                (value.startsWith(QLatin1Char('"')) || value.startsWith(QLatin1Char('\''))) &&
                value.endsWith(value.front()))
                value = value.mid(1, value.size() - 2);
            return value;
        }
    }
    // With no Data Source part the result is empty, and openEngine then refuses to open.
    return {};
}

void Connection::Open() {
    if (engine_)
        return;
    // Inside a reading-together scope that has already failed, the same exception is thrown again
    // without touching the file or server.
    if (together_ > 0 && failedTogether_)
        std::rethrow_exception(failedTogether_);
    try {
        openEngine();
    } catch (const DatabaseError&) {
        // The failure is kept only inside such a scope; outside one, each Open tries again.
        if (together_ > 0)
            failedTogether_ = std::current_exception();
        throw;
    }
}

void Connection::openEngine() {
    const QString source = dataSource();
    if (source.isEmpty())
        throw DatabaseError(QStringLiteral("The connection names no database file (Data Source)"));
    // Relative to the working folder as it is now, not as it was when the program started.
    const QString path = QDir::current().absoluteFilePath(source);
    engine_ = openDatabase(path);
}

std::unique_ptr<Engine> openDatabase(const QString& path) {
    // A non-empty problem text from notAFile is thrown before anything reads the file, so a
    // missing path never reaches an engine.
    if (const QString problem = SqliteEngine::notAFile(path); !problem.isEmpty())
        throw DatabaseError(problem);
    // The file is the database, or a link file naming the database on a server.
    if (const std::optional<QString> uri = link::readUri(path))
        return std::make_unique<PostgresEngine>(path, *uri);
    return std::make_unique<SqliteEngine>(path);
}

void Connection::Close() {
    engine_.reset();
}

bool Connection::Connected() const {
    return engine_ != nullptr;
}

void Connection::setConnected(bool connected) {
    if (connected)
        Open();
    else
        Close();
}

Engine& Connection::engine() {
    if (!engine_)
        throw DatabaseError(QStringLiteral("The connection to the database is closed"));
    return *engine_;
}

Connection::ReadingTogether::ReadingTogether(Connection& connection)
    : connection_(connection), engine_(connection.engine_) {
    ++connection_.together_;
    if (engine_)
        engine_->beginReadingTogether();
}

Connection::ReadingTogether::~ReadingTogether() {
    if (engine_)
        engine_->endReadingTogether();
    // When the outermost scope ends, the kept failure is dropped so the next Open tries again.
    if (--connection_.together_ == 0)
        connection_.failedTogether_ = nullptr;
}

std::shared_ptr<Engine> Connection::sharedEngine() {
    // Called only to throw when the connection is closed.
    engine();
    return engine_;
}

} // namespace kavelon
