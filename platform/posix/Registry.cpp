// The registry on Linux: hklm.reg and hkcu.reg in the machine folder, REGEDIT4 text,
// read anew at each call and written atomically under a lock.
#include "platform/Registry.h"

#include "platform/posix/MachineFolder.h"
#include "platform/RegistryText.h"
#include "AtomicFile.h"

namespace platform {

namespace {

std::string rootName(RegistryRoot root) {
    return root == RegistryRoot::LocalMachine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
}

std::string hivePath(RegistryRoot root) {
    return machineFolder() + (root == RegistryRoot::LocalMachine ? "/hklm.reg" : "/hkcu.reg");
}

// The store of a root; a missing file is an empty store.
Result<RegistryText> loadHive(RegistryRoot root) {
    std::error_code error;
    auto bytes = posix::readWholeFile(hivePath(root), error);
    if (!bytes) {
        if (error == std::errc::no_such_file_or_directory)
            return RegistryText(rootName(root));
        return error;
    }
    auto store = RegistryText::parse(*bytes, rootName(root));
    if (!store)
        return make_error_code(RegistryError::Unparsable);
    return std::move(*store);
}

// Changes the store under the lock; a file that cannot be parsed is never written.
std::error_code updateHive(RegistryRoot root, const std::function<std::error_code(RegistryText&)>& change) {
    return posix::updateFile(hivePath(root), [&](std::optional<std::string>& text) {
        auto store = text ? RegistryText::parse(*text, rootName(root)) : RegistryText(rootName(root));
        if (!store)
            return make_error_code(RegistryError::Unparsable);
        if (std::error_code error = change(*store))
            return error;
        text = store->text();
        return std::error_code{};
    });
}

bool validValueName(std::string_view name) { return name.find_first_of("\r\n") == std::string_view::npos; }

} // namespace

Result<RegistryKey> RegistryKey::create(RegistryRoot root, std::string_view path) {
    auto normal = RegistryText::normalisePath(path);
    if (!normal || normal->empty())
        return make_error_code(RegistryError::InvalidName);
    // An existing key opens without a write, so a hive that may not be written still serves.
    if (Result<RegistryKey> existing = open(root, *normal); existing || existing.error() != RegistryError::KeyNotFound)
        return existing;
    std::string stored;
    std::error_code error = updateHive(root, [&](RegistryText& store) {
        if (RegistryText::Key* key = store.findKey(*normal)) {
            stored = key->path;
            return std::make_error_code(std::errc::file_exists);  // nothing to write
        }
        stored = store.createKey(*normal).path;
        return std::error_code{};
    });
    if (error && error != std::errc::file_exists)
        return error;
    return RegistryKey(root, stored);
}

Result<RegistryKey> RegistryKey::open(RegistryRoot root, std::string_view path) {
    auto normal = RegistryText::normalisePath(path);
    if (!normal || normal->empty())
        return make_error_code(RegistryError::InvalidName);
    Result<RegistryText> store = loadHive(root);
    if (!store)
        return store.error();
    RegistryText::Key* key = store->findKey(*normal);
    if (!key)
        return make_error_code(RegistryError::KeyNotFound);
    return RegistryKey(root, key->path);
}

bool RegistryKey::exists(RegistryRoot root, std::string_view path) { return open(root, path).ok(); }

std::error_code RegistryKey::setValue(const RegistryValue& value) {
    if (!validValueName(value.name))
        return make_error_code(RegistryError::InvalidName);
    return updateHive(root_, [&](RegistryText& store) {
        RegistryText::Key* key = store.findKey(path_);
        if (!key)
            return make_error_code(RegistryError::KeyNotFound);
        RegistryText::setValue(*key, value);
        return std::error_code{};
    });
}

Result<std::vector<RegistryValue>> RegistryKey::values() const {
    Result<RegistryText> store = loadHive(root_);
    if (!store)
        return store.error();
    RegistryText::Key* key = store->findKey(path_);
    if (!key)
        return make_error_code(RegistryError::KeyNotFound);
    return key->values;
}

Result<RegistryValue> RegistryKey::readValue(std::string_view name) const {
    Result<RegistryText> store = loadHive(root_);
    if (!store)
        return store.error();
    RegistryText::Key* key = store->findKey(path_);
    if (!key)
        return make_error_code(RegistryError::KeyNotFound);
    RegistryValue* value = RegistryText::findValue(*key, name);
    if (!value)
        return make_error_code(RegistryError::ValueNotFound);
    return *value;
}

bool RegistryKey::valueExists(std::string_view name) const { return readValue(name).ok(); }

} // namespace platform
