/*
 * Holds back Qt's log messages while the application object is built, so that a failed start of
 * the window system ends with one plain line. The constructor picks the platform and installs a
 * handler that stores each message in a shared list guarded by one mutex. A fatal message instead
 * prints the failure line built from all stored texts and exits with code 1. `succeeded()`, which
 * the destructor also runs, deletes the list, reinstalls the previous handler and replays the
 * stored messages through it; any later call returns at once.
 */
#include "windows/shell/WindowSystemStart.h"

#include <QByteArray>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace kavelon {

namespace {

// `QMessageLogContext` holds only pointers, so its strings are copied into byte arrays here to
// stay valid until the message is replayed.
struct HeldMessage {
    QtMsgType type;
    QByteArray file;
    int line;
    QByteArray function;
    QByteArray category;
    QString text;
};

QtMessageHandler previousHandler = nullptr;
// Null outside the watched span, and then non-fatal messages are dropped.
std::vector<HeldMessage>* held = nullptr;
std::mutex heldLock;

QString programName() {
    // The application object is not built yet: the name comes from the process itself.
    const QString path = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return path.isEmpty() ? QStringLiteral("Kavelon") : QFileInfo(path).fileName();
}

void holdOrEnd(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
        QStringList reported;
        {
            std::lock_guard lock(heldLock);
            if (held)
                for (const HeldMessage& m : *held)
                    reported << m.text;
        }
        // The fatal text goes last, after everything held, so `failureLine` can search every
        // report for the refusal.
        reported << text;
        const QString line =
            WindowSystemStart::failureLine(programName(), reported, qEnvironmentVariable("DISPLAY"),
                                           qEnvironmentVariable("QT_QPA_PLATFORM"));
        std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
        std::fflush(stderr);
        // Qt is half built: nothing of it may run on the way out.
        std::_Exit(1);
    }
    std::lock_guard lock(heldLock);
    if (!held)
        return;
    held->push_back({type, QByteArray(context.file), context.line, QByteArray(context.function),
                     QByteArray(context.category), text});
}

} // namespace

WindowSystemStart::WindowSystemStart() {
    const QByteArray platform = preferredPlatform(qgetenv("QT_QPA_PLATFORM"), qgetenv("DISPLAY"));
    if (!platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", platform);
    std::lock_guard lock(heldLock);
    held = new std::vector<HeldMessage>;
    previousHandler = qInstallMessageHandler(holdOrEnd);
}

void WindowSystemStart::succeeded() {
    std::vector<HeldMessage> messages;
    {
        std::lock_guard lock(heldLock);
        if (!held)
            return;
        messages = std::move(*held);
        delete held;
        held = nullptr;
        qInstallMessageHandler(previousHandler);
    }
    for (const HeldMessage& m : messages) {
        // An absent string is kept apart from an empty one by `isNull`, so the rebuilt context
        // gets null exactly where the original one had null.
        const QMessageLogContext context(m.file.isNull() ? nullptr : m.file.constData(), m.line,
                                         m.function.isNull() ? nullptr : m.function.constData(),
                                         m.category.isNull() ? nullptr : m.category.constData());
        if (previousHandler)
            previousHandler(m.type, context, m.text);
        else
            qt_message_output(m.type, context, m.text);
    }
}

WindowSystemStart::~WindowSystemStart() {
    succeeded();
}

QByteArray WindowSystemStart::preferredPlatform(const QByteArray& chosen,
                                                const QByteArray& display) {
    // Example: with `chosen` empty and `display` ":0" this gives "xcb". With `chosen` "wayland",
    // or with no display, it gives empty and leaves the environment as it is.
    return chosen.isEmpty() && !display.isEmpty() ? QByteArrayLiteral("xcb") : QByteArray();
}

QString WindowSystemStart::failureLine(const QString& programName, const QStringList& reported,
                                       const QString& display, const QString& platform) {
    const bool refused = std::any_of(reported.begin(), reported.end(), [](const QString& m) {
        return m.contains(QLatin1String("could not connect to display"));
    });
    // Unset counts as xcb. Example: no platform and no DISPLAY gives "Kavelon: no display …",
    // while "wayland" without a refusal message gives the last line.
    const QString windowSystem = platform.isEmpty() ? QStringLiteral("xcb") : platform;
    if (refused || windowSystem == QLatin1String("xcb")) {
        if (display.isEmpty())
            return QStringLiteral("%1: no display to show the windows on (DISPLAY is not set)")
                .arg(programName);
        return QStringLiteral(
                   "%1: cannot connect to the display \"%2\"; the windows cannot be shown")
            .arg(programName, display);
    }
    return QStringLiteral(
               "%1: the window system \"%2\" cannot be started; the windows cannot be shown")
        .arg(programName, windowSystem);
}

} // namespace kavelon
