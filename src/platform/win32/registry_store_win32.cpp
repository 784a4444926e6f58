/*
 * Reads and writes registry values through the ANSI calls, turning each failure into an empty
 * optional or false, without the error code. OpenKey hands out the raw handle that the other calls
 * take; nothing here owns it, so the caller must pass it to CloseKey. The store keeps no state of
 * its own, so one shared object serves all callers.
 */
#include <windows.h>

#include "platform/RegistryStore.h"

namespace pictoday {

namespace {

HKEY RootHandle(RegRoot root)
{
    return root == RegRoot::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

HKEY AsKey(RegKeyHandle key)
{
    return reinterpret_cast<HKEY>(key);
}

class Win32RegistryStore final : public IRegistryStore {
public:
    std::optional<RegKeyHandle> OpenKey(RegRoot root, const std::string& path, bool create) override
    {
        HKEY key = nullptr;
        LONG rc;
        if (create) {
            DWORD disposition = 0;
            rc =
                RegCreateKeyExA(RootHandle(root), path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                KEY_ALL_ACCESS, nullptr, &key, &disposition);
        } else {
            // Full access is asked for even when the caller only wants to read, so a key the user
            // may read but not change counts as not opened.
            rc = RegOpenKeyExA(RootHandle(root), path.c_str(), 0, KEY_ALL_ACCESS, &key);
        }
        if (rc != ERROR_SUCCESS || key == nullptr)
            return std::nullopt;
        return reinterpret_cast<RegKeyHandle>(key);
    }

    std::optional<RegValue> QueryValue(RegKeyHandle key, const std::string& name) override
    {
        DWORD type = 0;
        DWORD size = 0;
        if (RegQueryValueExA(AsKey(key), name.c_str(), nullptr, &type, nullptr, &size) !=
            ERROR_SUCCESS)
            return std::nullopt;
        // The value may grow between the two calls; ask again while it does.
        std::string data;
        // A value that has grown gives ERROR_MORE_DATA and its new size in got, which sizes the
        // next try. The limit of 8 ends the chase after a value that keeps growing.
        for (int attempt = 0; attempt < 8; ++attempt) {
            data.assign(size, '\0');
            DWORD got = size;
            BYTE* buffer = size ? reinterpret_cast<BYTE*>(data.data()) : nullptr;
            const LONG rc =
                RegQueryValueExA(AsKey(key), name.c_str(), nullptr, &type, buffer, &got);
            if (rc == ERROR_SUCCESS) {
                // The value may also have shrunk: with size 10 and got 6, the last 4 filler bytes
                // are dropped. A string's closing zero, if stored, stays in the data.
                data.resize(got < size ? got : size);
                return RegValue{type, data};
            }
            if (rc != ERROR_MORE_DATA)
                return std::nullopt;
            size = got;
        }
        return std::nullopt;
    }

    bool SetValue(RegKeyHandle key, const std::string& name, std::uint32_t type,
                  std::string_view data) override
    {
        // The call takes a 32-bit size, and a longer one would be cut silently by the cast. For
        // string types the data should include the closing zero.
        if (data.size() > 0xFFFFFFFFu)
            return false;
        return RegSetValueExA(AsKey(key), name.c_str(), 0, type,
                              reinterpret_cast<const BYTE*>(data.data()),
                              static_cast<DWORD>(data.size())) == ERROR_SUCCESS;
    }

    bool DeleteValue(RegKeyHandle key, const std::string& name) override
    {
        return RegDeleteValueA(AsKey(key), name.c_str()) == ERROR_SUCCESS;
    }

    void CloseKey(RegKeyHandle key) override { RegCloseKey(AsKey(key)); }
};

} // namespace

IRegistryStore& SystemRegistryStore()
{
    static Win32RegistryStore store;
    return store;
}

} // namespace pictoday
