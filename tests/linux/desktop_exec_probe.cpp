// Starts a desktop file the way GLib's launchers do and waits for the
// program it names; that program's output is ours. Exit status: the
// program's, or 100 and up when GLib refused the file.
#include <cstdio>
#include <gio/gdesktopappinfo.h>
#include <sys/wait.h>

namespace {

void RememberPid(GDesktopAppInfo*, GPid pid, gpointer data)
{
    *static_cast<GPid*>(data) = pid;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: desktop_exec_probe FILE.desktop\n");
        return 100;
    }
    GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(argv[1]);
    if (!info) {
        std::fprintf(stderr, "GLib does not accept %s\n", argv[1]);
        return 101;
    }
    GPid pid = 0;
    GError* error = nullptr;
    const gboolean started =
        g_desktop_app_info_launch_uris_as_manager(info, nullptr, nullptr, G_SPAWN_DO_NOT_REAP_CHILD,
                                                  nullptr, nullptr, RememberPid, &pid, &error);
    g_object_unref(info);
    if (!started || pid <= 0) {
        std::fprintf(stderr, "GLib could not start it: %s\n", error ? error->message : "?");
        return 102;
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return 103;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 104;
}
