/*
 * Runs an Xvfb server on a display it picks itself, optionally with openbox managing it, and reads
 * the X state of the program under test back through one xcb connection. The constructor brings
 * things up in order (server, connection, manager, probe window) and stops at the first failure,
 * leaving the reason in failure_ and the later members unset. Queries go through atom and
 * property32, which intern a name and fetch a 32-bit property. With a manager, windows and the
 * active one come from its root properties; without one, from the root's viewable children and the
 * input focus. Input runs xdotool with this session's environment, and settle uses the probe
 * window to wait until the manager has caught up.
 */
#include "desktop/DesktopSession.h"

#include "common/WaitFor.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace kavelon::test {

namespace {

// Upper bound for each process start, each wait for an exit and each xdotool run: sixty seconds.
constexpr int startLimitMs = 60000;

// xcb hands each reply back as malloc'd memory the caller owns; wrapping it with free releases it
// on every return path, and a failed request leaves a null wrapper.
template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;
template <typename T> Reply<T> reply(T* raw) {
    return Reply<T>(raw, &std::free);
}

} // namespace

DesktopSession::DesktopSession(Manager manager) {
    // The server picks a display nobody uses and writes its number once it takes connections;
    // -noreset keeps it from resetting (and refusing connections meanwhile) whenever its last
    // client leaves.
    server_ = std::make_unique<QProcess>();
    // Keeps stdout apart from stderr, so the display number is read from stdout alone and stderr
    // stays whole for the failure message.
    server_->setProcessChannelMode(QProcess::SeparateChannels);
    // -displayfd 1 sends the display number to descriptor 1, which is the stdout read below.
    server_->start(QStringLiteral("Xvfb"),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"),
                    QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-screen"),
                    QStringLiteral("0"), QStringLiteral("1280x1024x24")});
    if (!server_->waitForStarted(startLimitMs)) {
        failure_ = QStringLiteral("Xvfb does not start: ") + server_->errorString();
        return;
    }
    QByteArray said;
    // Reads in 100 ms steps until a whole line has arrived or the server has exited; an early exit
    // ends the wait and is then caught by the number check.
    const bool numbered = waitFor([&] {
        server_->waitForReadyRead(100);
        said += server_->readAllStandardOutput();
        return said.contains('\n') || server_->state() != QProcess::Running;
    });
    bool isNumber = false;
    // For example, output "99\n" trims to 99 and gives the display ":99"; no output, or output
    // that is not a number, fails the session with Xvfb's stderr.
    const int number = said.trimmed().toInt(&isNumber);
    if (!numbered || !isNumber) {
        failure_ = QStringLiteral("Xvfb gave no display number: ") +
                   QString::fromLocal8Bit(server_->readAllStandardError());
        return;
    }
    display_ = QStringLiteral(":%1").arg(number);

    // xcb_connect returns a connection object even when it fails, so the error is read with
    // xcb_connection_has_error; the destructor disconnects it either way.
    connection_ = xcb_connect(display_.toLatin1().constData(), nullptr);
    if (xcb_connection_has_error(connection_)) {
        failure_ = QStringLiteral("cannot connect to ") + display_;
        return;
    }
    // The first screen's root: the manager's properties are read from it and the probe window is
    // created under it.
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    if (manager == Manager::None)
        return;

    manager_ = std::make_unique<QProcess>();
    // Gives openbox DISPLAY set to this server, so it manages this display and not the one the
    // tests were started from.
    manager_->setProcessEnvironment(environment());
    manager_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    manager_->start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    if (!manager_->waitForStarted(startLimitMs)) {
        failure_ = QStringLiteral("openbox does not start: ") + manager_->errorString();
        return;
    }
    // The manager is running once its check window stands on the root.
    const bool managing = waitFor([&] {
        const auto check = property32(root_, "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW);
        // Also ends the wait once openbox has exited, which the state check below then reports as
        // a failure.
        return (!check.empty() && check[0] != 0) || manager_->state() != QProcess::Running;
    });
    if (!managing || manager_->state() != QProcess::Running) {
        failure_ = QStringLiteral("openbox does not manage the display");
        return;
    }

    // A window of the tests' own, never shown, to see when the manager has caught up.
    probe_ = xcb_generate_id(connection_);
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, probe_, root_, 0, 0, 10, 10, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_flush(connection_);
}

