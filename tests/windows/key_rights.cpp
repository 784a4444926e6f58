#include <windows.h>
#include <sddl.h>

#include "KeyRights.h"

namespace {

std::string Failed(const char* what, LONG code)
{
    return std::string(what) + " failed with " + std::to_string(code);
}

} // namespace

ReadOnlyKey::ReadOnlyKey(Root root, const std::string& path)
{
    HKEY key = nullptr;
    LONG rc = RegOpenKeyExA(root == Root::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER,
                            path.c_str(), 0, READ_CONTROL | WRITE_DAC, &key);
    if (rc != ERROR_SUCCESS) {
        error_ = Failed("RegOpenKeyExA", rc);
        return;
    }
    key_ = key;
    DWORD size = 0;
    RegGetKeySecurity(key, DACL_SECURITY_INFORMATION, nullptr, &size);
    saved_.resize(size);
    rc = RegGetKeySecurity(key, DACL_SECURITY_INFORMATION, saved_.data(), &size);
    if (rc != ERROR_SUCCESS) {
        error_ = Failed("RegGetKeySecurity", rc);
        return;
    }
    // Protected, so nothing inherited from the parent adds to it; the handle
    // above keeps WRITE_DAC for putting the old rights back.
    PSECURITY_DESCRIPTOR readOnly = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorA("D:P(A;;KR;;;WD)", SDDL_REVISION_1,
                                                              &readOnly, nullptr)) {
        error_ =
            Failed("ConvertStringSecurityDescriptorToSecurityDescriptorA", LONG(GetLastError()));
        return;
    }
    rc = RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, readOnly);
    LocalFree(readOnly);
    if (rc != ERROR_SUCCESS) {
        error_ = Failed("RegSetKeySecurity", rc);
        return;
    }
    applied_ = true;
}

ReadOnlyKey::~ReadOnlyKey()
{
    const HKEY key = static_cast<HKEY>(key_);
    if (applied_)
        RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, saved_.data());
    if (key)
        RegCloseKey(key);
}
