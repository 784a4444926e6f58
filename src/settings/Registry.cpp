#include "settings/Registry.h"

namespace pictoday {

namespace {

[[noreturn]] void Raise(const char* what, const std::string& name)
{
    throw ERegistryException(std::string(what) + " for '" + name + "'");
}

// The path of a key given relative to the one open, which may be the root.
std::string SubkeyPath(const std::string& base, const std::string& relative)
{
    if (base.empty())
        return relative;
    if (relative.empty())
        return base;
    return base + "\\" + relative;
}

} // namespace

TRegistry::TRegistry(IRegistryStore& store) : store_(store) {}

TRegistry::~TRegistry()
{
    CloseKey();
}

void TRegistry::SetRootKey(RegRoot root)
{
    if (root == root_)
        return;
    CloseKey();
    root_ = root;
}

void TRegistry::CloseKey()
{
    if (key_)
        store_.CloseKey(*key_);
    key_.reset();
    path_.clear();
}

bool TRegistry::OpenKey(const std::string& path, bool canCreate)
{
    const bool fromRoot = !path.empty() && path.front() == '\\';
    const std::string relative = fromRoot ? path.substr(1) : path;
    const std::string full = (fromRoot || !key_) ? relative : SubkeyPath(path_, relative);

    // An empty path names the key we start from: it is opened, never made.
    const std::optional<RegKeyHandle> opened =
        store_.OpenKey(root_, full, canCreate && !relative.empty());
    CloseKey();
    if (!opened)
        return false;
    key_ = opened;
    path_ = full;
    return true;
}

std::optional<RegValue> TRegistry::Query(const std::string& name)
{
    if (!key_)
        return std::nullopt;
    return store_.QueryValue(*key_, name);
}

bool TRegistry::ValueExists(const std::string& name)
{
    return Query(name).has_value();
}

std::int32_t TRegistry::ReadInteger(const std::string& name)
{
    // Read as into a 4-byte buffer: too much data fails before the type is
    // looked at, so short text of any type reports the type instead.
    const std::optional<RegValue> value = Query(name);
    if (!value || value->data.size() > 4)
        Raise("Failed to get data", name);
    if (value->type != REG_DWORD)
        Raise("Invalid data type", name);
    return static_cast<std::int32_t>(UnpackDword(value->data));
}

bool TRegistry::ReadBool(const std::string& name)
{
    return ReadInteger(name) != 0;
}

std::string TRegistry::ReadString(const std::string& name)
{
    const std::optional<RegValue> value = Query(name);
    if (!value || value->data.empty())
        return {};
    if (value->type != REG_SZ && value->type != REG_EXPAND_SZ)
        Raise("Invalid data type", name);
    return value->data.substr(0, value->data.find('\0'));
}

void TRegistry::Put(const std::string& name, RegType type, const std::string& data)
{
    if (!key_ || !store_.SetValue(*key_, name, type, data))
        Raise("Failed to set data", name);
    if (batching_ && !firstInBatch_)
        firstInBatch_ = name;
}

void TRegistry::WriteInteger(const std::string& name, std::int32_t value)
{
    Put(name, REG_DWORD, PackDword(static_cast<std::uint32_t>(value)));
}

void TRegistry::WriteBool(const std::string& name, bool value)
{
    WriteInteger(name, value ? 1 : 0);
}

void TRegistry::WriteString(const std::string& name, const std::string& value)
{
    Put(name, REG_SZ, value + '\0');
}

bool TRegistry::DeleteValue(const std::string& name)
{
    return key_ && store_.DeleteValue(*key_, name);
}

TRegistryBatch::TRegistryBatch(TRegistry& reg) : reg_(reg)
{
    reg_.store_.BeginBatch();
    reg_.batching_ = true;
    reg_.firstInBatch_.reset();
}

TRegistryBatch::~TRegistryBatch()
{
    if (!open_)
        return;
    reg_.batching_ = false;
    reg_.store_.AbandonBatch();
}

void TRegistryBatch::Commit()
{
    if (!open_)
        return;
    open_ = false;
    reg_.batching_ = false;
    // With no value written there is no write to fail: a key made and not
    // kept would only have made its OpenKey false.
    if (!reg_.store_.CommitBatch() && reg_.firstInBatch_)
        Raise("Failed to set data", *reg_.firstInBatch_);
}

} // namespace pictoday