// Disconnects first, then stops the manager before the server it runs on; each gets terminate and
// is killed only if it is still running after the limit.
DesktopSession::~DesktopSession() {
    if (connection_)
        xcb_disconnect(connection_);
    // Skips a process that was never created, because the constructor returned early, or that has
    // already exited.
    for (auto* process : {manager_.get(), server_.get()}) {
        if (!process || process->state() == QProcess::NotRunning)
            continue;
        process->terminate();
        if (!process->waitForFinished(startLimitMs)) {
            process->kill();
            process->waitForFinished(startLimitMs);
        }
    }
}

// Reads the first screen from the setup data the connection already holds, so there is no round
// trip; with the arguments above this gives 1280x1024.
QSize DesktopSession::screenSize() const {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    return {screen->width_in_pixels, screen->height_in_pixels};
}

// Starts from the tests' own environment: DISPLAY points at this server, Qt is told to use xcb,
// and WAYLAND_DISPLAY and XAUTHORITY are removed so no other session's values are inherited.
QProcessEnvironment DesktopSession::environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display_);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("XAUTHORITY"));
    return env;
}

// only_if_exists is 0, so an unknown name is created rather than refused; XCB_ATOM_NONE comes back
// only when the reply fails.
unsigned int DesktopSession::atom(const char* name) const {
    auto answer = reply(xcb_intern_atom_reply(
        connection_,
        xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    return answer ? answer->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// Asks for at most 4096 32-bit units from offset 0; a failed reply, or a property whose format is
// not 32 (a missing property reports format 0), gives an empty vector.
std::vector<unsigned int> DesktopSession::property32(XWindow window, const char* name,
                                                     unsigned int type) const {
    auto answer = reply(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, atom(name), type, 0, 4096), nullptr));
    if (!answer || answer->format != 32)
        return {};
    const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(answer.get()));
    // The value length is in bytes, so 12 bytes give three windows.
    return {values, values + xcb_get_property_value_length(answer.get()) / 4};
}

// Keeps the order of topLevels, bottom to top, filtered to windows whose _NET_WM_PID equals pid; a
// window without that property never matches.
std::vector<XWindow> DesktopSession::stackingOf(qint64 pid) const {
    std::vector<XWindow> out;
    for (XWindow w : topLevels()) {
        const auto owner = property32(w, "_NET_WM_PID", XCB_ATOM_CARDINAL);
        if (!owner.empty() && owner[0] == pid)
            out.push_back(w);
    }
    return out;
}

// When titles repeat, the lowest matching window in the stacking is returned.
XWindow DesktopSession::windowNamed(qint64 pid, const QString& wanted) const {
    for (XWindow w : stackingOf(pid))
        if (title(w) == wanted)
            return w;
    return 0;
}

// Only a _NET_WM_NAME of type UTF8_STRING yields text; a window without one gives an empty string.
QString DesktopSession::title(XWindow window) const {
    auto answer =
        reply(xcb_get_property_reply(connection_,
                                     xcb_get_property(connection_, 0, window, atom("_NET_WM_NAME"),
                                                      atom("UTF8_STRING"), 0, 4096),
                                     nullptr));
    if (!answer)
        return {};
    return QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(answer.get())),
                             xcb_get_property_value_length(answer.get()));
}

XWindow DesktopSession::transientFor(XWindow window) const {
    const auto owner = property32(window, "WM_TRANSIENT_FOR", XCB_ATOM_WINDOW);
    return owner.empty() ? 0 : owner[0];
}

