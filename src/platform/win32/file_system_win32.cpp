/*
 * Gives file access through the ANSI Win32 calls and saves by replacement rather than by writing
 * into the target. A save fills a fresh temporary beside the target, flushes and closes it, then
 * renames it over the target; when one of these steps fails, the temporary is deleted. A separate
 * lock file lets several copies of the program take turns. Saving does not take that lock, so a
 * caller that reads, changes and writes must hold it across all three.
 */
#include <windows.h>

#include <cstdio>

#include "platform/FileSystem.h"
#include "platform/FileSystemTesting.h"

namespace pictoday {

namespace {

// Returned by reference so that SetBeforeReplaceHook can store into it and WriteWholeFile can run
// it. It starts empty, and an empty hook is skipped.
std::function<void()>& BeforeReplaceHook()
{
    static std::function<void()> hook;
    return hook;
}

// A name no other save uses: the process, a counter and the clock.
std::string TemporaryName(const std::string& path)
{
    static volatile LONG counter = 0;
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    // Only the low 48 bits reach the name, so the process id adds its low 8 bits and the counter
    // its low 28. A clash is still possible, which is why CreateTemporary tries again.
    unsigned long long mix = (unsigned long long)now.QuadPart * 0x9E3779B97F4A7C15ull;
    mix ^= (unsigned long long)GetCurrentProcessId() << 40;
    mix ^= (unsigned long long)InterlockedIncrement(&counter) << 20;
    // The suffix takes 17 characters (a dot, 12 digits and ".new") and a closing zero, which fits
    // in 24.
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".%012llx.new", mix & 0xffffffffffffull);
    return path + suffix;
}

// A new file of its own beside the path, made exclusively: never an
// existing file, whoever's it is.
HANDLE CreateTemporary(const std::string& path, std::string& temp)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = TemporaryName(path);
        const HANDLE h = CreateFileA(temp.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                     CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        // Only a name already taken is worth another try. Other errors, such as a missing folder,
        // would come back each time, so the invalid handle is returned at once.
        if (h != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS)
            return h;
    }
    return INVALID_HANDLE_VALUE;
}

// Long enough for another copy's save on a slow disk; a copy that hangs
// while it holds the lock must not hang this one for good.
constexpr ULONGLONG kLockWaitMs = 5000;

// A byte of the lock file held with LockFileEx; closing the handle lets go.
class HeldRange final : public FileLock {
public:
    // Takes over the handle. Copying is deleted because two owners would close the same handle
    // twice.
    explicit HeldRange(HANDLE h) : h_(h) {}
    ~HeldRange() override { CloseHandle(h_); }
    HeldRange(const HeldRange&) = delete;
    HeldRange& operator=(const HeldRange&) = delete;

private:
    HANDLE h_;
};

// ".name.lock" beside the file, hidden; a link there is not followed.
LockResult LockBeside(const std::string& path)
{
    // Without a separator find_last_of gives npos, and adding 1 wraps to 0, so the whole path is
    // the name. "C:\data\a.ini" is cut at 8 and gives "C:\data\.a.ini.lock".
    const std::size_t cut = path.find_last_of("\\/:") + 1;
    const std::string lock = path.substr(0, cut) + "." + path.substr(cut) + ".lock";
    const HANDLE h =
        CreateFileA(lock.c_str(), GENERIC_READ | GENERIC_WRITE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                    FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return {};
    const ULONGLONG deadline = GetTickCount64() + kLockWaitMs;
    // The pause doubles from 1 ms up to 32 ms and stays there: short waits end quickly, long ones
    // do not spin.
    for (DWORD pause = 1;; pause = pause < 32 ? pause * 2 : pause) {
        OVERLAPPED at{};
        // Failing immediately keeps the wait in this loop, where the deadline applies; a blocking
        // call could wait without end. The zeroed OVERLAPPED puts the locked byte at offset 0,
        // which may lie past the end of an empty file.
        if (LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at))
            return {std::make_unique<HeldRange>(h), false};
        const DWORD error = GetLastError();
        if (error != ERROR_LOCK_VIOLATION && error != ERROR_IO_PENDING) {
            CloseHandle(h); // a file system that keeps no locks
            return {};
        }
        if (GetTickCount64() >= deadline) {
            CloseHandle(h);
            // The flag tells a wait that ran out from a lock that could not be had at all.
            return {nullptr, true};
        }
        Sleep(pause);
    }
}

class Win32FileSystem final : public IFileSystem {
public:
    bool FileExists(const std::string& path) override
    {
        WIN32_FIND_DATAA data;
        const HANDLE find = FindFirstFileA(path.c_str(), &data);
        if (find == INVALID_HANDLE_VALUE)
            return false;
        FindClose(find);
        return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    }

    bool DirectoryExists(const std::string& path) override
    {
        const DWORD attributes = GetFileAttributesA(path.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    }

    bool CreateDir(const std::string& path) override
    {
        return CreateDirectoryA(path.c_str(), nullptr) != 0;
    }

    bool CanCreateIn(const std::string& folder) override
    {
        // The name is appended as it is, so the folder must end in a separator. Closing the handle
        // deletes the probe.
        const std::string probe = folder + ".pictoday-probe";
        const HANDLE h = CreateFileA(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (h == INVALID_HANDLE_VALUE)
            return false;
        CloseHandle(h);
        return true;
    }

    std::optional<std::string> ReadWholeFile(const std::string& path) override
    {
        const HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE)
            return std::nullopt;
        std::string bytes;
        char buffer[65536];
        DWORD got = 0;
        bool ok = true;
        // A successful read of 0 bytes is the end of the file. A failed read also ends the loop,
        // and ok then discards the part already gathered.
        while ((ok = ReadFile(h, buffer, sizeof buffer, &got, nullptr) != 0) && got > 0)
            bytes.append(buffer, got);
        CloseHandle(h);
        if (!ok)
            return std::nullopt;
        return bytes;
    }

    bool WriteWholeFile(const std::string& path, std::string_view data) override
    {
        const DWORD attributes = GetFileAttributesA(path.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES &&
            (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)))
            return false;
        std::string temp;
        const HANDLE h = CreateTemporary(path, temp);
        if (h == INVALID_HANDLE_VALUE)
            return false;
        DWORD written = 0;
        // Empty data skips the write and leaves an empty file. A size past 4 GB is cut by the
        // cast, so the comparison with the full size fails and the target stays untouched.
        bool ok =
            data.empty() || (WriteFile(h, data.data(), DWORD(data.size()), &written, nullptr) &&
                             written == data.size());
        ok = ok && FlushFileBuffers(h);
        // CloseHandle stands first so that it runs even after a failed write. The file was opened
        // without sharing, so it must be closed before it can be renamed or deleted.
        ok = CloseHandle(h) && ok;
        if (ok && BeforeReplaceHook())
            BeforeReplaceHook()();
        ok = ok && MoveFileExA(temp.c_str(), path.c_str(),
                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
        if (!ok)
            DeleteFileA(temp.c_str());
        return ok;
    }

    bool RemoveFile(const std::string& path) override { return DeleteFileA(path.c_str()) != 0; }

    LockResult LockForChange(const std::string& path) override { return LockBeside(path); }
};

} // namespace

IFileSystem& SystemFileSystem()
{
    static Win32FileSystem files;
    return files;
}

void SetBeforeReplaceHook(std::function<void()> hook)
{
    BeforeReplaceHook() = std::move(hook);
}

} // namespace pictoday
