/*
 * Runs the test binary a second time as a helper process that writes to the database file while
 * the parent test watches it and kills it. The parent calls startChild, which sets the
 * KAVELON_TEST_* variables and starts this same executable. In the child, a static initializer
 * sees the variables, calls runChildRole and exits before main. The child reports each step as one
 * line on its standard output. The parent collects these lines with readLines and readPosted,
 * keeping any incomplete line in a buffer it owns between calls. killedWriterProblem puts these
 * together: it kills a writer mid-run and checks that the file still holds every order the writer
 * reported.
 */
#include "common/ChildProcess.h"

#include "common/SqliteReader.h"
#include "common/TempDatabase.h"
#include "data/Connection.h"
#include "data/cursor/TableCursor.h"
#include "data/engines/sqlite/SqliteEngine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <cstdlib>
#include <map>
#include <unistd.h>

namespace kavelon::test {

namespace {

// Straight to the pipe, unbuffered: a line is out the moment Post has returned.
void report(const QByteArray& line) {
    // The newline is added here so that callers pass bare lines. A partial write is resumed from
    // where it stopped; a failed write drops the rest of the line silently.
    const QByteArray l = line + '\n';
    qsizetype done = 0;
    while (done < l.size()) {
        const ssize_t n = ::write(1, l.constData() + done, std::size_t(l.size() - done));
        if (n <= 0)
            return;
        done += n;
    }
}

QString envText(const char* name) {
    return QString::fromLocal8Bit(qgetenv(name));
}

// A test binary started with KAVELON_TEST_CHILD set is a child: it plays its role and ends
// before the tests' main() runs.
const bool startedAsChild = [] {
    if (!qEnvironmentVariableIsSet("KAVELON_TEST_CHILD"))
        return false;
    const int code =
        runChildRole(envText("KAVELON_TEST_CHILD"), envText("KAVELON_TEST_FOLDER"),
                     envText("KAVELON_TEST_COUNT").toInt(), envText("KAVELON_TEST_TEXT"));
    // std::_Exit ends the process at once, without destructors, atexit handlers or the remaining
    // static initializers, so the test framework never starts in the child.
    std::_Exit(code);
}();

} // namespace

int runChildRole(const QString& role, const QString& folder, int count, const QString& text) {
    try {
        // Relative paths, the database's among them, resolve against the folder the parent passed.
        QDir::setCurrent(folder);
        if (qEnvironmentVariableIsSet("KAVELON_TEST_BUSY_MS"))
            Engine::setLockWait(envText("KAVELON_TEST_BUSY_MS").toInt());
        // Only the plain append role announces itself; killedWriterProblem waits for this line
        // when it kills before any post.
        if (role == QLatin1String("append"))
            report("opening");
        Connection connection;
        connection.Open();
        if (role == QLatin1String("append") || role == QLatin1String("append-edit")) {
            // "append-edit" changes each order once posted: "posted ID WEIGHT", "edited ID SUM".
            const bool edits = role == QLatin1String("append-edit");
            TableCursor journal(QStringLiteral("ADOTable1"));
            journal.setConnection(&connection);
            journal.setTableName(QStringLiteral("Журнал"));
            journal.Open();
            // A count of 0 makes the loop endless, so the writer runs until it is killed.
            // Otherwise orders 1 to count are posted with weight i and sum i*10; for example, i =
            // 3 gives weight 3 and sum 30.
            for (int i = 1; count == 0 || i <= count; ++i) {
                journal.Append();
                if (!edits)
                    journal.FieldByName(QStringLiteral("Клиент"))
                        .setAsString(QStringLiteral("Клиент %1").arg(getpid()));
                journal.FieldByName(QStringLiteral("Вес груза")).setAsInteger(i);
                journal.FieldByName(QStringLiteral("Сумма")).setAsInteger(i * 10);
                journal.Post();
                const QByteArray id =
                    QByteArray::number(journal.FieldByName(QStringLiteral("ID")).AsInteger());
                if (!edits) {
                    // The line "ID WEIGHT" is written only after Post has returned, so every
                    // reported order is one the child had already posted.
                    report(id + ' ' + QByteArray::number(i));
                    continue;
                }
                report("posted " + id + ' ' + QByteArray::number(i));
                journal.Edit();
                journal.FieldByName(QStringLiteral("Сумма")).setAsInteger(i * 10 + 1);
                journal.Post();
                // The sum becomes i*10+1, for example 31 for i = 3, which differs from the 30
                // posted first, so a reader can tell the edit apart.
                report("edited " + id + ' ' + QByteArray::number(i * 10 + 1));
            }
            return 0;
        }
        if (role == QLatin1String("rename")) {
            TableCursor clients(QStringLiteral("ADOTable1"));
            clients.setConnection(&connection);
            clients.setTableName(QStringLiteral("Клиенты"));
            clients.Open();
            clients.Edit();
            clients.FieldByName(QStringLiteral("Наименование")).setAsString(text);
            clients.Post();
            report("done");
            return 0;
        }
        report("unknown role");
        // Exit code 2 marks an unknown role, 1 marks an exception and 0 marks success.
        return 2;
    } catch (const std::exception& e) {
        report(QByteArray("error: ") + e.what());
        return 1;
    }
}

std::unique_ptr<QProcess> startChild(const QString& role, const QString& folder, int count,
                                     const QString& text, int busyTimeoutMs) {
    auto child = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (busyTimeoutMs > 0)
        env.insert(QStringLiteral("KAVELON_TEST_BUSY_MS"), QString::number(busyTimeoutMs));
    env.insert(QStringLiteral("KAVELON_TEST_CHILD"), role);
    env.insert(QStringLiteral("KAVELON_TEST_FOLDER"), folder);
    env.insert(QStringLiteral("KAVELON_TEST_COUNT"), QString::number(count));
    env.insert(QStringLiteral("KAVELON_TEST_TEXT"), text);
    child->setProcessEnvironment(env);
    child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The child is this same executable, found through /proc/self/exe. Its standard error passes
    // through to the parent's, and its standard output is kept for reading.
    child->start(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath(), {});
    child->waitForStarted();
    return child;
}

QList<QByteArray> readLines(QProcess& child, QByteArray& partial) {
    partial += child.readAllStandardOutput();
    QList<QByteArray> lines;
    qsizetype end;
    // Complete lines are cut from the front, and a trailing fragment stays in partial for the next
    // call; for example, "12 3\n13 " yields "12 3" and leaves "13 ".
    while ((end = partial.indexOf('\n')) >= 0) {
        lines << partial.left(end);
        partial.remove(0, end + 1);
    }
    return lines;
}

void readPosted(QProcess& child, std::vector<PostedOrder>& posted, QByteArray& partial) {
    for (const QByteArray& line : readLines(child, partial)) {
        const QList<QByteArray> parts = line.split(' ');
        // Only lines of exactly two space-separated words count as posted orders, so "opening" and
        // the three-word lines of append-edit are skipped.
        if (parts.size() == 2)
            posted.push_back({parts[0].toInt(), parts[1].toInt()});
    }
}

QString killedWriterProblem(const TempDatabase& db, int postsBeforeKill, int* postedCount) {
    auto child = startChild(QStringLiteral("append"), db.folder());
    std::vector<PostedOrder> posted;
    QByteArray partial;
    // A kill before any post first waits for "opening", so that the child is surely running; each
    // read may take up to 30 s.
    if (postsBeforeKill == 0) {
        bool opening = false;
        while (!opening && child->waitForReadyRead(30000))
            opening = readLines(*child, partial).contains("opening");
        if (!opening)
            return QStringLiteral("the writer did not start");
    }
    while (int(posted.size()) < postsBeforeKill && child->waitForReadyRead(30000))
        readPosted(*child, posted, partial);
    if (int(posted.size()) < postsBeforeKill)
        return QStringLiteral("the writer stopped reporting after %1 orders").arg(posted.size());
    // kill() sends SIGKILL, so the child gets no chance to finish a write or to clean up.
    child->kill();
    child->waitForFinished(30000);
    // Lines still in the pipe after the kill are read too, so every order the child managed to
    // report is checked.
    readPosted(*child, posted, partial);
    if (postedCount)
        *postedCount = int(posted.size());

    try {
        // Opened for writing, as the next program opens it: a journal left by the kill is rolled
        // back first.
        const SqliteReader file(db.path(), SqliteReader::Access::ReadWrite);
        const QStringList integrity = file.column(QStringLiteral("PRAGMA integrity_check"));
        // Any answer other than the single row "ok" is returned as the problem.
        if (integrity != QStringList{QStringLiteral("ok")})
            return QStringLiteral("integrity check: ") + integrity.join(QLatin1Char(' '));
        std::map<int, int> stored;
        for (const QStringList& row :
             file.texts(QStringLiteral("SELECT \"ID\", \"Вес груза\" FROM \"Журнал\"")))
            stored[row[0].toInt()] = row[1].toInt();
        for (const PostedOrder& o : posted) {
            if (!stored.count(o.id))
                return QStringLiteral("order %1 was posted but is not in the file").arg(o.id);
            if (stored[o.id] != o.weight)
                return QStringLiteral("order %1 is in the file with weight %2, posted with %3")
                    .arg(o.id)
                    .arg(stored[o.id])
                    .arg(o.weight);
        }
        // The file may hold one order more than was reported, because the kill can land after a
        // Post committed but before its line was written. For example, 5 reported orders allow up
        // to 6 in the file.
        if (stored.size() > posted.size() + 1)
            return QStringLiteral("%1 orders in the file, %2 posted")
                .arg(stored.size())
                .arg(posted.size());
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    // An empty string means that no problem was found.
    return {};
}

} // namespace kavelon::test
