// The program in a Wayland session (weston): through Xwayland where an X display is there, since
// only X11 lets the program place its windows; and on pure Wayland, each modal window named to
// the compositor as the child of its owner, which keeps it above the owner.

#include "common/TempDatabase.h"
#include "common/WaitFor.h"
#include "desktop/WestonSession.h"

#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

using kavelon::test::TempDatabase;
using kavelon::test::waitFor;
using kavelon::test::WestonSession;

namespace {

struct Program {
    QProcess process;
    QByteArray said;

    ~Program() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(60000);
        }
    }
    bool saidSoFar(const QByteArray& text) {
        said += process.readAllStandardError();
        return said.contains(text);
    }
};

} // namespace

TEST(WaylandSession, TheProgramUsesXwaylandUnlessThePlatformIsChosen) {
    WestonSession session(WestonSession::X::WithXwayland);
    ASSERT_TRUE(session.failure().isEmpty()) << session.failure().toStdString();
    TempDatabase database;

    Program onX;
    onX.process.setProcessEnvironment(session.environment());
    onX.process.setWorkingDirectory(database.folder());
    onX.process.start(QStringLiteral(KAVELON_BUILD_DIR "/Kavelon"), {});
    ASSERT_TRUE(onX.process.waitForStarted(60000));
    EXPECT_TRUE(waitFor([&] {
                    return session.hasXWindow(onX.process.processId(), QStringLiteral("Главная")) ||
                           onX.process.state() == QProcess::NotRunning;
                }) &&
                onX.process.state() == QProcess::Running)
        << onX.process.readAllStandardError().toStdString();

    // The user's choice stands: the main window goes to the compositor as a Wayland toplevel.
    Program onWayland;
    QProcessEnvironment env = session.environment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    env.insert(QStringLiteral("WAYLAND_DEBUG"), QStringLiteral("client"));
    onWayland.process.setProcessEnvironment(env);
    onWayland.process.setWorkingDirectory(database.folder());
    onWayland.process.start(QStringLiteral(KAVELON_BUILD_DIR "/Kavelon"), {});
    ASSERT_TRUE(onWayland.process.waitForStarted(60000));
    EXPECT_TRUE(waitFor([&] {
                    return onWayland.saidSoFar("set_title(\"Главная\")") ||
                           onWayland.process.state() == QProcess::NotRunning;
                }) &&
                onWayland.process.state() == QProcess::Running)
        << onWayland.said.right(2000).toStdString();
    EXPECT_FALSE(session.hasXWindow(onWayland.process.processId(), QStringLiteral("Главная")));
}

// The window tests' own case of modal showing, run on the compositor: the journal shown from the
// main window. The protocol log shows what reached the compositor.
TEST(WaylandSession, AModalWindowIsTheChildOfItsOwnerOnPureWayland) {
    WestonSession session(WestonSession::X::Without);
    ASSERT_TRUE(session.failure().isEmpty()) << session.failure().toStdString();
    QProcess windows;
    QProcessEnvironment env = session.environment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    env.insert(QStringLiteral("WAYLAND_DEBUG"), QStringLiteral("client"));
    windows.setProcessEnvironment(env);
    windows.start(QStringLiteral(KAVELON_BUILD_DIR "/tests/test_windows"),
                  {QStringLiteral("--gtest_filter=ModalShowing."
                                  "EachWindowNamesItsOwnerToTheWindowSystem")});
    ASSERT_TRUE(windows.waitForFinished(300000));
    const QString said = QString::fromUtf8(windows.readAllStandardError());
    const QString out = QString::fromUtf8(windows.readAllStandardOutput());
    EXPECT_EQ(windows.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("[  PASSED  ] 1 test"))) << out.toStdString();
    // A toplevel named the child of another: the journal of the main window.
    static const QRegularExpression parent(
        QStringLiteral("xdg_toplevel@\\d+\\.set_parent\\(xdg_toplevel@\\d+\\)"));
    EXPECT_TRUE(parent.match(said).hasMatch()) << said.right(3000).toStdString();
}
