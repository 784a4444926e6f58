#pragma once
#include <string>
#include <vector>

// Kept apart from the registry tests: <windows.h> and settings/Registry.h
// both name HKEY_CURRENT_USER and cannot meet in one file.

// While it lives, the key <root>\<path> may only be read, by anybody (a
// DACL that allows KEY_READ alone, set with RegSetKeySecurity); afterwards
// the key has its own rights back.
class ReadOnlyKey {
public:
    enum class Root { CurrentUser, LocalMachine };
    ReadOnlyKey(Root root, const std::string& path);
    ~ReadOnlyKey();
    ReadOnlyKey(const ReadOnlyKey&) = delete;
    ReadOnlyKey& operator=(const ReadOnlyKey&) = delete;

    // Empty when the rights are in place, else what failed.
    const std::string& Error() const { return error_; }

private:
    void* key_ = nullptr;
    std::vector<unsigned char> saved_;
    bool applied_ = false;
    std::string error_;
};

class ReadOnlyMachineKey : public ReadOnlyKey {
public:
    explicit ReadOnlyMachineKey(const std::string& path) : ReadOnlyKey(Root::LocalMachine, path) {}
};
