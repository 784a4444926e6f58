// The end-to-end tests' hands and eyes inside Wine: finds windows by title,
// clicks and types through the system's input queue, reads the wallpaper.
//
//   probe find TITLE          one line per top-level window titled TITLE: handle
//                             visible iconic frameX frameY clientX clientY clientW clientH
//   probe click X Y [COUNT]   left clicks at a screen point (2: a double-click)
//   probe rclick X Y          a right click
//   probe key VK              presses and releases a virtual key
//   probe type TEXT           types the text in one go (keys of the keyboard
//                             layout, with Shift where they need it)
//   probe foreground          the handle of the window the keyboard's input goes to
//   probe close HANDLE        asks a window to close (WM_CLOSE)
//   probe minimize HANDLE     the title bar's minimise (SC_MINIMIZE)
//   probe wallpaper [PATH]    prints the desktop wallpaper's path, or sets it
//   probe list                every window: handle class title visible x y w h
//   probe resources EXE       "NAME VALUE" for each text of the version information,
//                             "icon", "manifest" and the manifest's text, as
//                             Windows reads them
#include <windows.h>

#include <winver.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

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

bool CursorAt(int x, int y)
{
    POINT at{};
    return GetCursorPos(&at) && at.x == x && at.y == y;
}

[[noreturn]] void CursorLost(int x, int y, const char* when)
{
    POINT at{};
    GetCursorPos(&at);
    std::fprintf(stderr, "probe: the cursor is at %ld,%ld, not %d,%d, %s\n", at.x, at.y, x, y,
                 when);
    std::exit(1);
}

// For a while after a move (a tenth of a second here) Wine's X11 driver
// puts the cursor back where the pointer was, so a click sent at once
// would land on the last place clicked: the press waits until the cursor
// has stayed at the point for 0.4 s.
void MoveCursor(int x, int y)
{
    constexpr DWORD kSettled = 400, kPatience = 10000;
    SetCursorPos(x, y);
    const DWORD start = GetTickCount();
    DWORD arrived = start;
    while (!CursorAt(x, y) || GetTickCount() - arrived < kSettled) {
        if (GetTickCount() - start > kPatience)
            CursorLost(x, y, "10 s after the move");
        if (!CursorAt(x, y))
            arrived = GetTickCount();
        Sleep(10);
    }
}

void Click(int x, int y, DWORD down, DWORD up, int count)
{
    MoveCursor(x, y);
    // Each button event carries the point, whatever the cursor did meanwhile.
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    INPUT press[2] = {};
    for (INPUT& input : press) {
        input.type = INPUT_MOUSE;
        input.mi.dx = (x * 65536 + width - 1) / width;
        input.mi.dy = (y * 65536 + height - 1) / height;
    }
    press[0].mi.dwFlags = down | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    press[1].mi.dwFlags = up | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    for (int i = 0; i < count; ++i) {
        Send(press, 2);
        Sleep(60);
    }
    if (!CursorAt(x, y))
        CursorLost(x, y, "after the click");
}

// All presses and releases in one call, so that nothing else comes in
// between them (a list's type-ahead restarts after a pause).
void Type(const std::string& text)
{
    std::vector<INPUT> keys;
    const auto press = [&keys](WORD vk, DWORD flags) {
        INPUT key{};
        key.type = INPUT_KEYBOARD;
        key.ki.wVk = vk;
        key.ki.dwFlags = flags;
        keys.push_back(key);
    };
    for (const char c : text) {
        const SHORT scan = VkKeyScanA(c);
        const bool shift = HIBYTE(scan) == 1;
        if (scan == -1 || (HIBYTE(scan) != 0 && !shift)) {
            std::fprintf(stderr, "probe: '%c' needs more than Shift and one key\n", c);
            std::exit(2);
        }
        if (shift)
            press(VK_SHIFT, 0);
        press(LOBYTE(scan), 0);
        press(LOBYTE(scan), KEYEVENTF_KEYUP);
        if (shift)
            press(VK_SHIFT, KEYEVENTF_KEYUP);
    }
    Send(keys.data(), UINT(keys.size()));
}

int PrintResources(const char* exe)
{
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(exe, &ignored);
    std::string info(size, '\0');
    if (size && GetFileVersionInfoA(exe, 0, size, info.data())) {
        for (const char* name :
             {"CompanyName", "FileDescription", "FileVersion", "InternalName", "LegalCopyright",
              "OriginalFilename", "ProductName", "ProductVersion"}) {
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
    if (command == "type" && argc == 3) {
        Type(argv[2]);
        return 0;
    }
    if (command == "foreground" && argc == 2) {
        std::printf("%llu\n", static_cast<unsigned long long>(
                                  reinterpret_cast<UINT_PTR>(GetForegroundWindow())));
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
