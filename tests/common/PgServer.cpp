/*
 * Runs a throwaway PostgreSQL cluster for tests by driving the installed server programs as child
 * processes and talking to the server through libpq. The constructor makes a temporary folder and
 * fills it with initdb, or with pg_basebackup from a primary for a standby. It then optionally
 * opens pg_hba.conf to an address and starts the server; the destructor stops the server and
 * deletes the folder. Every program goes through runQuietly, which cleans the environment, runs
 * the program as nobody when the process is root, and runs it inside a network namespace when one
 * is set. SQL goes through a short-lived Connection per call, and any failure becomes
 * std::runtime_error.
 */
#include "common/PgServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QUrl>
#include <QVersionNumber>
#include <cstdlib>
#include <libpq-fe.h>
#include <memory>
#include <pwd.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace kavelon::test {

namespace {

// Named only in the error message shown when no server binaries are found.
const char* const package = "postgresql-15";
// The upper limit for each server program run; a program that takes longer is killed and counts as
// failed.
const int programLimitMs = 120000;

[[noreturn]] void fail(const QString& message) {
    throw std::runtime_error(message.toStdString());
}

// The bin folder of the highest PostgreSQL version installed.
QString findBinaries() {
    const QDir root(QStringLiteral("/usr/lib/postgresql"));
    QString best;
    QVersionNumber bestVersion;
    for (const QString& name : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString bin = root.filePath(name + QStringLiteral("/bin"));
        // Folder names that are not version numbers give a null version and are skipped, as are
        // versions that lack initdb or pg_ctl. If both 13 and 15 are complete, 15 wins.
        const QVersionNumber version = QVersionNumber::fromString(name);
        if (version.isNull() || !QFile::exists(bin + QStringLiteral("/initdb")) ||
            !QFile::exists(bin + QStringLiteral("/pg_ctl")))
            continue;
        if (best.isEmpty() || version > bestVersion) {
            best = bin;
            bestVersion = version;
        }
    }
    if (best.isEmpty())
        fail(QStringLiteral("no PostgreSQL server binaries in /usr/lib/postgresql/<version>/bin: "
                            "install Debian's %1 package (scripts/setup)")
                 .arg(QLatin1String(package)));
    return best;
}

struct Connection {
    explicit Connection(const QString& uri) {
        const QByteArray dsn = uri.toUtf8();
        const char* keywords[] = {"dbname", "client_encoding", nullptr};
        const char* values[] = {dsn.constData(), "UTF8", nullptr};
        // With expand_dbname set to 1, libpq parses the URI given as dbname. client_encoding UTF8
        // matches the fromUtf8 decoding of results and messages.
        pg = PQconnectdbParams(keywords, values, 1);
        if (PQstatus(pg) != CONNECTION_OK) {
            const QString message = QString::fromUtf8(PQerrorMessage(pg)).trimmed();
            // PQconnectdbParams returns an allocated connection even on failure, so it is freed
            // here. The message is copied first, since PQfinish frees it.
            PQfinish(pg);
            fail(QStringLiteral("cannot connect to %1: %2").arg(uri, message));
        }
    }
    ~Connection() { PQfinish(pg); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // The result of SQL that succeeded; throws with the server's message otherwise.
    std::unique_ptr<PGresult, void (*)(PGresult*)> run(const QString& sql) const {
        // A unique_ptr with PQclear as its deleter owns the result, so the result is freed on the
        // throw below just as on return.
        std::unique_ptr<PGresult, void (*)(PGresult*)> result(PQexec(pg, sql.toUtf8().constData()),
                                                              PQclear);
        const ExecStatusType status = PQresultStatus(result.get());
        // Statements without rows give COMMAND_OK and queries give TUPLES_OK; both count as
        // success.
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            fail(QStringLiteral("test SQL failed: %1\n%2")
                     .arg(QString::fromUtf8(PQresultErrorMessage(result.get())).trimmed(), sql));
        return result;
    }

    PGconn* pg = nullptr;
};

PgServer* sharedServer = nullptr;

void stopShared() {
    delete sharedServer;
    // Reset to null, so a second call deletes nothing.
    sharedServer = nullptr;
}

} // namespace

PgServer::PgServer(const Options& options)
    : options_(options), bin_(findBinaries()), asNobody_(geteuid() == 0) {
    // mkdtemp replaces the Xs in place, so pattern holds the folder's name afterwards.
    QByteArray pattern("/tmp/kavelon-pg-XXXXXX");
    if (!mkdtemp(pattern.data()))
        fail(QStringLiteral("cannot make a temporary folder for PostgreSQL"));
    folder_ = QString::fromLocal8Bit(pattern);
    try {
        if (asNobody_) {
            const passwd* nobody = getpwnam("nobody");
            if (!nobody)
                fail(QStringLiteral("running as root, but there is no user nobody to run "
                                    "PostgreSQL as"));
            // The folder goes to nobody, who runs the server there. Mode 0711 lets other users
            // reach the socket by its name without listing the folder.
            if (chown(pattern.constData(), nobody->pw_uid, nobody->pw_gid) != 0 ||
                chmod(pattern.constData(), 0711) != 0)
                fail(QStringLiteral("cannot give %1 to the user nobody").arg(folder_));
        }
        if (options_.primary)
            run(QStringLiteral("pg_basebackup"),
                {QStringLiteral("-D"), dataFolder(), QStringLiteral("-R"), QStringLiteral("-h"),
                 options_.primary->host(), QStringLiteral("-U"), QStringLiteral("kavelon"),
                 QStringLiteral("-X"), QStringLiteral("stream"),
                 QStringLiteral("--checkpoint=fast")});
        else
            run(QStringLiteral("initdb"),
                {QStringLiteral("-D"), dataFolder(), QStringLiteral("--auth=trust"),
                 QStringLiteral("-U"), QStringLiteral("kavelon"), QStringLiteral("--encoding=UTF8"),
                 QStringLiteral("--locale=C.UTF-8")});
        if (!options_.address.isEmpty()) {
            // Appends a trust rule for the address with a /24 mask, so TCP clients matching it get
            // in without a password.
            QFile hba(dataFolder() + QStringLiteral("/pg_hba.conf"));
            if (!hba.open(QIODevice::Append) ||
                hba.write(
                    QStringLiteral("host all all %1/24 trust\n").arg(options_.address).toUtf8()) <
                    0)
                fail(QStringLiteral("cannot let %1 in").arg(options_.address));
        }
        start();
    } catch (...) {
        // A failed build removes the folder, whatever stage it reached, before the exception goes
        // on.
        removeFolder();
        throw;
    }
}

PgServer::~PgServer() {
    // Immediate mode without -w, and with the result ignored, so destruction neither waits nor
    // throws.
    if (running_)
        runQuietly(QStringLiteral("pg_ctl"),
                   {QStringLiteral("stop"), QStringLiteral("-D"), dataFolder(),
                    QStringLiteral("-m"), QStringLiteral("immediate")},
                   nullptr);
    removeFolder();
}

PgServer& PgServer::shared() {
    // The lambda runs only on the first call; later calls return the same server.
    static PgServer* server = [] {
        sharedServer = new PgServer;
        // Stopped while the application object still stands, so that QProcess has what it needs;
        // without one, at exit.
        if (QCoreApplication::instance())
            qAddPostRoutine(stopShared);
        else
            std::atexit(stopShared);
        return sharedServer;
    }();
    return *server;
}

void PgServer::start() {
    // pg_ctl hands -o to the shell; the folder's name is mkdtemp's, without quotes in it.
    run(QStringLiteral("pg_ctl"),
        {QStringLiteral("start"), QStringLiteral("-w"), QStringLiteral("-D"), dataFolder(),
         QStringLiteral("-l"), folder_ + QStringLiteral("/log"), QStringLiteral("-o"),
         QStringLiteral("-c listen_addresses='%2' -k '%1'").arg(folder_, options_.address)});
    // Set only after pg_ctl has succeeded; a failed start throws and leaves running_ as it was.
    running_ = true;
}

void PgServer::stop(bool immediately) {
    run(QStringLiteral("pg_ctl"),
        {QStringLiteral("stop"), QStringLiteral("-w"), QStringLiteral("-D"), dataFolder(),
         QStringLiteral("-m"), immediately ? QStringLiteral("immediate") : QStringLiteral("fast")});
    // If the stop fails, the throw skips this line, so the destructor still tries an immediate
    // stop.
    running_ = false;
}

void PgServer::promote() {
    run(QStringLiteral("pg_ctl"),
        {QStringLiteral("promote"), QStringLiteral("-w"), QStringLiteral("-D"), dataFolder()});
}

QString PgServer::uri(const QString& database) const {
    // Percent-encoding encodes the slashes too, so /tmp becomes %2Ftmp and the socket folder fits
    // into the host parameter.
    return QStringLiteral("postgresql:///%1?host=%2&user=kavelon")
        .arg(QString::fromLatin1(QUrl::toPercentEncoding(database)),
             QString::fromLatin1(QUrl::toPercentEncoding(folder_)));
}

QString PgServer::createDatabase() {
    // The counter belongs to the instance, so each server names its databases kavelon_test_1,
    // kavelon_test_2 and so on.
    const QString name = QStringLiteral("kavelon_test_%1").arg(++databases_);
    // CREATE DATABASE is sent through the built-in postgres database, since the new database does
    // not exist yet.
    exec(uri(QStringLiteral("postgres")), QStringLiteral("CREATE DATABASE \"%1\"").arg(name));
    return uri(name);
}

void PgServer::exec(const QString& uri, const QString& sql) {
    Connection(uri).run(sql);
}

QStringList PgServer::query(const QString& uri, const QString& sql) {
    const Connection connection(uri);
    const auto result = connection.run(sql);
    QStringList column;
    // A statement with no result columns, such as an UPDATE, gives an empty list.
    if (PQnfields(result.get()) == 0)
        return column;
    for (int row = 0; row < PQntuples(result.get()); ++row)
        column << (PQgetisnull(result.get(), row, 0)
                       ? QString()
                       : QString::fromUtf8(PQgetvalue(result.get(), row, 0)));
    return column;
}

void PgServer::run(const QString& program, const QStringList& arguments) const {
    QString output;
    if (!runQuietly(program, arguments, &output)) {
        // The server log is added to the message, since pg_ctl's -l sends the server's own output
        // to that file.
        QFile log(folder_ + QStringLiteral("/log"));
        const QString logText =
            log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
        fail(QStringLiteral("%1 %2 failed:\n%3%4")
                 .arg(program, arguments.join(QLatin1Char(' ')), output,
                      logText.isEmpty() ? QString() : QStringLiteral("\nserver log:\n") + logText));
    }
}

bool PgServer::runQuietly(const QString& program, const QStringList& arguments,
                          QString* output) const {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Nothing of the caller's libpq settings or locale reaches the cluster.
    for (const QString& name : environment.keys())
        if (name.startsWith(QLatin1String("PG")))
            environment.remove(name);
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    process.setProcessEnvironment(environment);
    // The cluster's folder, which the user nobody may enter (root's home, say, is closed to it).
    process.setWorkingDirectory(folder_);
    process.setProcessChannelMode(QProcess::MergedChannels);
    QStringList command{bin_ + QLatin1Char('/') + program};
    if (asNobody_)
        command = QStringList{QStringLiteral("runuser"), QStringLiteral("-u"),
                              QStringLiteral("nobody"), QStringLiteral("--")} +
                  command;
    // After both wrappings the command reads nsenter --net=... runuser -u nobody -- BIN/program
    // ARGS: the namespace is entered as root, and only then are privileges dropped.
    if (!options_.netns.isEmpty())
        command = QStringList{QStringLiteral("nsenter"),
                              QStringLiteral("--net=/run/netns/") + options_.netns} +
                  command;
    process.start(command.front(), command.mid(1) + arguments);
    const bool finished = process.waitForFinished(programLimitMs);
    // A program that passes the limit is killed and then waited on, so no process is left running.
    if (!finished) {
        process.kill();
        process.waitForFinished();
    }
    if (output)
        *output = QString::fromLocal8Bit(process.readAll());
    // waitForFinished also returns false when the program never started; error() tells that case
    // apart from a timeout.
    if (!finished && output)
        output->append(process.error() == QProcess::FailedToStart
                           ? QStringLiteral("(could not be started)")
                           : QStringLiteral("(did not end)"));
    // True only for a normal exit with code 0; a crash, a timeout or a failed start gives false.
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QString PgServer::dataFolder() const {
    return folder_ + QStringLiteral("/data");
}

void PgServer::removeFolder() {
    if (!folder_.isEmpty())
        QDir(folder_).removeRecursively();
}

} // namespace kavelon::test
