// Start-up with the journal on a server behind a slow link: from creating the thirteen windows
// (sixteen cursors opening their tables) to the main window shown, offscreen, against a plain
// libpq read of every table (one connection, five SELECTs) over the same link, in the same run.
// The link is a relay on loopback that holds everything it passes for half the added round trip
// in each direction, as a VPN does; the added round trips are 0, 1, 10 and 25 ms, the journals
// empty and of 100 000 orders. Also printed: the round trips the program's start-up made.
// Medians of 5 runs.

#include "MedianTime.h"
#include "app/ModalShowing.h"
#include "common/PgServer.h"
#include "common/RecordingMessages.h"
#include "common/TempDatabase.h"
#include "data/Connection.h"
#include "data/engines/postgres/LinkFile.h"
#include "data/engines/postgres/PostgresEngine.h"
#include "data/engines/sqlite/SqliteEngine.h"
#include "windows/shell/Startup.h"
#include "windows/shell/Unit1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QWindow>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <libpq-fe.h>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace kavelon;
using Clock = std::chrono::steady_clock;

namespace {

// Collects the byte counts of the plain read, so that reading each value has an observable result.
std::size_t benchmarkSink = 0;

// A relay from a loopback port to the server's socket that delays each direction.
class SlowLink {
public:
    // The zero-filled address leaves the port at 0, so the system picks a free loopback port,
    // which getsockname then reads back.
    SlowLink(const QString& socketPath, int oneWayMicroseconds)
        : socketPath_(socketPath.toLocal8Bit()), delay_(oneWayMicroseconds) {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(listener_, 16);
        socklen_t size = sizeof a;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &size);
        port_ = ntohs(a.sin_port);
        // A detached thread accepts connections for as long as the program runs.
        std::thread([this] { accepting(); }).detach();
    }
    // The port the link file's URI points at.
    int port() const { return port_; }

private:
    // Each TCP client gets its own connection to the server's Unix socket and two pumps, one per
    // direction.
    void accepting() {
        for (;;) {
            const int client = accept(listener_, nullptr, nullptr);
            if (client < 0)
                return;
            const int one = 1;
            // TCP_NODELAY keeps Nagle's algorithm from holding small protocol messages back, which
            // would add delay beyond the configured one.
            setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            const int server = socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un u{};
            u.sun_family = AF_UNIX;
            // The socket path is cut to fit sun_path if it is longer.
            std::snprintf(u.sun_path, sizeof u.sun_path, "%s", socketPath_.constData());
            // If the server refuses, both sockets are closed and the loop waits for the next
            // client.
            if (::connect(server, reinterpret_cast<sockaddr*>(&u), sizeof u) != 0) {
                close(client);
                close(server);
                continue;
            }
            pump(client, server);
            pump(server, client);
        }
    }
    // Everything read from one side is written to the other once its delay has passed.
    void pump(int from, int to) {
        // Shared through shared_ptr by the reader and writer threads of one direction, and kept
        // alive until both have ended.
        struct Queue {
            std::mutex m;
            std::condition_variable ready;
            std::deque<std::pair<Clock::time_point, std::vector<char>>> chunks;
            bool ended = false;
        };
        auto q = std::make_shared<Queue>();
        const auto delay = std::chrono::microseconds(delay_);
        // Each chunk is stamped with its arrival time plus the delay. The lock is taken only after
        // read returns, so a blocking read never holds the mutex; EOF or an error marks the queue
        // ended.
        std::thread([q, from, delay] {
            std::vector<char> buffer(1 << 16);
            for (;;) {
                const ssize_t n = read(from, buffer.data(), buffer.size());
                const std::lock_guard lock(q->m);
                if (n <= 0) {
                    q->ended = true;
                    q->ready.notify_all();
                    return;
                }
                q->chunks.emplace_back(Clock::now() + delay,
                                       std::vector<char>(buffer.begin(), buffer.begin() + n));
                q->ready.notify_all();
            }
        }).detach();
        // Chunks still queued when the reader ends are sent first; only an empty, ended queue
        // shuts down the write half, so the peer sees end of stream.
        std::thread([q, to] {
            for (;;) {
                std::unique_lock lock(q->m);
                q->ready.wait(lock, [&] { return q->ended || !q->chunks.empty(); });
                if (q->chunks.empty()) {
                    shutdown(to, SHUT_WR);
                    return;
                }
                auto [due, data] = std::move(q->chunks.front());
                q->chunks.pop_front();
                lock.unlock();
                // Due times are arrival plus a fixed delay, so chunks that arrive close together
                // share the wait rather than adding up: with 5000 µs, chunks arriving at 0 and 1
                // ms leave at 5 and 6 ms.
                std::this_thread::sleep_until(due);
                // Loops over partial writes; a failed write ends this direction's thread.
                for (std::size_t sent = 0; sent < data.size();) {
                    const ssize_t n = write(to, data.data() + sent, data.size() - sent);
                    if (n <= 0)
                        return;
                    sent += std::size_t(n);
                }
            }
        }).detach();
    }

