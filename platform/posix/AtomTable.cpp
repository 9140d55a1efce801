// A name table in a file of the runtime folder: read without a lock (it is only ever
// replaced whole by rename), changed under a lock through a new file renamed over the old.
#include "platform/posix/AtomTable.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "platform/CodePage.h"
#include "platform/posix/RuntimeFolder.h"
#include "platform/posix/UniqueFd.h"

namespace platform::posix {

namespace {

constexpr std::string_view header = "orvana-atoms 1\n";

std::optional<std::string> readFile(const std::string& path) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (fd.get() < 0)
        return std::nullopt;
    std::string bytes;
    char chunk[4096];
    ssize_t n;
    while ((n = ::read(fd.get(), chunk, sizeof chunk)) > 0)
        bytes.append(chunk, static_cast<size_t>(n));
    if (n < 0)
        return std::nullopt;
    return bytes;
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Reads "<atom hex> <count> <length>:<name>\n" from the front of `text`.
template <class Entry>
bool parseEntry(std::string_view& text, Entry& entry) {
    unsigned atom = 0, count = 0;
    size_t length = 0;
    int used = 0;
    std::string line(text.substr(0, 64));
    if (std::sscanf(line.c_str(), "%4x %u %zu:%n", &atom, &count, &length, &used) != 3 || used == 0)
        return false;
    if (atom < 0xC000 || atom > 0xFFFF || count == 0 || length == 0 || length > 255 ||
        text.size() < static_cast<size_t>(used) + length + 1 || text[used + length] != '\n')
        return false;
    entry.atom = static_cast<uint16_t>(atom);
    entry.count = count;
    entry.name = std::string(text.substr(used, length));
    text.remove_prefix(used + length + 1);
    return true;
}

} // namespace

std::optional<std::string> AtomTable::path() const {
    auto folder = runtimeFolder();
    if (!folder)
        return std::nullopt;
    return *folder + "/" + fileName_;
}

// A table that cannot be parsed counts as empty: it lives only in the runtime folder, and
// starting afresh is the only way its users can go on working.
AtomTable::Entries AtomTable::load(const std::string& path) {
    auto bytes = readFile(path);
    if (!bytes || bytes->compare(0, header.size(), header) != 0)
        return {};
    std::string_view text(*bytes);
    text.remove_prefix(header.size());
    Entries entries;
    while (!text.empty()) {
        Entry entry;
        if (!parseEntry(text, entry))
            return {};
        entries.push_back(std::move(entry));
    }
    return entries;
}

bool AtomTable::save(const std::string& path, const Entries& entries) {
    std::string text(header);
    for (const Entry& e : entries) {
        char prefix[48];
        std::snprintf(prefix, sizeof prefix, "%04x %u %zu:", e.atom, e.count, e.name.size());
        text += prefix;
        text += e.name;
        text += '\n';
    }
    std::string temp = path + ".new";  // only ever written under the lock
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    bool ok = writeAll(fd, text);
    ok = ::close(fd) == 0 && ok;
    if (ok && ::rename(temp.c_str(), path.c_str()) == 0)
        return true;
    ::unlink(temp.c_str());
    return false;
}

AtomTable::Entry* AtomTable::lookup(Entries& entries, std::string_view name) {
    for (Entry& e : entries)
        if (sameText(e.name, name))
            return &e;
    return nullptr;
}

uint16_t AtomTable::add(std::string_view name, bool counted) {
    if (name.empty() || name.size() > 255)
        return 0;
    auto file = path();
    if (!file)
        return 0;
    if (!counted)  // the usual case: a name registered long ago needs no lock
        if (uint16_t known = find(name))
            return known;
    FileLock lock(*file + ".lock");
    if (!lock.locked())
        return 0;
    Entries entries = load(*file);
    if (Entry* e = lookup(entries, name)) {
        if (!counted)
            return e->atom;
        if (e->count == UINT32_MAX)
            return 0;
        ++e->count;
        return save(*file, entries) ? e->atom : 0;
    }
    // The lowest free number, so a table stays compact however long the session runs.
    std::vector<bool> used(0x4000, false);
    for (const Entry& e : entries)
        used[e.atom - first] = true;
    size_t free = 0;
    while (free < used.size() && used[free])
        ++free;
    if (free == used.size())
        return 0;
    Entry entry{static_cast<uint16_t>(first + free), 1, std::string(name)};
    entries.push_back(entry);
    return save(*file, entries) ? entry.atom : 0;
}

uint16_t AtomTable::find(std::string_view name) const {
    if (name.empty() || name.size() > 255)
        return 0;
    auto file = path();
    if (!file)
        return 0;
    Entries entries = load(*file);
    Entry* e = lookup(entries, name);
    return e ? e->atom : 0;
}

std::optional<std::string> AtomTable::name(uint16_t atom) const {
    auto file = path();
    if (!file || atom < first)
        return std::nullopt;
    for (Entry& e : load(*file))
        if (e.atom == atom)
            return std::move(e.name);
    return std::nullopt;
}

bool AtomTable::release(uint16_t atom) {
    auto file = path();
    if (!file || atom < first)
        return false;
    FileLock lock(*file + ".lock");
    if (!lock.locked())
        return false;
    Entries entries = load(*file);
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (it->atom != atom)
            continue;
        if (--it->count == 0)
            entries.erase(it);
        return save(*file, entries);
    }
    return false;
}

} // namespace platform::posix
