// The registry on Windows: the system's registry through the functions of its 16-bit
// heritage (RegCreateKeyW, RegOpenKeyW) and their Ex forms for values. Names and string data
// are code page 1250 inside and UTF-16 in the system's registry, as a Czech Windows keeps them.
#include "platform/Registry.h"

#include <windows.h>

#include <cstring>

#include "Win32Error.h"
#include "Wide.h"
#include "platform/RegistryText.h"

namespace platform {
namespace {

HKEY rootKey(RegistryRoot root) {
    return root == RegistryRoot::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

std::error_code keyError(LONG status) {
    if (status == ERROR_FILE_NOT_FOUND || status == ERROR_PATH_NOT_FOUND)
        return make_error_code(RegistryError::KeyNotFound);
    return win32::statusError(status);
}

bool isText(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

// The system's bytes of a value: texts in UTF-16 (their zeros included), other data as it is.
std::string systemData(DWORD type, const std::string& data) {
    if (!isText(type))
        return data;
    const std::wstring text = win32::wide(data);
    return std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
}

std::string programData(DWORD type, const std::string& data) {
    if (!isText(type))
        return data;
    std::wstring text(data.size() / sizeof(wchar_t), L'\0');
    std::memcpy(text.data(), data.data(), text.size() * sizeof(wchar_t));
    return win32::narrow(text);
}

// An open key handle, closed with the object.
class OpenKey {
public:
    OpenKey() = default;
    ~OpenKey() {
        if (key_)
            ::RegCloseKey(key_);
    }
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;

    LONG open(RegistryRoot root, const std::string& path) {
        return ::RegOpenKeyW(rootKey(root), win32::wide(path).c_str(), &key_);
    }
    LONG create(RegistryRoot root, const std::string& path) {
        return ::RegCreateKeyW(rootKey(root), win32::wide(path).c_str(), &key_);
    }
    HKEY get() const { return key_; }

private:
    HKEY key_ = nullptr;
};

} // namespace

Result<RegistryKey> RegistryKey::createNative(RegistryRoot root, const std::string& path) {
    OpenKey key;
    if (LONG status = key.create(root, path); status != ERROR_SUCCESS)
        return win32::statusError(status);
    return RegistryKey(root, path);
}

Result<RegistryKey> RegistryKey::openNative(RegistryRoot root, const std::string& path) {
    OpenKey key;
    if (LONG status = key.open(root, path); status != ERROR_SUCCESS)
        return keyError(status);
    return RegistryKey(root, path);
}

std::error_code RegistryKey::setValueNative(const RegistryValue& value) {
    OpenKey key;
    if (LONG status = key.open(root_, path_); status != ERROR_SUCCESS)
        return keyError(status);
    const std::string data = systemData(value.type, value.data);
    LONG status = ::RegSetValueExW(key.get(), win32::wide(value.name).c_str(), 0, value.type,
                                   reinterpret_cast<const BYTE*>(data.data()), static_cast<DWORD>(data.size()));
    return status == ERROR_SUCCESS ? std::error_code() : win32::statusError(status);
}

bool RegistryKey::valueExists(std::string_view name) const {
    OpenKey key;
    if (key.open(root_, path_) != ERROR_SUCCESS)
        return false;
    return ::RegQueryValueExW(key.get(), win32::wide(name).c_str(), nullptr, nullptr, nullptr, nullptr) ==
           ERROR_SUCCESS;
}

Result<RegistryValue> RegistryKey::readValue(std::string_view name) const {
    OpenKey key;
    if (LONG status = key.open(root_, path_); status != ERROR_SUCCESS)
        return keyError(status);
    RegistryValue value{std::string(name), regNone, {}};
    const std::wstring wideName = win32::wide(name);
    // The size first, then the data; a value that grows in between is asked again.
    for (;;) {
        DWORD type = 0, size = 0;
        LONG status = ::RegQueryValueExW(key.get(), wideName.c_str(), nullptr, &type, nullptr, &size);
        if (status == ERROR_FILE_NOT_FOUND)
            return make_error_code(RegistryError::ValueNotFound);
        if (status != ERROR_SUCCESS)
            return win32::statusError(status);
        value.data.resize(size);
        status = ::RegQueryValueExW(key.get(), wideName.c_str(), nullptr, &type,
                                    reinterpret_cast<BYTE*>(value.data.data()), &size);
        if (status == ERROR_MORE_DATA)
            continue;
        if (status != ERROR_SUCCESS)
            return win32::statusError(status);
        value.data.resize(size);
        value.data = programData(type, value.data);
        value.type = type;
        return value;
    }
}

Result<std::vector<RegistryValue>> RegistryKey::values() const {
    OpenKey key;
    if (LONG status = key.open(root_, path_); status != ERROR_SUCCESS)
        return keyError(status);
    DWORD count = 0, longestName = 0, longestData = 0;
    if (LONG status = ::RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count,
                                         &longestName, &longestData, nullptr, nullptr);
        status != ERROR_SUCCESS)
        return win32::statusError(status);
    std::vector<RegistryValue> values;
    std::wstring name(longestName + 1, L'\0');
    std::string data(longestData, '\0');
    for (DWORD i = 0;; ++i) {
        DWORD nameSize = static_cast<DWORD>(name.size()), dataSize = static_cast<DWORD>(data.size()), type = 0;
        LONG status = ::RegEnumValueW(key.get(), i, name.data(), &nameSize, nullptr, &type,
                                      reinterpret_cast<BYTE*>(data.data()), &dataSize);
        if (status == ERROR_NO_MORE_ITEMS)
            break;
        if (status != ERROR_SUCCESS)
            return win32::statusError(status);
        values.push_back({win32::narrow(name.substr(0, nameSize)), type, programData(type, data.substr(0, dataSize))});
    }
    return values;
}

} // namespace platform

namespace platform {

// The system keeps its own hives and writes them as it sees fit: a run has nothing to gather.
RegistryRun::RegistryRun() : outermost_(false) {}
RegistryRun::~RegistryRun() = default;
std::error_code RegistryRun::commit() { return {}; }

} // namespace platform
