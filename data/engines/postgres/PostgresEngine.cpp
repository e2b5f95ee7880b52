// The connection to the server: its bounded waits, statements sent together, a broken
// connection told apart from a failed statement, and the engine's messages.
#include "data/engines/postgres/PostgresEngine.h"
#include "data/Errors.h"
#include "data/engines/postgres/LinkFile.h"

#include <QDir>
#include <QStringList>
#include <atomic>
#include <libpq-fe.h>

namespace kavelon {

namespace {

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// libpq's messages run over several lines, indented with tabs: one line, as every other message.
QString errorText(const char* text) {
    return engineMessage(QString::fromUtf8(text ? text : "").simplified());
}

// What the engine sets unless the link's address sets it itself. On the client: give up a server
// that does not answer a connection after 5 s, and a connection whose data goes unacknowledged
// for 10 s or whose peer stays silent to keepalives for about 11 s, so that a cut link ends any
// wait within about 15 s instead of the kernel's two hours.
const std::pair<const char*, const char*> clientDefaults[] = {
    {"connect_timeout", "5"},     {"keepalives", "1"},       {"keepalives_idle", "5"},
    {"keepalives_interval", "2"}, {"keepalives_count", "3"}, {"tcp_user_timeout", "10000"},
};

// The same on the server, so that it soon lets go of a client that went away (and of the
// transaction that client left open), and no statement runs without end.
QByteArray serverOptions() {
    const int lockWait = Engine::lockWait();
    return QStringLiteral("-c lock_timeout=%1 -c statement_timeout=%2 "
                          "-c idle_in_transaction_session_timeout=%3 -c DateStyle=ISO "
                          "-c tcp_keepalives_idle=5 -c tcp_keepalives_interval=2 "
                          "-c tcp_keepalives_count=3 -c tcp_user_timeout=10000")
        .arg(lockWait)
        .arg(std::max(30000, 6 * lockWait))
        .arg(std::max(15000, 3 * lockWait))
        .toUtf8();
}

std::atomic<int> tried{0};

} // namespace

int PostgresEngine::connectionsTried() {
    return tried;
}

void PostgresEngine::ResultClearer::operator()(pg_result* r) const {
    PQclear(r);
}

PostgresEngine::Statement& PostgresEngine::Statement::operator<<(const Value& v) {
    switch (v.type()) {
    case Value::Type::Null:
        parameters.emplace_back();
        break;
    case Value::Type::Integer:
        parameters.emplace_back(QByteArray::number(v.toInteger()));
        break;
    case Value::Type::Boolean:
        parameters.emplace_back(v.toBoolean() ? "t" : "f");
        break;
    case Value::Type::DateTime:
        parameters.emplace_back(v.toDateTime().toIsoText().toUtf8());
        break;
    case Value::Type::Text:
        parameters.emplace_back(v.toText().toUtf8());
        break;
    }
    return *this;
}

PostgresEngine::Statement& PostgresEngine::Statement::operator<<(const ColumnValue& read) {
    if (read.stored) {
        parameters.emplace_back(read.stored->bytes);
        return *this;
    }
    return *this << read.value;
}

PostgresEngine::Statement& PostgresEngine::Statement::operator<<(std::int64_t n) {
    parameters.emplace_back(QByteArray::number(qlonglong(n)));
    return *this;
}

PostgresEngine::Statement& PostgresEngine::Statement::operator<<(const QString& text) {
    parameters.emplace_back(text.toUtf8());
    return *this;
}

PostgresEngine::PostgresEngine(const QString& linkPath, const QString& uri)
    : path_(QDir(linkPath).absolutePath()), uri_(uri) {
    connect();
}

PostgresEngine::~PostgresEngine() {
    disconnect();
}

void PostgresEngine::disconnect() {
    if (conn_)
        PQfinish(conn_);
    conn_ = nullptr;
}

void PostgresEngine::connect() {
    disconnect();
    // The address's own settings first; then what it leaves unset; the server's options are ours
    // followed by the address's, so that the address's win.
    std::vector<QByteArray> keywords, values;
    QByteArray options = serverOptions();
    char* parseError = nullptr;
    PQconninfoOption* parsed = PQconninfoParse(uri_.toUtf8().constData(), &parseError);
    if (!parsed) {
        const QString why = errorText(parseError);
        PQfreemem(parseError);
        throw DatabaseError(
            engineMessage(QStringLiteral("The link file \"%1\" names no database server: %2")
                              .arg(native(path_), link::withoutPassword(why))));
    }
    for (PQconninfoOption* o = parsed; o->keyword; ++o) {
        if (!o->val)
            continue;
        if (qstrcmp(o->keyword, "options") == 0) {
            options += ' ';
            options += o->val;
        } else if (qstrcmp(o->keyword, "client_encoding") != 0) {
            keywords.emplace_back(o->keyword);
            values.emplace_back(o->val);
        }
    }
    PQconninfoFree(parsed);
    for (const auto& [keyword, value] : clientDefaults)
        if (std::find(keywords.begin(), keywords.end(), QByteArray(keyword)) == keywords.end()) {
            keywords.emplace_back(keyword);
            values.emplace_back(value);
        }
    keywords.emplace_back("options");
    values.push_back(options);
    keywords.emplace_back("client_encoding");
    values.emplace_back("UTF8");
    std::vector<const char*> k, v;
    for (std::size_t i = 0; i < keywords.size(); ++i) {
        k.push_back(keywords[i].constData());
        v.push_back(values[i].constData());
    }
    k.push_back(nullptr);
    v.push_back(nullptr);
    ++roundTrips_;
    ++tried;
    conn_ = PQconnectdbParams(k.data(), v.data(), 0);
    if (PQstatus(conn_) != CONNECTION_OK) {
        const QString why = errorText(PQerrorMessage(conn_));
        disconnect();
        throw DatabaseUnreachableError(engineMessage(
            QStringLiteral("The database server that \"%1\" names cannot be reached: %2")
                .arg(native(path_), why)));
    }
}

bool PostgresEngine::isConnectionFailure(pg_result* result) const {
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK || !result)
        return true;
    if (PQresultStatus(result) != PGRES_FATAL_ERROR)
        return false;
    const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
    // No SQLSTATE: libpq's own failure to talk to the server. Class 08 and the shutdowns are
    // the server's word that this connection is over, as is the end of an abandoned transaction.
    if (!state || !*state)
        return true;
    const QLatin1String code(state);
    return code.startsWith(QLatin1String("08")) || code == QLatin1String("57P01") ||
           code == QLatin1String("57P02") || code == QLatin1String("57P03") ||
           code == QLatin1String("25P03");
}

