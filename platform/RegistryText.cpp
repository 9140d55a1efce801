// REGEDIT4 text of one registry root, parsed into keys and values and written back.
#include "RegistryText.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "CodePage.h"

namespace platform {

namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

// The lines of a text, each with its line end ("\n" or "\r\n", none for a last line
// without one).
std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t stop = text.find('\n', pos);
        stop = stop == std::string_view::npos ? text.size() : stop + 1;
        lines.push_back(text.substr(pos, stop - pos));
        pos = stop;
    }
    return lines;
}

bool startsWithText(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && sameText(s.substr(0, prefix.size()), prefix);
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::optional<uint32_t> parseHexNumber(std::string_view s, size_t maxDigits) {
    if (s.empty() || s.size() > maxDigits)
        return std::nullopt;
    uint32_t n = 0;
    for (char c : s) {
        int d = hexDigit(c);
        if (d < 0)
            return std::nullopt;
        n = n * 16 + static_cast<uint32_t>(d);
    }
    return n;
}

// "00,01,ff" (blanks allowed around the bytes); "" is no bytes.
std::optional<std::string> parseHexBytes(std::string_view s) {
    std::string bytes;
    s = trim(s);
    while (!s.empty()) {
        size_t comma = s.find(',');
        auto byte = parseHexNumber(trim(s.substr(0, comma)), 2);
        if (!byte)
            return std::nullopt;
        bytes += static_cast<char>(*byte);
        if (comma == std::string_view::npos)
            break;
        s.remove_prefix(comma + 1);
        if (trim(s).empty())
            return std::nullopt;
    }
    return bytes;
}

// A quoted text at the start of `s` with \\ and \" escapes; `s` moves past it.
std::optional<std::string> parseQuoted(std::string_view& s) {
    if (s.empty() || s.front() != '"')
        return std::nullopt;
    std::string out;
    for (size_t i = 1; i < s.size(); ++i) {
        char c = s[i];
        if (c == '"') {
            s.remove_prefix(i + 1);
            return out;
        }
        if (c == '\\') {
            if (++i == s.size() || (s[i] != '\\' && s[i] != '"'))
                return std::nullopt;
            c = s[i];
        }
        out += c;
    }
    return std::nullopt;
}

std::string quote(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

std::optional<RegistryValue> parseData(std::string name, std::string_view data) {
    RegistryValue v{std::move(name), regNone, {}};
    if (!data.empty() && data.front() == '"') {
        auto text = parseQuoted(data);
        if (!text || !trim(data).empty())
            return std::nullopt;
        v.type = regString;
        v.data = *text + '\0';
        return v;
    }
    if (startsWithText(data, "dword:")) {
        auto n = parseHexNumber(data.substr(6), 8);
        if (!n)
            return std::nullopt;
        v.type = regDword;
        for (int i = 0; i < 4; ++i)
            v.data += static_cast<char>((*n >> (8 * i)) & 0xff);
        return v;
    }
    if (startsWithText(data, "hex:")) {
        v.type = regBinary;
        data.remove_prefix(4);
    } else if (startsWithText(data, "hex(")) {
        size_t close = data.find("):");
        auto type = close == std::string_view::npos ? std::nullopt : parseHexNumber(data.substr(4, close - 4), 8);
        if (!type)
            return std::nullopt;
        v.type = *type;
        data.remove_prefix(close + 2);
    } else {
        return std::nullopt;
    }
    auto bytes = parseHexBytes(data);
    if (!bytes)
        return std::nullopt;
    v.data = std::move(*bytes);
    return v;
}

std::string hexBytes(std::string_view bytes) {
    std::string out;
    char buf[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(buf, sizeof buf, i ? ",%02x" : "%02x", static_cast<unsigned char>(bytes[i]));
        out += buf;
    }
    return out;
}

// A string that the quoted form can carry: one terminating zero, no other, no line break.
bool quotable(const RegistryValue& v) {
    return v.type == regString && !v.data.empty() && v.data.back() == '\0' &&
           v.data.find_first_of(std::string_view("\0\r\n", 3)) == v.data.size() - 1;
}

std::string valueLine(const RegistryValue& v) {
    std::string out = v.name.empty() ? "@=" : quote(v.name) + "=";
    if (quotable(v))
        return out + quote(std::string_view(v.data).substr(0, v.data.size() - 1));
    if (v.type == regDword && v.data.size() == 4) {
        uint32_t n = 0;
        for (int i = 3; i >= 0; --i)
            n = n * 256 + static_cast<unsigned char>(v.data[static_cast<size_t>(i)]);
        char buf[16];
        std::snprintf(buf, sizeof buf, "dword:%08x", n);
        return out + buf;
    }
    if (v.type == regBinary)
        return out + "hex:" + hexBytes(v.data);
    char buf[24];
    std::snprintf(buf, sizeof buf, "hex(%x):", v.type);
    return out + buf + hexBytes(v.data);
}

bool isBelow(std::string_view path, std::string_view parent) {
    return parent.empty() || (path.size() > parent.size() && path[parent.size()] == '\\' &&
                              sameText(path.substr(0, parent.size()), parent));
}

// A value line ("name"=data or @=data), hex data possibly continued with "\" at line ends;
// `i` moves to the value's last line.
std::optional<RegistryValue> parseValueLine(const std::vector<std::string_view>& lines, size_t& i) {
    std::string_view line = trim(lines[i]);
    std::string name;
    if (line.front() == '@') {
        line.remove_prefix(1);
    } else {
        auto quoted = parseQuoted(line);
        if (!quoted)
            return std::nullopt;
        name = std::move(*quoted);
    }
    line = trim(line);
    if (line.empty() || line.front() != '=')
        return std::nullopt;
    std::string data(trim(line.substr(1)));
    while (!data.empty() && data.back() == '\\' && startsWithText(data, "hex") && i + 1 < lines.size()) {
        data.pop_back();
        data += trim(lines[++i]);
    }
    return parseData(std::move(name), data);
}

std::string_view lineEndOf(std::string_view raw) {
    if (raw.ends_with("\r\n"))
        return "\r\n";
    if (raw.ends_with("\n"))
        return "\n";
    return "";
}

// The last line of a piece of text, without its end, is blank.
bool endsWithBlankLine(std::string_view piece) {
    if (piece.ends_with('\n'))
        piece.remove_suffix(1);
    size_t start = piece.rfind('\n');
    return trim(start == std::string_view::npos ? piece : piece.substr(start + 1)).empty();
}

// The value that the line(s) of an item hold.
std::optional<RegistryValue> decodeValue(std::string_view raw) {
    auto lines = splitLines(raw);
    size_t i = 0;
    return parseValueLine(lines, i);
}

// The name of a value line, decoded only as far as the name.
std::optional<std::string> valueName(std::string_view raw) {
    raw = trim(raw.substr(0, raw.find('\n')));
    if (raw.starts_with('@'))
        return std::string();
    return parseQuoted(raw);
}

} // namespace

size_t RegistryText::NoCaseHash::operator()(std::string_view s) const {
    // Every key of a hive is hashed when it is parsed: the letter case table is looked up here.
    static const std::array<unsigned char, 256> upper = [] {
        std::array<unsigned char, 256> table{};
        for (size_t c = 0; c < table.size(); ++c)
            table[c] = static_cast<unsigned char>(upperChar(static_cast<char>(c)));
        return table;
    }();
    uint64_t hash = 14695981039346656037ull;  // FNV-1a of the upper-case text
    for (char c : s) {
        hash ^= upper[static_cast<unsigned char>(c)];
        hash *= 1099511628211ull;
    }
    return static_cast<size_t>(hash);
}

bool RegistryText::NoCaseEqual::operator()(std::string_view a, std::string_view b) const { return sameText(a, b); }

std::vector<RegistryValue> RegistryText::Key::values() const {
    std::vector<RegistryValue> out;
    for (const Key* block = this; block; block = block->more) {
        for (const Item& item : block->items) {
            if (!item.value)
                continue;
            auto value = decodeValue(item.raw);
            if (!value)
                continue;  // checked when parsed: cannot happen
            auto same = std::find_if(out.begin(), out.end(),
                                     [&](const RegistryValue& v) { return sameText(v.name, value->name); });
            if (same == out.end()) {
                out.push_back(std::move(*value));
            } else {
                same->type = value->type;
                same->data = std::move(value->data);
            }
        }
    }
    return out;
}

RegistryText::RegistryText(std::string rootName) : root_(std::move(rootName)), preamble_("REGEDIT4\n\n") {}

std::optional<std::string> RegistryText::normalisePath(std::string_view path) {
    while (!path.empty() && path.front() == '\\')
        path.remove_prefix(1);
    while (!path.empty() && path.back() == '\\')
        path.remove_suffix(1);
    if (path.find("\\\\") != std::string_view::npos || path.find_first_of("\r\n") != std::string_view::npos)
        return std::nullopt;
    return std::string(path);
}

std::string_view RegistryText::keep(std::string text) {
    made_.push_back(std::move(text));
    return made_.back();
}

std::optional<RegistryText> RegistryText::parse(std::string_view bytes, std::string rootName) {
    return parseOwned(std::string(bytes), std::move(rootName));
}

std::optional<RegistryText> RegistryText::parseOwned(std::string bytes, std::string rootName) {
    RegistryText store(std::move(rootName));
    if (bytes.empty())
        return store;  // an empty file holds no keys yet
    store.source_ = std::make_shared<const std::string>(std::move(bytes));
    const std::string_view text = *store.source_;
    auto lines = splitLines(text);
    size_t i = 0;
    while (i < lines.size() && trim(lines[i]).empty())
        ++i;
    if (i == lines.size() || trim(lines[i]) != "REGEDIT4")
        return std::nullopt;
    if (!lineEndOf(lines[i]).empty())
        store.lineEnd_ = std::string(lineEndOf(lines[i]));
    store.index_.reserve(lines.size() / 3);
    const std::string rootPrefix = store.root_ + "\\";
    // Everything up to here, and the blank and comment lines that follow, precede all keys.
    size_t preambleEnd = static_cast<size_t>(lines[i].data() + lines[i].size() - text.data());
    Key* key = nullptr;  // the key whose lines these are; a root key is not indexed
    for (++i; i < lines.size(); ++i) {
        std::string_view line = trim(lines[i]);
        if (line.empty() || line.front() == ';') {
            if (key)
                key->items.push_back({lines[i], false});
            else
                preambleEnd += lines[i].size();
            continue;
        }
        if (line.front() == '[') {
            if (line.back() != ']')
                return std::nullopt;
            std::string_view full = line.substr(1, line.size() - 2);
            if (sameText(full, store.root_)) {
                key = &store.storage_.emplace_back();
                key->header = lines[i];
                store.keys_.push_back(key);
                continue;
            }
            if (!startsWithText(full, rootPrefix))
                return std::nullopt;
            std::string_view path = full.substr(rootPrefix.size());
            while (!path.empty() && path.front() == '\\')
                path.remove_prefix(1);
            while (!path.empty() && path.back() == '\\')
                path.remove_suffix(1);
            if (path.empty() || path.find("\\\\") != std::string_view::npos)
                return std::nullopt;
            // Parents that have no header of their own exist through this key.
            size_t missingFrom = path.size();
            for (size_t cut = path.rfind('\\'); cut != std::string_view::npos && cut > 0;
                 cut = path.rfind('\\', cut - 1)) {
                if (store.index_.count(path.substr(0, cut)))
                    break;
                missingFrom = cut;
            }
            for (size_t cut = missingFrom; cut < path.size(); cut = path.find('\\', cut + 1)) {
                store.insertKey(store.keys_.size(), path.substr(0, cut), true);
                if (path.find('\\', cut + 1) == std::string_view::npos)
                    break;
            }
            key = &store.storage_.emplace_back();
            key->path = path;
            key->header = lines[i];
            store.keys_.push_back(key);
            Key*& indexed = store.index_[path];
            if (indexed && !indexed->implicit) {
                Key* last = indexed;
                while (last->more)
                    last = last->more;
                last->more = key;  // a key written twice: both parts count, the first is its place
            } else {
                indexed = key;
            }
        } else if (line.front() == '@' || line.front() == '"') {
            size_t first = i;
            if (!parseValueLine(lines, i) || !key)
                return std::nullopt;
            const char* start = lines[first].data();
            key->items.push_back({std::string_view(start, lines[i].data() + lines[i].size() - start), true});
        } else {
            return std::nullopt;
        }
    }
    store.preamble_ = text.substr(0, preambleEnd);
    return store;
}

std::string RegistryText::text() const {
    size_t size = preamble_.size();
    for (const Key* key : keys_) {
        size += key->header.size();
        for (const Item& item : key->items)
            size += item.raw.size();
    }
    std::string out;
    out.reserve(size);
    out += preamble_;
    for (const Key* key : keys_) {
        out += key->header;
        for (const Item& item : key->items)
            out += item.raw;
    }
    return out;
}

RegistryText::Key* RegistryText::findKey(std::string_view path) {
    auto it = index_.find(path);
    return it == index_.end() ? nullptr : it->second;
}

const RegistryText::Key* RegistryText::findKey(std::string_view path) const {
    auto it = index_.find(path);
    return it == index_.end() ? nullptr : it->second;
}

size_t RegistryText::indexOf(const Key* key) const {
    return static_cast<size_t>(std::find(keys_.begin(), keys_.end(), key) - keys_.begin());
}

RegistryText::Key& RegistryText::insertKey(size_t at, std::string_view path, bool implicit) {
    Key& key = storage_.emplace_back();
    key.path = path;
    key.implicit = implicit;
    keys_.insert(keys_.begin() + static_cast<std::ptrdiff_t>(at), &key);
    index_[key.path] = &key;
    return key;
}

std::string_view& RegistryText::textBefore(size_t at) {
    for (size_t i = at; i-- > 0;) {
        Key& key = *keys_[i];
        if (!key.items.empty())
            return key.items.back().raw;
        if (!key.header.empty())
            return key.header;
    }
    return preamble_;
}

void RegistryText::endWithLineEnd(std::string_view& piece) {
    if (!piece.empty() && piece.back() != '\n')
        piece = keep(std::string(piece) + lineEnd_);
}

void RegistryText::giveLines(size_t at) {
    Key& key = *keys_[at];
    std::string_view& before = textBefore(at);
    endWithLineEnd(before);
    // A blank line sets the key apart from the text before and after it.
    key.header = keep((endsWithBlankLine(before) ? "" : lineEnd_) + "[" + root_ + "\\" + std::string(key.path) + "]" +
                      lineEnd_);
    key.items.push_back({keep(lineEnd_), false});
    key.implicit = false;
}

RegistryText::Key& RegistryText::createKey(std::string_view path) {
    Key* parent = nullptr;
    for (size_t start = 0;;) {
        size_t stop = path.find('\\', start);
        std::string_view wanted = path.substr(0, stop);
        Key* key = findKey(wanted);
        if (!key) {
            size_t at = keys_.size();
            if (parent) {
                at = indexOf(parent) + 1;
                while (at < keys_.size() && isBelow(keys_[at]->path, parent->path))
                    ++at;
            }
            // The spelling of the parts that exist is kept.
            std::string stored(wanted);
            if (parent)
                stored.replace(0, parent->path.size(), parent->path);
            key = &insertKey(at, keep(std::move(stored)), false);
            giveLines(at);
        }
        parent = key;
        if (stop == std::string_view::npos)
            return *key;
        start = stop + 1;
    }
}

std::optional<RegistryValue> RegistryText::findValue(const Key& key, std::string_view name) {
    const Item* found = nullptr;
    for (const Key* block = &key; block; block = block->more) {
        for (const Item& item : block->items) {
            if (!item.value)
                continue;
            auto itemName = valueName(item.raw);
            if (itemName && sameText(*itemName, name))
                found = &item;
        }
    }
    if (!found)
        return std::nullopt;
    return decodeValue(found->raw);
}

void RegistryText::setValue(Key& key, const RegistryValue& value) {
    Item* existing = nullptr;
    for (Key* block = &key; block; block = block->more) {
        for (Item& item : block->items) {
            if (!item.value)
                continue;
            auto itemName = valueName(item.raw);
            if (itemName && sameText(*itemName, value.name))
                existing = &item;
        }
    }
    if (existing) {
        auto old = decodeValue(existing->raw);
        if (old && old->type == value.type && old->data == value.data)
            return;  // the line keeps its spelling
        RegistryValue changed{old ? old->name : value.name, value.type, value.data};
        existing->raw = keep(valueLine(changed) + std::string(lineEndOf(existing->raw)));
        return;
    }
    if (key.implicit)
        giveLines(indexOf(&key));
    size_t at = key.items.size();
    while (at > 0 && !key.items[at - 1].value)
        --at;
    endWithLineEnd(at == 0 ? key.header : key.items[at - 1].raw);
    key.items.insert(key.items.begin() + static_cast<std::ptrdiff_t>(at), Item{keep(valueLine(value) + lineEnd_), true});
}

} // namespace platform
