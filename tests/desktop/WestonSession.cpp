/*
 * Starts a headless weston compositor with a fixed socket name inside the private runtime_ folder,
 * optionally with Xwayland, and gives tests the environment to run a program on it. The
 * constructor waits on weston's merged output until the desktop shell has loaded and, with
 * Xwayland, until the X display has been announced. It then connects to that display; a failure
 * stops it with the reason in failure_. hasXWindow walks the X window tree over that connection to
 * find a program's window by process id and title. The destructor disconnects and then stops
 * weston.
 */
#include "desktop/WestonSession.h"

#include "common/WaitFor.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <sys/stat.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <functional>

namespace kavelon::test {

namespace {

constexpr int startLimitMs = 60000;
// The socket lives inside runtime_, so this fixed name only has to be unique within that folder.
const QString socketName = QStringLiteral("kavelon-test");

template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;
template <typename T> Reply<T> reply(T* raw) {
    return Reply<T>(raw, &std::free);
}

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    auto answer = reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
        nullptr));
    return answer ? answer->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

QByteArray property(xcb_connection_t* connection, xcb_window_t window, const char* name,
                    xcb_atom_t type) {
    auto answer = reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, atom(connection, name), type, 0, 4096),
        nullptr));
    // Returns raw bytes, or empty when the reply fails or the property is missing or of another
    // type.
    if (!answer || answer->type != type)
        return {};
    return {static_cast<const char*>(xcb_get_property_value(answer.get())),
            xcb_get_property_value_length(answer.get())};
}

} // namespace

WestonSession::WestonSession(X x) {
    // Xwayland makes its socket there and fails when the folder is missing (Xvfb makes it).
    if (x == X::WithXwayland && !QDir(QStringLiteral("/tmp/.X11-unix")).exists()) {
        QDir().mkpath(QStringLiteral("/tmp/.X11-unix"));
        ::chmod("/tmp/.X11-unix", 01777);
    }
    // Owner-only access (0700), the mode expected of an XDG_RUNTIME_DIR.
    QFile::setPermissions(runtime_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QStringList arguments{QStringLiteral("--backend=headless-backend.so"),
                          QStringLiteral("--socket=") + socketName,
                          QStringLiteral("--no-config"),
                          QStringLiteral("--idle-time=0"),
                          QStringLiteral("--width=1280"),
                          QStringLiteral("--height=1024")};
    if (x == X::WithXwayland)
        arguments << QStringLiteral("--xwayland");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
    // Removing DISPLAY and WAYLAND_DISPLAY means weston inherits no outer display to connect to.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    compositor_ = std::make_unique<QProcess>();
    compositor_->setProcessEnvironment(env);
    // Merged channels let the readiness lines be found in one stream, whichever channel weston
    // writes them to.
    compositor_->setProcessChannelMode(QProcess::MergedChannels);
    compositor_->start(QStringLiteral("weston"), arguments);
    if (!compositor_->waitForStarted(startLimitMs)) {
        failure_ = QStringLiteral("weston does not start: ") + compositor_->errorString();
        return;
    }
    // The desktop shell is loaded after the socket and Xwayland's display are set up: its line
    // in the log says the compositor takes clients.
    QByteArray said;
    // Captures the display with its colon, e.g. ":1" from "xserver listening on display :1".
    static const QRegularExpression xDisplay(
        QStringLiteral("xserver listening on display (:\\d+)"));
    const bool up = waitFor([&] {
        compositor_->waitForReadyRead(100);
        said += compositor_->readAll();
        const bool shell = said.contains("desktop-shell.so");
        // Without Xwayland the shell line alone is enough.
        const bool xReady = x == X::Without || xDisplay.match(QString::fromUtf8(said)).hasMatch();
        return (shell && xReady) || compositor_->state() != QProcess::Running;
    });
    if (!up || compositor_->state() != QProcess::Running) {
        // The whole output gathered so far becomes the failure message.
        failure_ = QStringLiteral("weston does not come up: ") + QString::fromUtf8(said);
        return;
    }
    if (x == X::WithXwayland) {
        // The wait ended with weston running, so this same pattern has already matched the same
        // text and the capture is not empty.
        display_ = xDisplay.match(QString::fromUtf8(said)).captured(1);
        // The first X client makes weston start Xwayland.
        connection_ = xcb_connect(display_.toLatin1().constData(), nullptr);
        // The connection is kept even when it failed, and the destructor disconnects it.
        if (xcb_connection_has_error(connection_))
            failure_ = QStringLiteral("cannot connect to Xwayland at ") + display_;
    }
}

WestonSession::~WestonSession() {
    if (connection_)
        xcb_disconnect(connection_);
    if (compositor_ && compositor_->state() != QProcess::NotRunning) {
        compositor_->terminate();
        if (!compositor_->waitForFinished(startLimitMs)) {
            compositor_->kill();
            compositor_->waitForFinished(startLimitMs);
        }
    }
}

// Clears QT_QPA_PLATFORM so Qt chooses the platform itself. DISPLAY is set only when Xwayland
// runs, so an X connection can reach only this compositor's server.
QProcessEnvironment WestonSession::environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
    env.insert(QStringLiteral("WAYLAND_DISPLAY"), socketName);
    env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    env.remove(QStringLiteral("XAUTHORITY"));
    if (display_.isEmpty())
        env.remove(QStringLiteral("DISPLAY"));
    else
        env.insert(QStringLiteral("DISPLAY"), display_);
    return env;
}

bool WestonSession::hasXWindow(qint64 pid, const QString& title) {
    // Without Xwayland there is no connection, so no X window can be found.
    if (!connection_)
        return false;
    // weston's X window manager keeps no client list: the program's windows are found in the tree
    // (inside the manager's frames).
    const xcb_atom_t utf8 = atom(connection_, "UTF8_STRING");
    // Held in a std::function so the lambda can call itself on each child.
    std::function<bool(xcb_window_t, int)> search = [&](xcb_window_t window, int depth) {
        const QByteArray owner = property(connection_, window, "_NET_WM_PID", XCB_ATOM_CARDINAL);
        // A match needs a 4-byte _NET_WM_PID equal to pid and a UTF-8 _NET_WM_NAME equal to title.
        if (owner.size() == 4 && *reinterpret_cast<const uint32_t*>(owner.constData()) == pid &&
            QString::fromUtf8(property(connection_, window, "_NET_WM_NAME", utf8)) == title)
            return true;
        // At depth 0 the window itself is checked but its children are not listed.
        if (depth == 0)
            return false;
        auto tree =
            reply(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr));
        if (!tree)
            return false;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
            if (search(children[i], depth - 1))
                return true;
        return false;
    };
    // Depth 3 checks the root and three levels below it, so a client inside a frame, root to frame
    // to client, is found two levels down.
    return search(xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root, 3);
}

} // namespace kavelon::test
