// The registry on Linux: hklm.reg and hkcu.reg in the machine folder, REGEDIT4 text,
// read anew at each call and written atomically under a lock. A hive is parsed only when
// its text differs from the one last seen, so a run parses each hive once however large.
#include "platform/Registry.h"

#include <memory>
#include <mutex>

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

// The last text seen of each hive file and its parsed store. Comparing the bytes costs far
// less than parsing them again, and keys written by another process are still seen.
struct ParsedHive {
    std::string path;  // of the file; another machine folder is another hive
    std::string text;
    std::shared_ptr<RegistryText> store;
};
std::mutex cacheMutex;
ParsedHive cache[2];  // one per root

ParsedHive& cachedHive(RegistryRoot root) { return cache[root == RegistryRoot::LocalMachine ? 0 : 1]; }

// The store of `text`, parsed unless it is the text last seen. `forWrite` takes the store
// out of the cache, so that a change that then fails cannot leave a wrong store there.
std::shared_ptr<RegistryText> storeOf(const std::string& path, const std::string& text, RegistryRoot root,
                                      bool forWrite) {
    {
        std::lock_guard lock(cacheMutex);
        ParsedHive& hive = cachedHive(root);
        if (hive.store && hive.path == path && hive.text == text) {
            if (!forWrite)
                return hive.store;
            std::shared_ptr<RegistryText> store = std::move(hive.store);
            hive = {};
            if (store.use_count() == 1)
                return store;  // no reader holds it; else it is parsed anew below
        }
    }
    auto parsed = RegistryText::parse(text, rootName(root));
    if (!parsed)
        return nullptr;
    auto store = std::make_shared<RegistryText>(std::move(*parsed));
    if (!forWrite) {
        std::lock_guard lock(cacheMutex);
        cachedHive(root) = {path, text, store};
    }
    return store;
}

void remember(RegistryRoot root, const std::string& path, std::string text, std::shared_ptr<RegistryText> store) {
    std::lock_guard lock(cacheMutex);
    cachedHive(root) = {path, std::move(text), std::move(store)};
}

// The store of a root; a missing file is an empty store.
Result<std::shared_ptr<const RegistryText>> loadHive(RegistryRoot root) {
    std::error_code error;
    const std::string path = hivePath(root);
    auto bytes = posix::readWholeFile(path, error, posix::MaxHiveFileSize);
    if (!bytes) {
        if (error == std::errc::no_such_file_or_directory)
            return std::shared_ptr<const RegistryText>(std::make_shared<RegistryText>(rootName(root)));
        return error;
    }
    auto store = storeOf(path, *bytes, root, false);
    if (!store)
        return make_error_code(RegistryError::Unparsable);
    return std::shared_ptr<const RegistryText>(std::move(store));
}

// Changes the store under the lock; a file that cannot be parsed is never written.
std::error_code updateHive(RegistryRoot root, const std::function<std::error_code(RegistryText&)>& change) {
    const std::string path = hivePath(root);
    std::shared_ptr<RegistryText> store;
    std::string written;
    std::error_code error = posix::updateFile(path, [&](std::optional<std::string>& text) {
        store = text ? storeOf(path, *text, root, true) : std::make_shared<RegistryText>(rootName(root));
        if (!store)
            return make_error_code(RegistryError::Unparsable);
        if (std::error_code changeError = change(*store))
            return changeError;
        text = store->text();
        written = *text;
        return std::error_code{};
    });
    if (!error && store)
        remember(root, path, std::move(written), std::move(store));
    return error;
}

bool validValueName(std::string_view name) { return name.find_first_of("\r\n") == std::string_view::npos; }

} // namespace

Result<RegistryKey> RegistryKey::create(RegistryRoot root, std::string_view path) {
    if (std::error_code refused = refusedWrite(root))
        return refused;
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
    auto store = loadHive(root);
    if (!store)
        return store.error();
    const RegistryText::Key* key = (*store)->findKey(*normal);
    if (!key)
        return make_error_code(RegistryError::KeyNotFound);
    return RegistryKey(root, std::string(key->path));
}

bool RegistryKey::exists(RegistryRoot root, std::string_view path) { return open(root, path).ok(); }

std::error_code RegistryKey::setValue(const RegistryValue& value) {
    if (std::error_code refused = refusedWrite(root_))
        return refused;
    if (!validValueName(value.name))
        return make_error_code(RegistryError::InvalidName);
    return updateHive(root_, [&](RegistryText& store) {
        RegistryText::Key* key = store.findKey(path_);
        if (!key)
            return make_error_code(RegistryError::KeyNotFound);
        store.setValue(*key, value);
        return std::error_code{};
    });
}

Result<std::vector<RegistryValue>> RegistryKey::values() const {
    auto store = loadHive(root_);
    if (!store)
        return store.error();
    const RegistryText::Key* key = (*store)->findKey(path_);
    if (!key)
        return make_error_code(RegistryError::KeyNotFound);
    return key->values();
}

Result<RegistryValue> RegistryKey::readValue(std::string_view name) const {
    auto store = loadHive(root_);
    if (!store)
        return store.error();
    const RegistryText::Key* key = (*store)->findKey(path_);
    if (!key)
        return make_error_code(RegistryError::KeyNotFound);
    std::optional<RegistryValue> value = RegistryText::findValue(*key, name);
    if (!value)
        return make_error_code(RegistryError::ValueNotFound);
    return std::move(*value);
}

bool RegistryKey::valueExists(std::string_view name) const { return readValue(name).ok(); }

} // namespace platform
