/*
 * Prepares the real Windows registry for settings tests: wipes the settings, blocks writing to
 * them, and looks for the logon entry. The string arguments are ignored because the keys are
 * fixed, so tests share this state and must not run in parallel.
 */
#include <windows.h>

#include <gtest/gtest.h>
#include <memory>

#include "../gui/SettingsPlace.h"
#include "KeyRights.h"

namespace pictoday::testing {

namespace {

constexpr const char* kVendorKey = "Software\\Tarvenn";
constexpr const char* kSetupKey = "Software\\Tarvenn\\Pictoday\\Setup";
constexpr const char* kDesktopKey = "Control Panel\\Desktop";
constexpr const char* kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// These outlive the function that fills them, so a denial lasts until a Use function resets it.
std::unique_ptr<ReadOnlyKey> settingsDenied;
std::unique_ptr<ReadOnlyKey> desktopDenied;
std::unique_ptr<ReadOnlyKey> logonDenied;

} // namespace

void SetEnvironment(const char* name, const std::string& value)
{
    // An empty value removes the variable instead of setting it to empty.
    _putenv_s(name, value.c_str());
}

void UseSettingsIn(const std::string&)
{
    settingsDenied.reset();
    desktopDenied.reset();
    RegDeleteTreeA(HKEY_CURRENT_USER, kVendorKey);
    RegDeleteKeyA(HKEY_CURRENT_USER, kVendorKey);
}

void UseLogonEntriesIn(const std::string&)
{
    logonDenied.reset();
    // The result is ignored, since a missing entry is already the wanted state.
    RegDeleteKeyValueA(HKEY_LOCAL_MACHINE, kRunKey, "Pictoday");
}

void MakeSettingsUnwritable(const std::string&)
{
    // Creates the key if absent, so there is something to deny; the handle itself isn't needed.
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kSetupKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr) == ERROR_SUCCESS)
        RegCloseKey(key);
    // The program's own key and the desktop's, where TileWallpaper goes.
    settingsDenied = std::make_unique<ReadOnlyKey>(ReadOnlyKey::Root::CurrentUser, kSetupKey);
    desktopDenied = std::make_unique<ReadOnlyKey>(ReadOnlyKey::Root::CurrentUser, kDesktopKey);
    for (const auto* denied : {settingsDenied.get(), desktopDenied.get()})
        if (!denied->Error().empty())
            ADD_FAILURE() << "a settings key stays writable: " << denied->Error();
}

void MakeLogonEntriesUnwritable(const std::string&)
{
    logonDenied = std::make_unique<ReadOnlyKey>(ReadOnlyKey::Root::LocalMachine, kRunKey);
    if (!logonDenied->Error().empty())
        ADD_FAILURE() << "the Run key stays writable: " << logonDenied->Error();
}

bool LogonEntryExists(const std::string&)
{
    // With no buffer, only presence and type are checked: a REG_DWORD named Pictoday gives false.
    return RegGetValueA(HKEY_LOCAL_MACHINE, kRunKey, "Pictoday", RRF_RT_REG_SZ, nullptr, nullptr,
                        nullptr) == ERROR_SUCCESS;
}

} // namespace pictoday::testing
