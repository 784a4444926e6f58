#pragma once
// The wrapper's behaviour that holds over any store: the Linux tests run it
// over the file store, the Windows tests over the system registry.
#include <gtest/gtest.h>
#include <functional>
#include <optional>
#include <string>

#include "platform/RegistryStore.h"
#include "settings/Registry.h"

namespace pictoday::wrapper_cases {

using namespace std::string_literals;

// Puts a value of any type and bytes in place under HKEY_CURRENT_USER,
// beneath the wrapper.
inline void SeedValue(IRegistryStore& store, const std::string& key, const std::string& name,
                      RegType type, const std::string& data)
{
    const auto handle = store.OpenKey(HKEY_CURRENT_USER, key, true);
    ASSERT_TRUE(handle) << key;
    EXPECT_TRUE(store.SetValue(*handle, name, type, data)) << name;
    store.CloseKey(*handle);
}

inline std::optional<RegValue> QueryValue(IRegistryStore& store, const std::string& key,
                                          const std::string& name)
{
    const auto handle = store.OpenKey(HKEY_CURRENT_USER, key, false);
    if (!handle)
        return std::nullopt;
    std::optional<RegValue> value = store.QueryValue(*handle, name);
    store.CloseKey(*handle);
    return value;
}

using Op = std::function<std::string(TRegistry&)>;

inline std::string Text(bool b)
{
    return b ? "true" : "false";
}

// What an operation on a new wrapper gave, or the error it raised.
inline std::string Outcome(IRegistryStore& store, const Op& op)
{
    TRegistry reg(store);
    try {
        return op(reg);
    } catch (const ERegistryException& e) {
        return "error: "s + e.what();
    }
}

inline const std::string kTestKey = "\\Software\\Test";

inline Op ReadInt(std::string name)
{
    return [name](TRegistry& r) {
        r.OpenKey(kTestKey, false);
        return std::to_string(r.ReadInteger(name));
    };
}
inline Op ReadBool(std::string name)
{
    return [name](TRegistry& r) {
        r.OpenKey(kTestKey, false);
        return Text(r.ReadBool(name));
    };
}
inline Op ReadStr(std::string name)
{
    return [name](TRegistry& r) {
        r.OpenKey(kTestKey, false);
        return r.ReadString(name);
    };
}
inline Op Exists(std::string name)
{
    return [name](TRegistry& r) {
        r.OpenKey(kTestKey, false);
        return Text(r.ValueExists(name));
    };
}

// Seeds HKEY_CURRENT_USER\Software\Test, then runs every case on a new
// wrapper over the store; the cases run in order and some see what earlier
// ones wrote.
inline void CheckWrapperOverStore(IRegistryStore& store)
{
    const struct {
        const char* name;
        RegType type;
        std::string data;
    } seeds[] = {
        {"dw_full", REG_DWORD, "\xff\xff\xff\xff"},
        {"dw_seven", REG_DWORD, "\x07\0\0\0"s},
        {"dw_zero", REG_DWORD, "\0\0\0\0"s},
        {"dw_short", REG_DWORD, "\x34\x12"},
        {"dw_empty", REG_DWORD, ""},
        {"dw_long", REG_DWORD, "\x01\0\0\0\0"s},
        {"sz_4", REG_SZ, "abc\0"s},
        {"sz_5", REG_SZ, "abcd\0"s},
        {"sz_empty", REG_SZ, ""},
        {"sz_nul", REG_SZ, "ab\0cd\0"s},
        {"sz_bare", REG_SZ, "abc"},
        {"expand", REG_EXPAND_SZ, "%HOME%\\pics\0"s},
        {"bin", REG_BINARY, "\x01\x02"},
        {"bin_empty", REG_BINARY, ""},
        {"replace_me", REG_SZ, "text\0"s},
    };
    for (const auto& s : seeds)
        SeedValue(store, kTestKey.substr(1), s.name, s.type, s.data);

    const struct {
        const char* what;
        Op op;
        std::string expected;
    } cases[] = {
        // Integers: read as into a 4-byte buffer, so the size counts first.
        {"dword, all bits set", ReadInt("dw_full"), "-1"},
        {"dword shorter than 4 bytes", ReadInt("dw_short"), "4660"},
        {"dword without data", ReadInt("dw_empty"), "0"},
        {"dword longer than 4 bytes", ReadInt("dw_long"),
         "error: Failed to get data for 'dw_long'"},
        {"text of 4 bytes, NUL included", ReadInt("sz_4"), "error: Invalid data type for 'sz_4'"},
        {"text of 5 bytes", ReadInt("sz_5"), "error: Failed to get data for 'sz_5'"},
        {"missing value", ReadInt("absent"), "error: Failed to get data for 'absent'"},
        {"value names ignore case", ReadInt("DW_Seven"), "7"},
        {"bool: any non-zero number", ReadBool("dw_seven"), "true"},
        {"bool: zero", ReadBool("dw_zero"), "false"},
        {"bool from text", ReadBool("sz_4"), "error: Invalid data type for 'sz_4'"},
        // Text.
        {"expandable text stays unexpanded", ReadStr("expand"), "%HOME%\\pics"},
        {"empty text", ReadStr("sz_empty"), ""},
        {"text ends at its first NUL", ReadStr("sz_nul"), "ab"},
        {"text without terminator", ReadStr("sz_bare"), "abc"},
        {"binary is no text", ReadStr("bin"), "error: Invalid data type for 'bin'"},
        {"number is no text", ReadStr("dw_seven"), "error: Invalid data type for 'dw_seven'"},
        {"no data is empty text, whatever the type", ReadStr("bin_empty"), ""},
        {"exists, any type", Exists("bin_empty"), "true"},
        {"exists, missing", Exists("absent"), "false"},
        // Opening keys.
        {"missing key: false, nothing open, nothing made",
         [](TRegistry& r) {
             const bool opened = r.OpenKey("\\Software\\Absent", false);
             const bool open = r.ValueExists("dw_seven");
             return Text(opened) + Text(open) + Text(r.OpenKey("\\Software\\Absent", false));
         },
         "falsefalsefalse"},
        {"key names ignore case",
         [](TRegistry& r) {
             r.OpenKey("\\SOFTWARE\\test", false);
             return std::to_string(r.ReadInteger("dw_seven"));
         },
         "7"},
        {"no leading backslash, no key open: from the root",
         [](TRegistry& r) {
             r.OpenKey("Software\\Test", false);
             return std::to_string(r.ReadInteger("dw_seven"));
         },
         "7"},
        {"no leading backslash: from the open key",
         [](TRegistry& r) {
             r.OpenKey("\\Software", false);
             r.OpenKey("Test", false);
             return r.CurrentPath() + " " + std::to_string(r.ReadInteger("dw_seven"));
         },
         "Software\\Test 7"},
        {"leading backslash: from the root, also with a key open",
         [](TRegistry& r) {
             r.OpenKey(kTestKey, false);
             const bool opened = r.OpenKey("\\Software", false);
             return Text(opened) + " " + r.CurrentPath();
         },
         "true Software"},
        {"a failed open leaves no key open",
         [](TRegistry& r) {
             r.OpenKey(kTestKey, false);
             const bool opened = r.OpenKey("Absent", false);
             return Text(opened) + Text(r.ValueExists("dw_seven"));
         },
         "falsefalse"},
        {"only another root closes the open key",
         [](TRegistry& r) {
             r.OpenKey(kTestKey, false);
             r.SetRootKey(HKEY_CURRENT_USER);
             const bool kept = r.ValueExists("dw_seven");
             r.SetRootKey(HKEY_LOCAL_MACHINE);
             return Text(kept) + Text(r.ValueExists("dw_seven"));
         },
         "truefalse"},
        {"creation makes the parents",
         [&store](TRegistry& r) {
             r.OpenKey("\\Software\\New\\Deep", true);
             TRegistry other(store);
             return Text(other.OpenKey("\\software\\new", false));
         },
         "true"},
        // Writing.
        {"written values read back through a new wrapper",
         [&store](TRegistry& r) {
             r.OpenKey("\\Software\\Written", true);
             r.WriteInteger("top", -5);
             r.WriteBool("Run", true);
             r.WriteBool("Off", false);
             r.WriteString("Ledit", "c:\\a \"b\".bmp");
             TRegistry again(store);
             again.OpenKey("\\Software\\Written", false);
             std::string seen = std::to_string(again.ReadInteger("top")) + " ";
             seen += std::to_string(again.ReadInteger("Run"));
             seen += std::to_string(again.ReadInteger("Off")) + " ";
             return seen + again.ReadString("Ledit");
         },
         "-5 10 c:\\a \"b\".bmp"},
        {"a write replaces a value of another type",
         [](TRegistry& r) {
             r.OpenKey(kTestKey, false);
             r.WriteInteger("replace_me", 9);
             return std::to_string(r.ReadInteger("replace_me"));
         },
         "9"},
        {"write with no key open",
         [](TRegistry& r) {
             r.WriteString("Ledit", "x");
             return "written"s;
         },
         "error: Failed to set data for 'Ledit'"},
        {"write after a failed open",
         [](TRegistry& r) {
             r.OpenKey("\\Software\\Absent", false);
             r.WriteInteger("top", 1);
             return "written"s;
         },
         "error: Failed to set data for 'top'"},
        {"delete: true once, then false",
         [](TRegistry& r) {
             r.OpenKey(kTestKey, false);
             const bool first = r.DeleteValue("bin");
             const bool second = r.DeleteValue("bin");
             return Text(first) + Text(second) + Text(r.ValueExists("bin"));
         },
         "truefalsefalse"},
        {"delete with no key open", [](TRegistry& r) { return Text(r.DeleteValue("bin")); },
         "false"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Outcome(store, c.op), c.expected) << c.what;

    // WriteString's bytes exactly: the text and one NUL, as REG_SZ.
    const std::optional<RegValue> ledit = QueryValue(store, "Software\\Written", "Ledit");
    ASSERT_TRUE(ledit);
    EXPECT_EQ(ledit->type, REG_SZ);
    EXPECT_EQ(ledit->data, "c:\\a \"b\".bmp\0"s);
}

} // namespace pictoday::wrapper_cases