    QByteArray socketPath_;
    // One-way delay in microseconds.
    int delay_;
    int listener_ = -1;
    int port_ = 0;
};

// One connection, every table read whole, each value touched.
void plainRead(const QString& uri) {
    PGconn* c = PQconnectdb(uri.toUtf8().constData());
    // Every table in the schema, read whole with SELECT *.
    for (const TableSchema& t : schema::all()) {
        PGresult* r =
            PQexec(c, ("SELECT * FROM " + schema::quotedIdentifier(t.name).toUtf8()).constData());
        std::size_t bytes = 0;
        for (int i = 0; i < PQntuples(r); ++i)
            for (int j = 0; j < PQnfields(r); ++j)
                bytes += std::size_t(PQgetlength(r, i, j));
        benchmarkSink += bytes;
        PQclear(r);
    }
    PQfinish(c);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Destroying all the windows between runs must not quit the application.
    QApplication::setQuitOnLastWindowClosed(false);
    applyFontSubstitutions();
    applyLocale();
    test::PgServer server;
    // Records any message box shown; it is reported after every run.
    test::RecordingMessages boxes;
    std::printf("%8s %9s %12s %12s %7s %12s\n", "orders", "added ms", "plain ms", "start-up ms",
                "ratio", "round trips");
    // A new database for each journal size; generate_series(1, 0) yields no rows, which gives the
    // empty journal.
    for (const int orders : {0, 100000}) {
        test::TempDatabase db;
        const QString uri = server.createDatabase();
        {
            SqliteEngine file(db.path());
            PostgresEngine::publish(file, uri);
        }
        test::PgServer::exec(
            uri,
            QStringLiteral("INSERT INTO \"Журнал\" (\"Отправка\",\"Населённый пункт\","
                           "\"Клиент\",\"Водитель\",\"Транспортное средство\",\"Вес груза\","
                           "\"Сумма\") SELECT timestamp '2024-01-01' + g * interval '1 minute', "
                           "'Омск', 'ООО Клиент ' || g, 'Водитель ' || (g % 50), 'КамАЗ', "
                           "g % 1000, g % 7000 FROM generate_series(1, %1) g")
                .arg(orders));
        // The database name is the URI's last path segment, taken from the part before any '?'.
        const QString database = uri.section(QLatin1Char('?'), 0, 0).section(QLatin1Char('/'), -1);
        for (const int added : {0, 1, 10, 25}) {
            // added × 500 µs each way: 10 ms added gives 5000 µs out and 5000 µs back.
            const SlowLink link(server.host() + QStringLiteral("/.s.PGSQL.5432"), added * 500);
            const QString viaLink = QStringLiteral("postgresql://127.0.0.1:%1/%2?user=kavelon")
                                        .arg(link.port())
                                        .arg(database);
            // The link file is rewritten for each delay so that the start-up connects through this
            // relay.
            QFile::remove(db.path());
            link::write(db.path(), viaLink);
            db.enter();
            const double plain = medianMs(5, [&] { plainRead(viaLink); });
            int roundTrips = 0;
            // Each run makes the windows, shows the main one and processes events until it is
            // exposed, so the timing ends when the window could be seen.
            const double startup = medianMs(5, [&] {
                createForms();
                showMainWindow(Form1);
                while (!Form1->windowHandle() || !Form1->windowHandle()->isExposed())
                    QCoreApplication::processEvents();
                // The cast to a reference throws if the engine is not PostgresEngine; the count
                // kept is the last run's.
                roundTrips =
                    dynamic_cast<PostgresEngine&>(Form1->ADOConnection1->engine()).roundTrips();
                // Processing events after destroying the forms runs any deferred deletions before
                // the next run starts.
                destroyForms();
                QCoreApplication::processEvents();
            });
            std::printf("%8d %9d %12.1f %12.1f %7.2f %12d\n", orders, added, plain, startup,
                        startup / plain, roundTrips);
            // Flushed so each row appears as soon as it is measured.
            std::fflush(stdout);
        }
    }
    if (!boxes.boxes().empty())
        std::printf("a box was shown during the start-up: %s\n",
                    qPrintable(boxes.boxes().front().text));
    return 0;
}
