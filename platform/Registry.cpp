// The portable part of the registry: its error codes, the checks of names and rights before
// a system is asked, and the typed setters and readers.
#include "Registry.h"

#include <atomic>

#include "RegistryText.h"

namespace platform {

namespace {

class RegistryCategory : public std::error_category {
public:
    const char* name() const noexcept override { return "registry"; }
    std::string message(int code) const override {
        switch (static_cast<RegistryError>(code)) {
        case RegistryError::KeyNotFound: return "registry key not found";
        case RegistryError::ValueNotFound: return "registry value not found";
        case RegistryError::WrongType: return "registry value is not a string";
        case RegistryError::Unparsable: return "registry file cannot be parsed";
        case RegistryError::InvalidName: return "invalid registry name";
        }
        return "registry error";
    }
};

std::atomic<bool> machineWritesRefused{false};

// A line break would end the name in a text store and cannot be typed in any editor of it.
bool validValueName(std::string_view name) { return name.find_first_of("\r\n") == std::string_view::npos; }

} // namespace

void refuseMachineWrites(bool refuse) { machineWritesRefused = refuse; }

std::error_code refusedWrite(RegistryRoot root) {
    if (root == RegistryRoot::LocalMachine && machineWritesRefused)
        return std::make_error_code(std::errc::permission_denied);
    return {};
}

const std::error_category& registryCategory() {
    static RegistryCategory category;
    return category;
}

std::error_code make_error_code(RegistryError e) { return {static_cast<int>(e), registryCategory()}; }

Result<RegistryKey> RegistryKey::create(RegistryRoot root, std::string_view path) {
    if (std::error_code refused = refusedWrite(root))
        return refused;
    auto normal = RegistryText::normalisePath(path);
    if (!normal || normal->empty())
        return make_error_code(RegistryError::InvalidName);
    return createNative(root, *normal);
}

Result<RegistryKey> RegistryKey::open(RegistryRoot root, std::string_view path) {
    auto normal = RegistryText::normalisePath(path);
    if (!normal || normal->empty())
        return make_error_code(RegistryError::InvalidName);
    return openNative(root, *normal);
}

bool RegistryKey::exists(RegistryRoot root, std::string_view path) { return open(root, path).ok(); }

std::error_code RegistryKey::setValue(const RegistryValue& value) {
    if (std::error_code refused = refusedWrite(root_))
        return refused;
    if (!validValueName(value.name))
        return make_error_code(RegistryError::InvalidName);
    return setValueNative(value);
}

std::error_code RegistryKey::setString(std::string_view name, std::string_view value) {
    // The data counts the terminating zero, as the registry stores strings.
    return setValue({std::string(name), regString, std::string(value) + '\0'});
}

std::error_code RegistryKey::setBinary(std::string_view name, const std::vector<uint8_t>& data) {
    return setValue({std::string(name), regBinary, std::string(data.begin(), data.end())});
}

std::error_code RegistryKey::setDword(std::string_view name, uint32_t value) {
    std::string data;
    for (int i = 0; i < 4; ++i)
        data += static_cast<char>((value >> (8 * i)) & 0xff);  // little-endian, as stored
    return setValue({std::string(name), regDword, data});
}

Result<std::string> RegistryKey::readString(std::string_view name) const {
    Result<RegistryValue> value = readValue(name);
    if (!value)
        return value.error();
    const std::string& data = value->data;
    // A value without data reads as an empty string whatever its type, as on Windows.
    if (data.empty())
        return std::string();
    if (value->type != regString && value->type != regExpandString)
        return make_error_code(RegistryError::WrongType);
    return data.substr(0, data.find('\0'));
}

} // namespace platform
