// The registry on Linux: hklm.reg and hkcu.reg in the machine folder, REGEDIT4 text,
// read anew at each call and written atomically under a lock. A hive is parsed only when
// its text differs from the one last seen, so a run parses each hive once however large.
// Inside a RegistryRun each hive is read once and written once, when the run ends.
#include "platform/Registry.h"

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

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
    std::string path;     // of the file; another machine folder is another hive
    std::string written;  // the text last written, when the store changed since it was parsed
    std::shared_ptr<RegistryText> store;
    // The store's text is held once: as parsed, or as written.
    std::string_view text() const { return store && written.empty() ? store->source() : std::string_view(written); }
};
std::mutex cacheMutex;
ParsedHive cache[2];  // one per root

ParsedHive& cachedHive(RegistryRoot root) { return cache[root == RegistryRoot::LocalMachine ? 0 : 1]; }

// The store of `text`, parsed unless it is the text last seen. `forWrite` takes the store
// out of the cache, so that a change that then fails cannot leave a wrong store there.
std::shared_ptr<RegistryText> storeOf(const std::string& path, std::string text, RegistryRoot root, bool forWrite) {
    {
        std::lock_guard lock(cacheMutex);
        ParsedHive& hive = cachedHive(root);
        if (hive.store && hive.path == path && hive.text() == text) {
            if (!forWrite)
                return hive.store;
            std::shared_ptr<RegistryText> store = std::move(hive.store);
            hive = {};
            if (store.use_count() == 1)
                return store;  // no reader holds it; else it is parsed anew below
        }
    }
    auto parsed = RegistryText::parseOwned(std::move(text), rootName(root));
    if (!parsed)
        return nullptr;
    auto store = std::make_shared<RegistryText>(std::move(*parsed));
    if (!forWrite) {
        std::lock_guard lock(cacheMutex);
        cachedHive(root) = {path, {}, store};
    }
    return store;
}

void remember(RegistryRoot root, const std::string& path, std::string text, std::shared_ptr<RegistryText> store) {
    std::lock_guard lock(cacheMutex);
    cachedHive(root) = {path, std::move(text), std::move(store)};
}

// One change, kept as data so that a run can make it again to a hive that another writer
// changed while the run held it.
struct Change {
    std::string keyPath;                 // normalised
    std::optional<RegistryValue> value;  // nothing: the key is created
};

// Makes a change to a store; `stored` receives the key's path as stored. file_exists when
// there is nothing to change: the key is there, the value holds these data already.
std::error_code apply(RegistryText& store, const Change& change, std::string* stored) {
    RegistryText::Key* key = store.findKey(change.keyPath);
    if (!change.value) {
        bool existed = key != nullptr;
        if (!key)
            key = &store.createKey(change.keyPath);
        if (stored)
            *stored = key->path;
        return existed ? std::make_error_code(std::errc::file_exists) : std::error_code{};
    }
    if (!key)
        return make_error_code(RegistryError::KeyNotFound);
    std::optional<RegistryValue> old = RegistryText::findValue(*key, change.value->name);
    if (old && old->type == change.value->type && old->data == change.value->data)
        return std::make_error_code(std::errc::file_exists);
    store.setValue(*key, *change.value);
    return {};
}

// A run's hive: the store as read at its first use, the file's stamp then, and the changes
// made since, in their order.
struct RunHive {
    bool loaded = false;
    std::string path;
    std::shared_ptr<RegistryText> store;
    posix::FileStamp stamp;
    std::vector<Change> changes;
};
struct Run {
    int depth = 0;
    RunHive hives[2];  // one per root
};
// A run belongs to the thread that started it.
thread_local Run run;

// The run's hive of a root, nothing outside a run (or for a hive of another machine folder
// than the run's).
RunHive* runHive(RegistryRoot root, const std::string& path) {
    if (run.depth == 0)
        return nullptr;
    RunHive& hive = run.hives[root == RegistryRoot::LocalMachine ? 0 : 1];
    return !hive.loaded || hive.path == path ? &hive : nullptr;
}

Result<std::shared_ptr<RegistryText>> loadRunHive(RunHive& hive, RegistryRoot root, const std::string& path) {
    if (hive.loaded)
        return hive.store;
    std::error_code error;
    posix::FileStamp stamp;
    auto bytes = posix::readWholeFile(path, error, posix::MaxHiveFileSize, &stamp);
    std::shared_ptr<RegistryText> store;
    if (!bytes) {
        if (error != std::errc::no_such_file_or_directory)
            return error;
        store = std::make_shared<RegistryText>(rootName(root));
    } else {
        auto parsed = RegistryText::parseOwned(std::move(*bytes), rootName(root));
        if (!parsed)
            return make_error_code(RegistryError::Unparsable);
        store = std::make_shared<RegistryText>(std::move(*parsed));
    }
    hive = {true, path, store, stamp, {}};
    return store;
}

// Writes a run's changed hive: its text as the run made it while the file is as the run read
// it, else the run's changes made again to what another writer left there.
std::error_code writeRunHive(RunHive& hive, RegistryRoot root) {
    std::string text = hive.store->text();
    hive.store.reset();  // the text alone is held while it is written
    auto again = [&](std::optional<std::string>& current) -> std::error_code {
        std::optional<RegistryText> store = current ? RegistryText::parseOwned(std::move(*current), rootName(root))
                                                    : RegistryText(rootName(root));
        if (!store)
            return make_error_code(RegistryError::Unparsable);
        // A key the other writer removed comes back with a create of the run; a value of a
        // key it removed that the run did not create is left out, as a set would fail now.
        for (const Change& change : hive.changes)
            (void)apply(*store, change, nullptr);
        current = store->text();
        return {};
    };
    return posix::updateFile(hive.path, again, hive.stamp, std::move(text));
}

