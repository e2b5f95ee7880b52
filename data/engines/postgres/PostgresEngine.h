#pragma once
// The engine of a database on a PostgreSQL server, named by a link file (LinkFile.h), through
// libpq. It behaves as the file's engine does: every write is its own transaction, durable when
// the call returns; an update or delete names the row by its identity and the values it had when
// read, and is refused when another user changed the row meanwhile.
//
// The network may fail at any moment. Every wait on it is bounded (keepalives and a TCP user
// timeout on both ends, a statement timeout on the server), a connection found broken is made
// again by the next operation, and a write whose COMMIT was sent but not answered is found out,
// never guessed: the transaction's id is known before the COMMIT is sent, and its fate is asked
// of the server once it can be reached again. So a Post pressed again after a lost connection
// never stores its row twice.
//
// Tables are those that publish() makes: the schema's columns with PostgreSQL's types, an
// auto-number as an identity column, and in a table without one a hidden identity column
// (kavelon_row) that names its rows.

#include "data/Schema.h"
#include "data/engines/Engine.h"

#include <QByteArray>
#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <vector>

struct pg_conn;
struct pg_result;

namespace kavelon {

class PostgresEngine final : public Engine {
public:
    // Connects to the server the URI names; linkPath is the link file, named in messages.
    // Throws DatabaseUnreachableError when the server cannot be reached or refuses the login.
    PostgresEngine(const QString& linkPath, const QString& uri);
    ~PostgresEngine() override;

    const QString& path() const override { return path_; }
    EngineTable describe(const QString& tableName) override;
    void readRows(const EngineTable& table, RowStore& rows) override;
    std::shared_ptr<const RowStore> sharedRows(const EngineTable& table) override;
    bool readRow(const EngineTable& table, std::int64_t rowid, RowStore& rows, int row) override;
    std::int64_t insert(const EngineTable& table, const std::vector<ColumnValue>& values) override;
    void update(const EngineTable& table, std::int64_t rowid,
                const std::vector<ColumnValue>& changes,
                const std::vector<ColumnValue>& originals) override;
    void remove(const EngineTable& table, std::int64_t rowid,
                const std::vector<ColumnValue>& originals) override;
    void beginReadingTogether() override;
    void endReadingTogether() override;

    // The exchanges with the server since the engine was made: each is one round trip over the
    // network (a connection's own handshake counts as one).
    int roundTrips() const { return roundTrips_; }
    // The connections tried by every engine of this process, made or not.
    static int connectionsTried();

    // Copies every table and row of a database into the empty database the URI names, in one
    // transaction: all of it or nothing. Auto-numbers keep their values, and new ones continue
    // after the largest. Returns the rows copied per table, in the schema's order.
    static std::vector<std::pair<QString, int>> publish(Engine& source, const QString& uri);

    // The name of the hidden identity column of a table without an auto-number.
    static constexpr char hiddenRowColumn[] = "kavelon_row";

private:
    struct ResultClearer {
        void operator()(pg_result* r) const;
    };
    using Result = std::unique_ptr<pg_result, ResultClearer>;

    // A statement and its parameters as text (a null for NULL).
    struct Statement {
        QString sql;
        std::vector<std::optional<QByteArray>> parameters;
        Statement& operator<<(const Value& v);
        // A value as read: the server's text of it where the value is not that exactly.
        Statement& operator<<(const ColumnValue& read);
        Statement& operator<<(std::int64_t n);
        Statement& operator<<(const QString& text);
    };
    // One write of one row and how to tell, after a lost connection, whether it was done.
    struct Write {
        enum Kind { Insert, Update, Delete } kind;
        QString table;
        QString identity;                // the quoted identity column
        std::int64_t rowid = 0;          // the row's identity
        std::vector<ColumnValue> values; // what the caller asked for: an insert's, or changes
        Statement statement;
        QString doing;
    };
    // A write whose COMMIT was sent and never answered.
    struct Uncertain {
        QByteArray transaction; // its id, as pg_current_xact_id() gave it
        int backend = 0;        // the server process that ran it
        Write write;
    };
    enum class Outcome { Committed, Aborted, Unknown };
    // The connection broke (detail: what libpq or the server said).
    struct Lost {
        QString detail;
    };

    void connect();
    void disconnect();
    // Sends the statements together (libpq's pipeline mode) and returns their results: one round
    // trip. Throws Lost when the connection breaks; results of failed statements are returned.
    std::vector<Result> exchange(const std::vector<Statement>& statements);
    // The same for statements that change nothing, made again once on a new connection when the
    // old one proves broken; throws DatabaseError for a failed statement.
    std::vector<Result> read(const std::vector<Statement>& statements, const QString& doing);
    Result readOne(const Statement& statement, const QString& doing) {
        return std::move(read({statement}, doing).front());
    }
    // Throws DatabaseError for the first statement that failed, ending its transaction.
    void checkResults(const std::vector<Result>& results, const QString& doing);
    // Ends a transaction that a failed statement left open.
    void rollBack();
    [[noreturn]] void fail(pg_result* result, const QString& doing);
    [[noreturn]] void failLost(const QString& detail, const QString& outcome);
    bool isConnectionFailure(pg_result* result) const;

    // Runs a write in its own transaction; refuses an update or delete that finds no row as it
    // was read. An insert's row identity is left in the write.
    void commit(Write& write, bool chooseRowid);
    Outcome outcomeOf(const Uncertain& uncertain);

    QString identityOf(const EngineTable& table) const;
    QString identityNameOf(const EngineTable& table) const;
    Statement selectAll(const EngineTable& table) const;
    void readResult(pg_result* result, RowStore& rows) const;
    std::vector<EngineTable> describeTables(const std::vector<QString>& names);
    // Reads the tables in one snapshot; their rows are shared from then on.
    std::vector<std::shared_ptr<const RowStore>>
    readTogether(const std::vector<EngineTable>& tables);

    QString path_;
    QString uri_;
    pg_conn* conn_ = nullptr;
    int roundTrips_ = 0;
    std::map<QString, QString> identities_; // table -> identity column
    struct SharedRead {
        std::vector<EngineColumn> columns;
        QString snapshot;
        std::weak_ptr<const RowStore> rows;
    };
    std::map<QString, SharedRead> sharedReads_;
    std::optional<Uncertain> uncertain_;
    // Reading together: the state read once, the descriptions and rows of that state.
    int together_ = 0;
    bool togetherRead_ = false;
    QString togetherSnapshot_;
    std::map<QString, EngineTable> togetherTables_;
    std::vector<std::shared_ptr<const RowStore>> togetherRows_;
};

} // namespace kavelon
