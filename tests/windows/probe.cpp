// The end-to-end tests' hands and eyes inside Wine: finds windows by title,
// clicks and types through the system's input queue, reads the wallpaper.
//
//   probe find TITLE          one line per top-level window titled TITLE: handle
//                             visible iconic frameX frameY clientX clientY clientW clientH
//   probe click X Y [COUNT]   left clicks at a screen point (2: a double-click)
//   probe rclick X Y          a right click
//   probe key VK              presses and releases a virtual key
//   probe close HANDLE        asks a window to close (WM_CLOSE)
//   probe minimize HANDLE     the title bar's minimise (SC_MINIMIZE)
//   probe wallpaper [PATH]    prints the desktop wallpaper's path, or sets it
//   probe list                every window: handle class title visible x y w h
//   probe resources EXE       "version V", "product P", "icon", "manifest" lines and
//                             the manifest's text, as Windows reads them
#include <windows.h>

#include <winver.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct Search {
    std::string title;
};

BOOL CALLBACK PrintIfTitled(HWND window, LPARAM data)
{
    const auto& search = *reinterpret_cast<const Search*>(data);
    char title[512] = {};
    GetWindowTextA(window, title, sizeof title);
    if (search.title != title)
        return TRUE;
    RECT frame{}, client{};
    GetWindowRect(window, &frame);
    GetClientRect(window, &client);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    std::printf("%llu %d %d %ld %ld %ld %ld %ld %ld\n",
                static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(window)),
                IsWindowVisible(window) ? 1 : 0, IsIconic(window) ? 1 : 0, frame.left, frame.top,
                origin.x, origin.y, client.right - client.left, client.bottom - client.top);
    return TRUE;
}

void PrintWindow(HWND window, int depth)
{
    char title[256] = {}, cls[256] = {};
    GetWindowTextA(window, title, sizeof title);
    GetClassNameA(window, cls, sizeof cls);
    RECT r{};
    GetWindowRect(window, &r);
    std::printf("%*s%llu [%s] \"%s\" %d %ld %ld %ld %ld\n", depth * 2, "",
                static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(window)), cls, title,
                IsWindowVisible(window) ? 1 : 0, r.left, r.top, r.right - r.left, r.bottom - r.top);
}

BOOL CALLBACK PrintChild(HWND window, LPARAM depth)
{
    if (GetParent(window) == nullptr || depth > 0)
        PrintWindow(window, static_cast<int>(depth));
    return TRUE;
}

BOOL CALLBACK PrintTop(HWND window, LPARAM)
{
    PrintWindow(window, 0);
    EnumChildWindows(window, PrintChild, 1);
    return TRUE;
}

HWND Handle(const char* text)
{
    return reinterpret_cast<HWND>(static_cast<UINT_PTR>(std::strtoull(text, nullptr, 10)));
}

void Send(INPUT* inputs, UINT count)
{
    if (SendInput(count, inputs, sizeof(INPUT)) != count) {
        std::fprintf(stderr, "probe: SendInput failed (%lu)\n", GetLastError());
        std::exit(1);
    }
}

void Click(int x, int y, DWORD down, DWORD up, int count)
{
    SetCursorPos(x, y);
    Sleep(50);
    for (int i = 0; i < count; ++i) {
        INPUT press[2] = {};
        press[0].type = press[1].type = INPUT_MOUSE;
        press[0].mi.dwFlags = down;
        press[1].mi.dwFlags = up;
        Send(press, 2);
        Sleep(60);
    }
}

int PrintResources(const char* exe)
{
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(exe, &ignored);
    std::string info(size, '\0');
    if (size && GetFileVersionInfoA(exe, 0, size, info.data())) {
        for (const char* name : {"FileVersion", "ProductName"}) {
            char* text = nullptr;
            UINT length = 0;
            const std::string query = std::string("\\StringFileInfo\\040904B0\\") + name;
            if (VerQueryValueA(info.data(), query.c_str(), reinterpret_cast<void**>(&text),
                               &length))
                std::printf("%s %s\n", name, text);
        }
    }
    HMODULE module = LoadLibraryExA(exe, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module)
        return 1;
    if (FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(14)))
        std::printf("icon\n");
    if (HRSRC manifest = FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24))) {
        const auto* text = static_cast<const char*>(LockResource(LoadResource(module, manifest)));
        std::printf("manifest\n%.*s\n", int(SizeofResource(module, manifest)), text);
    }
    FreeLibrary(module);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "find" && argc == 3) {
        Search search{argv[2]};
        EnumWindows(PrintIfTitled, reinterpret_cast<LPARAM>(&search));
        return 0;
    }
    if (command == "click" && (argc == 4 || argc == 5)) {
        Click(std::atoi(argv[2]), std::atoi(argv[3]), MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP,
              argc == 5 ? std::atoi(argv[4]) : 1);
        return 0;
    }
    if (command == "rclick" && argc == 4) {
        Click(std::atoi(argv[2]), std::atoi(argv[3]), MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP,
              1);
        return 0;
    }
    if (command == "key" && argc == 3) {
        INPUT key[2] = {};
        key[0].type = key[1].type = INPUT_KEYBOARD;
        key[0].ki.wVk = key[1].ki.wVk = static_cast<WORD>(std::atoi(argv[2]));
        key[1].ki.dwFlags = KEYEVENTF_KEYUP;
        Send(key, 2);
        return 0;
    }
    if (command == "close" && argc == 3)
        return PostMessageA(Handle(argv[2]), WM_CLOSE, 0, 0) ? 0 : 1;
    if (command == "minimize" && argc == 3)
        return PostMessageA(Handle(argv[2]), WM_SYSCOMMAND, SC_MINIMIZE, 0) ? 0 : 1;
    if (command == "wallpaper" && argc == 3)
        return SystemParametersInfoA(SPI_SETDESKWALLPAPER, 0, argv[2], SPIF_SENDCHANGE) ? 0 : 1;
    if (command == "wallpaper" && argc == 2) {
        char path[MAX_PATH + 1] = {};
        if (!SystemParametersInfoA(SPI_GETDESKWALLPAPER, sizeof path, path, 0))
            return 1;
        std::printf("%s\n", path);
        return 0;
    }
    if (command == "resources" && argc == 3)
        return PrintResources(argv[2]);
    if (command == "list" && argc == 2) {
        EnumWindows(PrintTop, 0);
        return 0;
    }
    std::fprintf(stderr, "probe: unknown command or wrong arguments\n");
    return 2;
}
