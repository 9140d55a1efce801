// One registry root as REGEDIT4 text, kept as it was read: each key views its piece of the
// text, and only a key that changes is split into lines. A change rewrites only the lines of
// the keys and values it sets, every other byte comes back as it was read.
// Pure: parsing and writing the text, finding and creating keys and values.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Registry.h"

namespace platform {

class RegistryText {
public:
    // A key: the lines of its header and of its values up to the next header. A key that
    // exists only as the parent of others written in the file has no lines of its own.
    class Key {
    public:
        std::string_view path;  // below the root, e.g. "SOFTWARE\Classes\.kdx"; lives with the store

        // The values in their stored order; of a name given twice the later data counts.
        std::vector<RegistryValue> values() const;

    private:
        friend class RegistryText;
        struct Item {
            std::string_view raw;  // the line(s) with their ends, as read or as made
            bool value = false;    // else a blank or comment line
        };
        // A key's lines one by one, made only for a key that changes.
        struct Lines {
            std::string_view header;  // with its end; empty while the key has no header line
            std::vector<Item> items;
        };
        bool implicit() const { return lines ? lines->header.empty() : read.empty(); }

        // Most keys of a large hive are only read: they keep their text as one piece.
        std::string_view read;         // the header and the lines after it, as read
        std::unique_ptr<Lines> lines;  // once changed; `read` no longer counts
        Key* more = nullptr;           // a later header of the same key, whose values count too
    };

    // An empty store of the root named e.g. "HKEY_LOCAL_MACHINE".
    explicit RegistryText(std::string rootName);
    RegistryText(RegistryText&&) = default;
    RegistryText& operator=(RegistryText&&) = default;
    RegistryText(const RegistryText&) = delete;
    RegistryText& operator=(const RegistryText&) = delete;

    // Nothing when the text is no REGEDIT4 text of this root. Time linear in the text: the
    // lines stay in one copy of it, and values are decoded when asked for.
    static std::optional<RegistryText> parse(std::string_view text, std::string rootName);
    // The same, keeping `text` itself rather than a copy of it.
    static std::optional<RegistryText> parseOwned(std::string text, std::string rootName);
    std::string text() const;
    // The text the store was parsed from (empty for a new store), whatever changed since.
    std::string_view source() const { return source_ ? std::string_view(*source_) : std::string_view(); }

    // A key path without leading or trailing "\"; nothing when a part is empty or a name
    // holds a line break.
    static std::optional<std::string> normalisePath(std::string_view path);

    Key* findKey(std::string_view path);  // path normalised
    const Key* findKey(std::string_view path) const;
    // Creates missing parents too; a new key goes after its parent's last descendant. A
    // parent that exists only through the keys below it gets no line of its own.
    Key& createKey(std::string_view path);
    // The value of a name (the last one when a name is given twice).
    static std::optional<RegistryValue> findValue(const Key& key, std::string_view name);
    // Replaces a value of the same name (its line is rewritten in place, its name keeps its
    // spelling; equal data leaves the line as it is) or adds it after the key's last value.
    void setValue(Key& key, const RegistryValue& value);

private:
    using Item = Key::Item;

    std::string_view keep(std::string text);  // text that lives as long as the store
    size_t indexOf(const Key* key) const;
    Key& insertKey(size_t at, std::string_view path, bool implicit);
    // Of a text being parsed: the key its header "[full]" begins, the root key or one below
    // it; nothing when the header names no key of this root.
    Key* beginKey(std::string_view full, const std::string& rootPrefix);
    void addImpliedParents(std::string_view path);  // the parents no header of their own made
    static Key::Lines& linesOf(Key& key);         // the key's lines, split out of its text
    void giveLines(size_t at);                     // an implicit key gets its header line
    std::string_view& textBefore(size_t at);       // the last piece of text before key `at`
    void endWithLineEnd(std::string_view& piece);
    // The index: open addressing over key numbers, a few bytes a key where a node-based map
    // would cost more than the key's own text. Each slot keeps part of its key's hash, so that
    // a probe past other keys seldom has to look at them.
    struct Slot {
        uint32_t tag = 0;
        uint32_t key = 0;  // the key's place in storage_ plus one; 0: empty
    };
    size_t slotOf(std::string_view path) const;  // of the key, or the empty slot it would take
    void reserveIndex(size_t keys);
    void index(size_t number);                   // the key storage_[number]; replaces one of its name

    std::string root_;
    std::string lineEnd_ = "\n";  // of the lines this store adds: the file's own
    std::shared_ptr<const std::string> source_;  // the parsed text, which the lines view
    std::deque<std::string> made_;               // text of the lines this store made
    std::deque<Key> storage_;                    // the keys, at addresses that stay
    std::string_view preamble_;                  // "REGEDIT4" and what precedes the first header
    std::vector<Key*> keys_;                     // in text order; root keys are not indexed
    std::vector<Slot> slots_;                    // the index; a power of two, at most 70 % full
    size_t indexed_ = 0;
};

} // namespace platform
