#include <gtest/gtest.h>

#include "KeyRights.h"
#include "RegistryWrapperCases.h"
#include "platform/RegistryStore.h"
#include "settings/Registry.h"

using namespace pictoday;
using namespace std::string_literals;

namespace {

const std::string kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const std::string kEntry = "\"C:\\Program Files\\Pictoday\\pictoday.exe\"";

// What EnableAutoRun does.
void EnableAutoRun(IRegistryStore& store)
{
    TRegistry reg(store);
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    reg.OpenKey(kRunKey, true);
    reg.WriteString("Pictoday", kEntry);
}

std::string WriteError(IRegistryStore& store)
{
    try {
        EnableAutoRun(store);
    } catch (const ERegistryException& e) {
        return e.what();
    }
    return "written";
}

} // namespace

// Each test runs in a Wine prefix of its own, so the registry starts out new.
class SystemRegistry : public ::testing::Test {
protected:
    IRegistryStore& store = SystemRegistryStore();
};

TEST_F(SystemRegistry, WrapperOverTheUserHive)
{
    wrapper_cases::CheckWrapperOverStore(store);
}

TEST_F(SystemRegistry, LogonEntryIsWrittenFoundAndDeletedByName)
{
    ASSERT_EQ(WriteError(store), "written");

    TRegistry reg(store);
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey("\\software\\microsoft\\windows\\currentversion\\RUN", false));
    EXPECT_TRUE(reg.ValueExists("pictoday"));
    EXPECT_FALSE(reg.ValueExists("Other"));
    EXPECT_EQ(reg.ReadString("Pictoday"), kEntry);

    // As the system sees it: text with one NUL, under the machine's root.
    const auto key = store.OpenKey(HKEY_LOCAL_MACHINE, kRunKey, false);
    ASSERT_TRUE(key);
    const std::optional<RegValue> raw = store.QueryValue(*key, "Pictoday");
    store.CloseKey(*key);
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->type, REG_SZ);
    EXPECT_EQ(raw->data, kEntry + '\0');
    TRegistry user(store);
    ASSERT_TRUE(user.OpenKey(kRunKey, false)) << "a new prefix has the user's list too";
    EXPECT_FALSE(user.ValueExists("Pictoday")) << "written to the user's list";

    TRegistry off(store);
    off.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(off.OpenKey(kRunKey, false));
    EXPECT_TRUE(off.DeleteValue("Pictoday"));
    EXPECT_FALSE(off.ValueExists("Pictoday"));
    EXPECT_FALSE(off.DeleteValue("Pictoday"));
}

TEST_F(SystemRegistry, ReadOnlyLogonKeyFailsTheWriteAndKeepsWhatWasThere)
{
    {
        const ReadOnlyMachineKey readOnly(kRunKey);
        ASSERT_EQ(readOnly.Error(), "");
        EXPECT_EQ(WriteError(store), "Failed to set data for 'Pictoday'");
        // Switching it off raises nothing and finds nothing: the key cannot
        // be opened for writing, and the wrapper opens for writing only.
        TRegistry reg(store);
        reg.SetRootKey(HKEY_LOCAL_MACHINE);
        EXPECT_FALSE(reg.OpenKey(kRunKey, false));
        EXPECT_FALSE(reg.ValueExists("Pictoday"));
        EXPECT_FALSE(reg.DeleteValue("Pictoday"));
    }
    // The key's own rights back: it was the rights that refused, and nothing was written.
    TRegistry reg(store);
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey(kRunKey, false));
    EXPECT_FALSE(reg.ValueExists("Pictoday"));

    // An entry already there cannot be taken away through read-only rights.
    ASSERT_EQ(WriteError(store), "written");
    {
        const ReadOnlyMachineKey readOnly(kRunKey);
        ASSERT_EQ(readOnly.Error(), "");
        TRegistry off(store);
        off.SetRootKey(HKEY_LOCAL_MACHINE);
        off.OpenKey(kRunKey, false);
        EXPECT_FALSE(off.DeleteValue("Pictoday"));
    }
    TRegistry after(store);
    after.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(after.OpenKey(kRunKey, false));
    EXPECT_EQ(after.ReadString("Pictoday"), kEntry);
}
