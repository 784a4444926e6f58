#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>
#include <xcb/xcb.h>

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include "platform/Display.h"
#include "platform/linux/user_folders.h"

namespace pictoday {

namespace {

bool WaylandSocketExists()
{
    const std::string name = posix::Env("WAYLAND_DISPLAY");
    if (name.empty())
        return false;
    const std::string path =
        name.front() == '/' ? name : posix::Env("XDG_RUNTIME_DIR") + "/" + name;
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// A message Qt gave while its window system started, kept with its context.
struct HeldMessage {
    QtMsgType type;
    QByteArray file, function, category;
    int line;
    QString text;
};

QtMessageHandler passOn = nullptr;
std::vector<HeldMessage> held;

std::string StartFailure()
{
    const std::string wayland = posix::Env("WAYLAND_DISPLAY");
    for (const HeldMessage& message : held)
        if (message.text.contains(QLatin1String("Could not find the Qt platform plugin \"wayland")))
            return "pictoday: cannot open a window on the Wayland display " + wayland +
                   ": Qt's Wayland platform plugin is not installed (package qt6-wayland)";
    const std::string display = posix::Env("DISPLAY");
    return "pictoday: no Qt platform plugin could open the display (WAYLAND_DISPLAY=" +
           (wayland.empty() ? std::string("unset") : wayland) +
           ", DISPLAY=" + (display.empty() ? std::string("unset") : display) + ")";
}

void Hold(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", StartFailure().c_str());
        std::fflush(stderr);
        std::_Exit(1);
    }
    held.push_back({type, context.file, context.function, context.category, context.line, text});
}

} // namespace

std::string DisplayProblem()
{
    const std::string platform = posix::Env("QT_QPA_PLATFORM");
    if (!platform.empty() && platform.rfind("xcb", 0) != 0 && platform.rfind("wayland", 0) != 0)
        return {}; // offscreen, vnc...: nothing to reach
    if (platform.rfind("xcb", 0) != 0 && WaylandSocketExists())
        return {};
    const std::string display = posix::Env("DISPLAY");
    const std::string wayland = posix::Env("WAYLAND_DISPLAY");
    if (display.empty() && !wayland.empty())
        return "pictoday: no display to open a window on (nothing listens at WAYLAND_DISPLAY=" +
               wayland + ", and DISPLAY is not set)";
    if (display.empty())
        return "pictoday: no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is "
               "set)";
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool failed = xcb_connection_has_error(connection) != 0;
    xcb_disconnect(connection);
    if (failed)
        return "pictoday: cannot connect to the display " + display;
    return {};
}

WindowSystemStart::WindowSystemStart()
{
    held.clear();
    passOn = qInstallMessageHandler(Hold);
}

WindowSystemStart::~WindowSystemStart()
{
    qInstallMessageHandler(passOn);
    const auto text = [](const QByteArray& bytes) {
        return bytes.isNull() ? nullptr : bytes.data();
    };
    for (const HeldMessage& m : held) {
        const QMessageLogContext context(text(m.file), m.line, text(m.function), text(m.category));
        qt_message_output(m.type, context, m.text);
    }
    held.clear();
}

} // namespace pictoday
