#pragma once
// The one database connection (the main window's ADOConnection1). It names the file relative to
// the working folder at the moment it opens, and never creates a missing file.

#include <QString>
#include <exception>
#include <memory>

namespace kavelon {

class Engine; // the database engine below (data/Engine.h)

// The engine of the database at a path: the file's own, or the server's that a link file there
// names. Throws DatabaseError when it cannot be opened.
std::unique_ptr<Engine> openDatabase(const QString& path);

class Connection {
public:
    // Starts the engine; throws EngineUnavailableError when it cannot (the program stops).
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=кавелон.mdb;Persist Security Info=False"
    QString ConnectionString;
    QString Provider = QStringLiteral("Microsoft.Jet.OLEDB.4.0");
    bool LoginPrompt = false;

    // The "Data Source" of the connection string.
    QString dataSource() const;

    // Opens the file; throws DatabaseError with the engine's message when it cannot.
    void Open();
    void Close();
    bool Connected() const;
    // Sets Connected: true opens (throwing as Open does), false closes.
    void setConnected(bool connected);

    // The open engine; throws DatabaseError when the connection is closed.
    Engine& engine();
    // The same, shared: cursors keep the file open until they close, whatever the connection does.
    std::shared_ptr<Engine> sharedEngine();

    // While one lives, the cursors that open read the database in one state (see
    // Engine::beginReadingTogether); and when the database cannot be opened, the cursors that
    // try again meet the first failure again at once instead of waiting for the server each.
    class ReadingTogether {
    public:
        explicit ReadingTogether(Connection& connection);
        ~ReadingTogether();
        ReadingTogether(const ReadingTogether&) = delete;
        ReadingTogether& operator=(const ReadingTogether&) = delete;

    private:
        Connection& connection_;
        std::shared_ptr<Engine> engine_;
    };

private:
    void openEngine();

    std::shared_ptr<Engine> engine_;
    int together_ = 0;
    std::exception_ptr failedTogether_;
};

} // namespace kavelon
