/*
 * Builds and tears down a private network of two namespaces with the ip and nsenter tools. Each
 * tool runs as a child process that must exit with code 0 within 60 s, or the call throws with the
 * tool's output. The constructor creates both namespaces, the veth pair and the addresses, and the
 * destructor removes the namespaces. cut and mend switch the client's end of the link, and
 * enterClient moves a thread to the client's side.
 */
#include "common/NetLink.h"

#include <QFile>
#include <QProcess>
#include <fcntl.h>
#include <sched.h>
#include <stdexcept>
#include <tuple>
#include <unistd.h>

namespace kavelon::test {

namespace {

void ip(const QStringList& arguments) {
    QProcess p;
    // The output goes into the exception message, so both channels are merged.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("ip"), arguments);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        throw std::runtime_error(
            QStringLiteral("ip %1 failed: %2")
                .arg(arguments.join(QLatin1Char(' ')), QString::fromLocal8Bit(p.readAll()))
                .toStdString());
}

// nsenter enters the network namespace only: ip netns exec also remounts /sys, which a chroot
// (the fresh-machine check) refuses.
void inNamespace(const QString& ns, const QStringList& arguments) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("nsenter"),
            QStringList{NetLink::enterArgument(ns), QStringLiteral("ip")} + arguments);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        throw std::runtime_error(
            QStringLiteral("ip %1 in %2 failed: %3")
                .arg(arguments.join(QLatin1Char(' ')), ns, QString::fromLocal8Bit(p.readAll()))
                .toStdString());
}

} // namespace

QString NetLink::enterArgument(const QString& ns) {
    return QStringLiteral("--net=/run/netns/") + ns;
}

bool NetLink::available() {
    if (geteuid() != 0)
        return false;
    // Whether namespaces can be made here at all (a container may forbid it).
    const QString probe = QStringLiteral("kvprobe%1").arg(getpid());
    try {
        ip({QStringLiteral("netns"), QStringLiteral("add"), probe});
        ip({QStringLiteral("netns"), QStringLiteral("del"), probe});
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

NetLink::NetLink() {
    const int id = int(getpid() % 250) + 1;
    server_ = QStringLiteral("kvs%1").arg(getpid());
    client_ = QStringLiteral("kvc%1").arg(getpid());
    serverAddress_ = QStringLiteral("10.201.%1.2").arg(id);
    clientAddress_ = QStringLiteral("10.201.%1.1").arg(id);
    ip({QStringLiteral("netns"), QStringLiteral("add"), server_});
    try {
        ip({QStringLiteral("netns"), QStringLiteral("add"), client_});
        // Each end of the veth pair is created directly inside its namespace: kv0 in the client's
        // and kv1 in the server's.
        ip({QStringLiteral("link"), QStringLiteral("add"), QStringLiteral("kv0"),
            QStringLiteral("netns"), client_, QStringLiteral("type"), QStringLiteral("veth"),
            QStringLiteral("peer"), QStringLiteral("kv1"), QStringLiteral("netns"), server_});
        for (const auto& [ns, address, device] :
             {std::tuple{client_, clientAddress_, QStringLiteral("kv0")},
              std::tuple{server_, serverAddress_, QStringLiteral("kv1")}}) {
            inNamespace(ns, {QStringLiteral("addr"), QStringLiteral("add"),
                             address + QStringLiteral("/24"), QStringLiteral("dev"), device});
            inNamespace(
                ns, {QStringLiteral("link"), QStringLiteral("set"), device, QStringLiteral("up")});
            // Loopback is raised too, since a fresh namespace starts with lo down.
            inNamespace(ns, {QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("lo"),
                             QStringLiteral("up")});
        }
    } catch (...) {
        // Half made: nothing of it stays behind.
        removeNamespaces();
        throw;
    }
}

NetLink::~NetLink() {
    removeNamespaces();
}

// Deletion errors are swallowed, so this can run after a half-finished constructor as well as in
// the destructor.
void NetLink::removeNamespaces() const {
    for (const QString& ns : {client_, server_}) {
        try {
            ip({QStringLiteral("netns"), QStringLiteral("del"), ns});
        } catch (const std::exception&) {
            // not made, or gone already
        }
    }
}

void NetLink::enterClient() const {
    const QByteArray path = QStringLiteral("/run/netns/%1").arg(client_).toLocal8Bit();
    const int fd = open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || setns(fd, CLONE_NEWNET) != 0)
        throw std::runtime_error("cannot enter the client's network namespace");
    // Once setns has succeeded, the thread stays in the namespace after the descriptor is closed.
    close(fd);
}

void NetLink::cut() {
    // Only the client's end goes down, so the addresses stay in place and mend needs only to raise
    // the link again.
    inNamespace(client_, {QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("kv0"),
                          QStringLiteral("down")});
}

void NetLink::mend() {
    inNamespace(client_, {QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("kv0"),
                          QStringLiteral("up")});
}

} // namespace kavelon::test
