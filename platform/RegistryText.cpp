// REGEDIT4 text of one registry root, parsed into keys and values and written back.
#include "RegistryText.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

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

// The lines of a text one after the other, each with its line end ("\n" or "\r\n", none for
// a last line without one).
struct LineReader {
    std::string_view text;
    size_t pos = 0;
    bool done() const { return pos >= text.size(); }
    std::string_view next() {
        size_t stop = text.find('\n', pos);
        stop = stop == std::string_view::npos ? text.size() : stop + 1;
        std::string_view line = text.substr(pos, stop - pos);
        pos = stop;
        return line;
    }
};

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

// "00,01,ff" (blanks allowed around the bytes); "" is no bytes. Checked only, without `out`.
bool parseHexBytes(std::string_view s, std::string* out) {
    s = trim(s);
    while (!s.empty()) {
        size_t comma = s.find(',');
        auto byte = parseHexNumber(trim(s.substr(0, comma)), 2);
        if (!byte)
            return false;
        if (out)
            *out += static_cast<char>(*byte);
        if (comma == std::string_view::npos)
            break;
        s.remove_prefix(comma + 1);
        if (trim(s).empty())
            return false;
    }
    return true;
}

// A quoted text at the start of `s` with \\ and \" escapes; `s` moves past it.
bool parseQuoted(std::string_view& s, std::string* out) {
    if (s.empty() || s.front() != '"')
        return false;
    for (size_t i = 1; i < s.size(); ++i) {
        char c = s[i];
        if (c == '"') {
            s.remove_prefix(i + 1);
            return true;
        }
        if (c == '\\') {
            if (++i == s.size() || (s[i] != '\\' && s[i] != '"'))
                return false;
            c = s[i];
        }
        if (out)
            *out += c;
    }
    return false;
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

// The data after "name="; its type and bytes go to `out` when given.
bool parseData(std::string_view data, RegistryValue* out) {
    std::string bytes;
    std::string* to = out ? &bytes : nullptr;
    uint32_t type = regNone;
    if (!data.empty() && data.front() == '"') {
        if (!parseQuoted(data, to) || !trim(data).empty())
            return false;
        type = regString;
        bytes += '\0';
    } else if (startsWithText(data, "dword:")) {
        auto n = parseHexNumber(data.substr(6), 8);
        if (!n)
            return false;
        type = regDword;
        for (int i = 0; i < 4; ++i)
            bytes += static_cast<char>((*n >> (8 * i)) & 0xff);
    } else {
        if (startsWithText(data, "hex:")) {
            type = regBinary;
            data.remove_prefix(4);
        } else if (startsWithText(data, "hex(")) {
            size_t close = data.find("):");
            auto number = close == std::string_view::npos ? std::nullopt : parseHexNumber(data.substr(4, close - 4), 8);
            if (!number)
                return false;
            type = *number;
            data.remove_prefix(close + 2);
        } else {
            return false;
        }
        if (!parseHexBytes(data, to))
            return false;
    }
    if (out) {
        out->type = type;
        out->data = std::move(bytes);
    }
    return true;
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

// A value line ("name"=data or @=data), hex data possibly continued with "\\" at line ends
// on the lines that `more` gives next. Decoded into `out` when given, else only checked.
bool parseValueLine(std::string_view line, LineReader& more, RegistryValue* out) {
    line = trim(line);
    std::string* name = out ? &out->name : nullptr;
    if (name)
        name->clear();
    if (line.front() == '@') {
        line.remove_prefix(1);
    } else if (!parseQuoted(line, name)) {
        return false;
    }
    line = trim(line);
    if (line.empty() || line.front() != '=')
        return false;
    std::string_view data = trim(line.substr(1));
    std::string joined;  // only for data over several lines
    if (!data.empty() && data.back() == '\\' && startsWithText(data, "hex") && !more.done()) {
        joined = data;
        do {
            joined.pop_back();
            joined += trim(more.next());
        } while (joined.back() == '\\' && !more.done());
        data = joined;
    }
    return parseData(data, out);
}

// The value item that begins with `first`; `more` moves past its continuation lines.
std::string_view valueItem(std::string_view first, LineReader& more) {
    (void)parseValueLine(first, more, nullptr);
    return std::string_view(first.data(), static_cast<size_t>(more.text.data() + more.pos - first.data()));
}

// Each value item of a key's lines, in their order.
template <typename Visit> void forEachValue(const std::string_view read, Visit visit) {
    LineReader lines{read};
    if (!lines.done())
        lines.next();  // the header
    while (!lines.done()) {
        std::string_view line = lines.next();
        std::string_view text = trim(line);
        if (!text.empty() && text.front() != ';')
            visit(valueItem(line, lines));
    }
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
    LineReader lines{raw};
    RegistryValue value;
    if (!parseValueLine(lines.next(), lines, &value))
        return std::nullopt;
    return value;
}

// The name of a value line, decoded only as far as the name.
std::optional<std::string> valueName(std::string_view raw) {
    raw = trim(raw.substr(0, raw.find('\n')));
    if (raw.starts_with('@'))
        return std::string();
    std::string name;
    if (!parseQuoted(raw, &name))
        return std::nullopt;
    return name;
}

size_t noCaseHash(std::string_view s) {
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

} // namespace

std::vector<RegistryValue> RegistryText::Key::values() const {
    std::vector<RegistryValue> out;
    auto add = [&](std::string_view raw) {
        auto value = decodeValue(raw);
        if (!value)
            return;  // checked when parsed: cannot happen
        auto same = std::find_if(out.begin(), out.end(),
                                 [&](const RegistryValue& v) { return sameText(v.name, value->name); });
        if (same == out.end()) {
            out.push_back(std::move(*value));
        } else {
            same->type = value->type;
            same->data = std::move(value->data);
        }
    };
    for (const Key* block = this; block; block = block->more) {
        if (!block->lines) {
            forEachValue(block->read, add);
            continue;
        }
        for (const Item& item : block->lines->items)
            if (item.value)
                add(item.raw);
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

size_t RegistryText::slotOf(std::string_view path) const {
    const size_t hash = noCaseHash(path);
    const auto tag = static_cast<uint32_t>(static_cast<uint64_t>(hash) >> 32);
    const size_t mask = slots_.size() - 1;
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const Slot& s = slots_[slot];
        if (!s.key || (s.tag == tag && sameText(storage_[s.key - 1].path, path)))
            return slot;
    }
}

void RegistryText::reserveIndex(size_t keys) {
    size_t size = 16;
    while (size * 7 < keys * 10)
        size *= 2;
    if (size <= slots_.size())
        return;
    std::vector<Slot> old(size);
    old.swap(slots_);
    for (const Slot& s : old)
        if (s.key)
            slots_[slotOf(storage_[s.key - 1].path)] = s;
}

void RegistryText::index(size_t number) {
    if (10 * (indexed_ + 1) > 7 * slots_.size())
        reserveIndex(indexed_ + 1);
    const std::string_view path = storage_[number].path;
    Slot& slot = slots_[slotOf(path)];
    if (!slot.key)
        ++indexed_;
    slot = {static_cast<uint32_t>(static_cast<uint64_t>(noCaseHash(path)) >> 32), static_cast<uint32_t>(number + 1)};
}

std::optional<RegistryText> RegistryText::parse(std::string_view bytes, std::string rootName) {
    return parseOwned(std::string(bytes), std::move(rootName));
}

RegistryText::Key* RegistryText::beginKey(std::string_view full, const std::string& rootPrefix) {
    if (sameText(full, root_)) {
        Key* key = &storage_.emplace_back();
        keys_.push_back(key);
        return key;
    }
    if (!startsWithText(full, rootPrefix))
        return nullptr;
    std::string_view path = full.substr(rootPrefix.size());
    while (!path.empty() && path.front() == '\\')
        path.remove_prefix(1);
    while (!path.empty() && path.back() == '\\')
        path.remove_suffix(1);
    if (path.empty() || path.find("\\\\") != std::string_view::npos)
        return nullptr;
    addImpliedParents(path);
    Key* key = &storage_.emplace_back();
    key->path = path;
    keys_.push_back(key);
    Key* indexed = findKey(path);
    if (indexed && !indexed->implicit()) {
        Key* last = indexed;
        while (last->more)
            last = last->more;
        last->more = key;  // a key written twice: both parts count, the first is its place
    } else {
        index(storage_.size() - 1);
    }
    return key;
}

void RegistryText::addImpliedParents(std::string_view path) {
    // Parents that have no header of their own exist through this key.
    size_t missingFrom = path.size();
    for (size_t cut = path.rfind('\\'); cut != std::string_view::npos && cut > 0; cut = path.rfind('\\', cut - 1)) {
        if (findKey(path.substr(0, cut)))
            break;
        missingFrom = cut;
    }
    for (size_t cut = missingFrom; cut < path.size(); cut = path.find('\\', cut + 1)) {
        insertKey(keys_.size(), path.substr(0, cut), true);
        if (path.find('\\', cut + 1) == std::string_view::npos)
            break;
    }
}

std::optional<RegistryText> RegistryText::parseOwned(std::string bytes, std::string rootName) {
    RegistryText store(std::move(rootName));
    if (bytes.empty())
        return store;  // an empty file holds no keys yet
    store.source_ = std::make_shared<const std::string>(std::move(bytes));
    const std::string_view text = *store.source_;
    LineReader lines{text};
    std::string_view line;
    while (!lines.done() && trim(line = lines.next()).empty()) {
    }
    if (trim(line) != "REGEDIT4")
        return std::nullopt;
    if (!lineEndOf(line).empty())
        store.lineEnd_ = std::string(lineEndOf(line));
    // About one header a key: the index and the key list are made once at their size.
    size_t headers = 0;
    for (size_t at = text.find("\n["); at != std::string_view::npos; at = text.find("\n[", at + 2))
        ++headers;
    store.reserveIndex(headers + headers / 8);
    store.keys_.reserve(headers + headers / 8);
    const std::string rootPrefix = store.root_ + "\\";
    // Everything up to here, and the blank and comment lines that follow, precede all keys.
    size_t preambleEnd = lines.pos;
    Key* key = nullptr;  // the key whose lines these are; a root key is not indexed
    size_t keyStart = 0;
    auto endKey = [&](size_t at) {
        if (key)
            key->read = text.substr(keyStart, at - keyStart);
    };
    while (!lines.done()) {
        const size_t lineStart = lines.pos;
        line = lines.next();
        std::string_view trimmed = trim(line);
        if (trimmed.empty() || trimmed.front() == ';') {
            if (!key)
                preambleEnd = lines.pos;
            continue;
        }
        if (trimmed.front() == '[') {
            if (trimmed.back() != ']')
                return std::nullopt;
            endKey(lineStart);
            keyStart = lineStart;
            key = store.beginKey(trimmed.substr(1, trimmed.size() - 2), rootPrefix);
            if (!key)
                return std::nullopt;
        } else if (trimmed.front() == '@' || trimmed.front() == '"') {
            if (!key || !parseValueLine(line, lines, nullptr))
                return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    endKey(text.size());
    store.preamble_ = text.substr(0, preambleEnd);
    return store;
}

std::string RegistryText::text() const {
    auto forEachPiece = [&](auto&& piece) {
        piece(preamble_);
        for (const Key* key : keys_) {
            if (!key->lines) {
                piece(key->read);
                continue;
            }
            piece(key->lines->header);
            for (const Item& item : key->lines->items)
                piece(item.raw);
        }
    };
    size_t size = 0;
    forEachPiece([&](std::string_view piece) { size += piece.size(); });
    std::string out;
    out.reserve(size);
    forEachPiece([&](std::string_view piece) { out += piece; });
    return out;
}

RegistryText::Key* RegistryText::findKey(std::string_view path) {
    return const_cast<Key*>(std::as_const(*this).findKey(path));
}

const RegistryText::Key* RegistryText::findKey(std::string_view path) const {
    if (slots_.empty())
        return nullptr;
    const Slot& slot = slots_[slotOf(path)];
    return slot.key ? &storage_[slot.key - 1] : nullptr;
}

size_t RegistryText::indexOf(const Key* key) const {
    return static_cast<size_t>(std::find(keys_.begin(), keys_.end(), key) - keys_.begin());
}

RegistryText::Key& RegistryText::insertKey(size_t at, std::string_view path, bool implicit) {
    Key& key = storage_.emplace_back();
    key.path = path;
    if (!implicit)
        key.lines = std::make_unique<Key::Lines>();  // its header follows
    keys_.insert(keys_.begin() + static_cast<std::ptrdiff_t>(at), &key);
    index(storage_.size() - 1);
    return key;
}

RegistryText::Key::Lines& RegistryText::linesOf(Key& key) {
    if (key.lines)
        return *key.lines;
    key.lines = std::make_unique<Key::Lines>();
    LineReader lines{key.read};
    if (!lines.done())
        key.lines->header = lines.next();
    while (!lines.done()) {
        std::string_view line = lines.next();
        std::string_view text = trim(line);
        if (text.empty() || text.front() == ';')
            key.lines->items.push_back({line, false});
        else
            key.lines->items.push_back({valueItem(line, lines), true});
    }
    key.read = {};
    return *key.lines;
}

std::string_view& RegistryText::textBefore(size_t at) {
    for (size_t i = at; i-- > 0;) {
        Key& key = *keys_[i];
        if (key.implicit())
            continue;
        Key::Lines& lines = linesOf(key);
        return lines.items.empty() ? lines.header : lines.items.back().raw;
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
    Key::Lines& lines = linesOf(key);
    // A blank line sets the key apart from the text before and after it.
    lines.header = keep((endsWithBlankLine(before) ? "" : lineEnd_) + "[" + root_ + "\\" + std::string(key.path) + "]" +
                        lineEnd_);
    lines.items.push_back({keep(lineEnd_), false});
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
    std::string_view found;
    auto consider = [&](std::string_view raw) {
        auto itemName = valueName(raw);
        if (itemName && sameText(*itemName, name))
            found = raw;
    };
    for (const Key* block = &key; block; block = block->more) {
        if (!block->lines) {
            forEachValue(block->read, consider);
            continue;
        }
        for (const Item& item : block->lines->items)
            if (item.value)
                consider(item.raw);
    }
    if (found.empty())
        return std::nullopt;
    return decodeValue(found);
}

void RegistryText::setValue(Key& key, const RegistryValue& value) {
    Item* existing = nullptr;
    for (Key* block = &key; block; block = block->more) {
        if (block->implicit())
            continue;
        for (Item& item : linesOf(*block).items) {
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
    if (key.implicit())
        giveLines(indexOf(&key));
    Key::Lines& lines = linesOf(key);
    size_t at = lines.items.size();
    while (at > 0 && !lines.items[at - 1].value)
        --at;
    endWithLineEnd(at == 0 ? lines.header : lines.items[at - 1].raw);
    lines.items.insert(lines.items.begin() + static_cast<std::ptrdiff_t>(at),
                       Item{keep(valueLine(value) + lineEnd_), true});
}

} // namespace platform