// The store of a root; a missing file is an empty store.
Result<std::shared_ptr<const RegistryText>> loadHive(RegistryRoot root) {
    std::error_code error;
    const std::string path = hivePath(root);
    if (RunHive* hive = runHive(root, path)) {
        auto store = loadRunHive(*hive, root, path);
        if (!store)
            return store.error();
        return std::shared_ptr<const RegistryText>(*store);
    }
    auto bytes = posix::readWholeFile(path, error, posix::MaxHiveFileSize);
    if (!bytes) {
        if (error == std::errc::no_such_file_or_directory)
            return std::shared_ptr<const RegistryText>(std::make_shared<RegistryText>(rootName(root)));
        return error;
    }
    auto store = storeOf(path, std::move(*bytes), root, false);
    if (!store)
        return make_error_code(RegistryError::Unparsable);
    return std::shared_ptr<const RegistryText>(std::move(store));
}

// Changes the store under the lock; a file that cannot be parsed is never written. Inside a
// run the change is made to the run's store only. file_exists when nothing changed.
std::error_code updateHive(RegistryRoot root, const Change& change, std::string* stored = nullptr) {
    const std::string path = hivePath(root);
    if (RunHive* hive = runHive(root, path)) {
        auto store = loadRunHive(*hive, root, path);
        if (!store)
            return store.error();
        std::error_code error = apply(**store, change, stored);
        if (!error)
            hive->changes.push_back(change);
        return error;
    }
    std::shared_ptr<RegistryText> store;
    std::string written;
    std::error_code error = posix::updateFile(path, [&](std::optional<std::string>& text) {
        store = text ? storeOf(path, std::move(*text), root, true) : std::make_shared<RegistryText>(rootName(root));
        if (!store)
            return make_error_code(RegistryError::Unparsable);
        if (std::error_code changeError = apply(*store, change, stored))
            return changeError;
        text = store->text();
        written = *text;
        return std::error_code{};
    });
    if (!error && store)
        remember(root, path, std::move(written), std::move(store));
    return error;
}

// A key as its hive stores it; the key lives as long as the hive held with it.
struct StoredKey {
    std::shared_ptr<const RegistryText> hive;
    const RegistryText::Key* key;
};

Result<StoredKey> storedKey(RegistryRoot root, const std::string& path) {
    auto store = loadHive(root);
    if (!store)
        return store.error();
    const RegistryText::Key* key = (*store)->findKey(path);
    if (!key)
        return make_error_code(RegistryError::KeyNotFound);
    return StoredKey{std::move(*store), key};
}

} // namespace

Result<RegistryKey> RegistryKey::createNative(RegistryRoot root, const std::string& path) {
    // An existing key opens without a write, so a hive that may not be written still serves.
    if (Result<RegistryKey> existing = openNative(root, path); existing || existing.error() != RegistryError::KeyNotFound)
        return existing;
    std::string stored;
    std::error_code error = updateHive(root, {path, std::nullopt}, &stored);
    if (error && error != std::errc::file_exists)
        return error;
    return RegistryKey(root, stored);
}

Result<RegistryKey> RegistryKey::openNative(RegistryRoot root, const std::string& path) {
    auto key = storedKey(root, path);
    if (!key)
        return key.error();
    return RegistryKey(root, std::string(key->key->path));
}

std::error_code RegistryKey::setValueNative(const RegistryValue& value) {
    std::error_code error = updateHive(root_, {path_, value});
    return error == std::errc::file_exists ? std::error_code{} : error;
}

Result<std::vector<RegistryValue>> RegistryKey::values() const {
    auto key = storedKey(root_, path_);
    if (!key)
        return key.error();
    return key->key->values();
}

Result<RegistryValue> RegistryKey::readValue(std::string_view name) const {
    auto key = storedKey(root_, path_);
    if (!key)
        return key.error();
    std::optional<RegistryValue> value = RegistryText::findValue(*key->key, name);
    if (!value)
        return make_error_code(RegistryError::ValueNotFound);
    return std::move(*value);
}

bool RegistryKey::valueExists(std::string_view name) const { return readValue(name).ok(); }

RegistryRun::RegistryRun() : outermost_(run.depth++ == 0) {
    if (outermost_) {
        // The run holds its own stores: the ones kept between single calls would only double
        // the memory.
        std::lock_guard lock(cacheMutex);
        cache[0] = {};
        cache[1] = {};
    }
}

RegistryRun::~RegistryRun() {
    (void)commit();  // whoever needs the error asks commit() for it
    --run.depth;
}

std::error_code RegistryRun::commit() {
    if (!outermost_)
        return {};
    std::error_code first;
    for (int i = 0; i < 2; ++i) {
        RunHive& hive = run.hives[i];
        if (hive.loaded && !hive.changes.empty()) {
            std::error_code error =
                writeRunHive(hive, i == 0 ? RegistryRoot::LocalMachine : RegistryRoot::CurrentUser);
            if (error && !first)
                first = error;
        }
        hive = {};
    }
    return first;
}

} // namespace platform