std::vector<PostgresEngine::Result>
PostgresEngine::exchange(const std::vector<Statement>& statements) {
    if (!conn_)
        connect();
    const auto lost = [this](pg_result* result) {
        const char* primary =
            result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
        const QString detail = errorText(primary ? primary : PQerrorMessage(conn_));
        disconnect();
        throw Lost{detail.isEmpty() ? QStringLiteral("the server closed the connection") : detail};
    };
    ++roundTrips_;
    if (!PQenterPipelineMode(conn_))
        lost(nullptr);
    for (const Statement& s : statements) {
        std::vector<const char*> values;
        values.reserve(s.parameters.size());
        for (const std::optional<QByteArray>& p : s.parameters)
            values.push_back(p ? p->constData() : nullptr);
        if (!PQsendQueryParams(conn_, s.sql.toUtf8().constData(), int(values.size()), nullptr,
                               values.data(), nullptr, nullptr, 0))
            lost(nullptr);
    }
    if (!PQpipelineSync(conn_))
        lost(nullptr);
    std::vector<Result> results;
    for (std::size_t i = 0; i < statements.size(); ++i) {
        Result r(PQgetResult(conn_));
        if (isConnectionFailure(r.get()))
            lost(r.get());
        // The end of this statement's results.
        while (pg_result* more = PQgetResult(conn_))
            PQclear(more);
        results.push_back(std::move(r));
    }
    for (;;) {
        Result r(PQgetResult(conn_));
        if (!r || isConnectionFailure(r.get()))
            lost(r.get());
        if (PQresultStatus(r.get()) == PGRES_PIPELINE_SYNC)
            break;
    }
    if (!PQexitPipelineMode(conn_))
        lost(nullptr);
    return results;
}

std::vector<PostgresEngine::Result> PostgresEngine::read(const std::vector<Statement>& statements,
                                                         const QString& doing) {
    // A connection that was made before may have broken unseen (the server restarted): it is
    // made again and asked once more. A new connection that breaks is not asked again.
    for (bool again = conn_ != nullptr;; again = false) {
        try {
            std::vector<Result> results = exchange(statements);
            checkResults(results, doing);
            return results;
        } catch (const Lost& lost) {
            if (!again)
                failLost(lost.detail, {});
        }
    }
}

void PostgresEngine::checkResults(const std::vector<Result>& results, const QString& doing) {
    for (const Result& r : results) {
        const ExecStatusType status = PQresultStatus(r.get());
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            rollBack();
            fail(r.get(), doing);
        }
    }
}

void PostgresEngine::rollBack() {
    if (conn_ && PQtransactionStatus(conn_) != PQTRANS_IDLE) {
        try {
            exchange({{QStringLiteral("ROLLBACK"), {}}});
        } catch (const Lost&) {
            // The server ends a broken connection's transaction itself.
        }
    }
}

void PostgresEngine::failLost(const QString& detail, const QString& outcome) {
    throw DatabaseUnreachableError(engineMessage(
        QStringLiteral("The connection to the database server that \"%1\" names was lost (%2)%3")
            .arg(native(path_), detail, outcome)));
}

void PostgresEngine::fail(pg_result* result, const QString& doing) {
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const QString code = QString::fromLatin1(state ? state : "");
    const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    const QString detail = errorText(primary ? primary : conn_ ? PQerrorMessage(conn_) : "");
    const QString file = native(path_);
    if (code == QLatin1String("55P03") || code == QLatin1String("40001") ||
        code == QLatin1String("40P01"))
        throw DatabaseBusyError(engineMessage(
            QStringLiteral("The database \"%1\" is busy: another program has been writing it for "
                           "too long; try again")
                .arg(file)));
    QString message;
    if (code.startsWith(QLatin1String("23")))
        message = QStringLiteral("The row cannot be stored: %1").arg(detail);
    else if (code == QLatin1String("25006") || code == QLatin1String("42501"))
        message = QStringLiteral("The database \"%1\" is read-only: the change cannot be written")
                      .arg(file);
    else if (code == QLatin1String("53100"))
        message = QStringLiteral(
                      "The disk holding the database \"%1\" is full: the change was not written")
                      .arg(file);
    else
        message = QStringLiteral("The database \"%1\" failed to %2: %3").arg(file, doing, detail);
    throw EngineFailure(engineMessage(message), detail);
}

} // namespace kavelon
