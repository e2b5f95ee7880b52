#pragma once
// A Wayland desktop of the tests' own: weston on its headless back end, with its own runtime
// folder and socket, and, when asked, Xwayland for X clients as a Wayland session has it.
// Everything waits on conditions: the compositor's socket, the line naming its X display.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <memory>

struct xcb_connection_t;

namespace kavelon::test {

class WestonSession {
public:
    enum class X { Without, WithXwayland };
    explicit WestonSession(X x);
    ~WestonSession();
    WestonSession(const WestonSession&) = delete;
    WestonSession& operator=(const WestonSession&) = delete;

    // Empty when the compositor is up; else what failed.
    QString failure() const { return failure_; }

    // Environment for a program of this session: no platform chosen, the session's Wayland
    // socket, and its X display when Xwayland is there (no DISPLAY otherwise).
    QProcessEnvironment environment() const;

    // With Xwayland: true once the process shows an X window with this title.
    bool hasXWindow(qint64 pid, const QString& title);

private:
    QTemporaryDir runtime_;
    std::unique_ptr<QProcess> compositor_;
    QString display_;
    QString failure_;
    xcb_connection_t* connection_ = nullptr;
};

} // namespace kavelon::test