// One round trip per atom; an atom whose name lookup fails is left out of the list.
QStringList DesktopSession::states(XWindow window) const {
    QStringList names;
    for (unsigned int a : property32(window, "_NET_WM_STATE", XCB_ATOM_ATOM)) {
        auto answer =
            reply(xcb_get_atom_name_reply(connection_, xcb_get_atom_name(connection_, a), nullptr));
        if (answer)
            names << QString::fromLatin1(xcb_get_atom_name_name(answer.get()),
                                         xcb_get_atom_name_name_length(answer.get()));
    }
    return names;
}

std::vector<XWindow> DesktopSession::topLevels() const {
    if (manager_)
        return property32(root_, "_NET_CLIENT_LIST_STACKING", XCB_ATOM_WINDOW);
    // Without a manager the root's children, bottom to top, those shown.
    std::vector<XWindow> shown;
    auto tree =
        reply(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr));
    if (!tree)
        return shown;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    // The query lists children bottom to top, and only viewable ones are kept, so unmapped windows
    // such as the probe are skipped.
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        auto attributes = reply(xcb_get_window_attributes_reply(
            connection_, xcb_get_window_attributes(connection_, children[i]), nullptr));
        if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE)
            shown.push_back(children[i]);
    }
    return shown;
}

XWindow DesktopSession::activeWindow() const {
    if (!manager_) {
        // No manager sets _NET_ACTIVE_WINDOW here, so the window holding the input focus is
        // returned in its place.
        auto focus = reply(
            xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
        return focus ? focus->focus : 0;
    }
    const auto active = property32(root_, "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW);
    return active.empty() ? 0 : active[0];
}

// The size comes from the window's own geometry, but the position comes from translating its
// origin to the root, because after reparenting the geometry is relative to the manager's frame.
QRect DesktopSession::clientArea(XWindow window) const {
    auto geometry =
        reply(xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr));
    auto origin = reply(xcb_translate_coordinates_reply(
        connection_, xcb_translate_coordinates(connection_, window, root_, 0, 0), nullptr));
    if (!geometry || !origin)
        return {};
    return {origin->dst_x, origin->dst_y, geometry->width, geometry->height};
}

QRect DesktopSession::frame(XWindow window) const {
    // The extents are left, right, top, bottom, hence the index order below: extents 1, 1, 20, 4
    // turn a 100x100 client at (10,30) into a 102x124 frame at (9,10).
    const auto extents = property32(window, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL);
    const QRect client = clientArea(window);
    if (extents.size() != 4)
        return client;
    return client.adjusted(-int(extents[0]), -int(extents[2]), int(extents[1]), int(extents[3]));
}

void DesktopSession::closeBox(XWindow window) const {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom("_NET_CLOSE_WINDOW");
    event.data.data32[0] = XCB_CURRENT_TIME;
    event.data.data32[1] = 2; // from a pager or the like: the user's own request
    // Sent to the root with the substructure masks, which is how a client message reaches the
    // window manager rather than the window itself.
    xcb_send_event(connection_, 0, root_,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(connection_);
}

// True only for a normal exit with code 0 within the limit; the tool's output is never read.
bool DesktopSession::run(const QString& program, const QStringList& arguments) const {
    QProcess tool;
    tool.setProcessEnvironment(environment());
    tool.start(program, arguments);
    return tool.waitForFinished(startLimitMs) && tool.exitStatus() == QProcess::NormalExit &&
           tool.exitCode() == 0;
}

// The result of run is dropped, so a failing xdotool call does not stop the test here.
void DesktopSession::key(const QString& keys) const {
    run(QStringLiteral("xdotool"), {QStringLiteral("key"), keys});
}

void DesktopSession::click(QPoint at) const {
    run(QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
         QStringLiteral("click"), QStringLiteral("1")});
}

bool DesktopSession::settle() const {
    // The manager answers a request for frame extents in turn with everything sent before it.
    xcb_delete_property(connection_, probe_, atom("_NET_FRAME_EXTENTS"));
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = probe_;
    event.type = atom("_NET_REQUEST_FRAME_EXTENTS");
    xcb_send_event(connection_, 0, root_,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(connection_);
    // Ends when the property holds all four extents; false when waitFor gives up.
    return waitFor(
        [&] { return property32(probe_, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL).size() == 4; });
}

} // namespace kavelon::test
