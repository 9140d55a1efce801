// REGEDIT4 text of one registry root, parsed into keys and values and written back.
#include "RegistryText.h"

#include <cstdio>

#include "CodePage.h"

namespace platform {

namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t stop = text.find('\n', pos);
        if (stop == std::string_view::npos)
            stop = text.size();
        lines.push_back(trim(text.substr(pos, stop - pos)));
        pos = stop + 1;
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

// A value line ("name"=data or @=data), hex data possibly continued with "\" at line ends.
std::optional<RegistryValue> parseValueLine(const std::vector<std::string_view>& lines, size_t& i) {
    std::string_view line = lines[i];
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
        data += lines[++i];
    }
    return parseData(std::move(name), data);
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

} // namespace

std::optional<std::string> RegistryText::normalisePath(std::string_view path) {
    while (!path.empty() && path.front() == '\\')
        path.remove_prefix(1);
    while (!path.empty() && path.back() == '\\')
        path.remove_suffix(1);
    if (path.find("\\\\") != std::string_view::npos || path.find_first_of("\r\n") != std::string_view::npos)
        return std::nullopt;
    return std::string(path);
}

std::optional<RegistryText> RegistryText::parse(std::string_view text, std::string rootName) {
    RegistryText store(std::move(rootName));
    auto lines = splitLines(text);
    if (text.empty())
        return store;  // an empty file holds no keys yet
    size_t i = 0;
    while (i < lines.size() && lines[i].empty())
        ++i;
    if (i == lines.size() || lines[i] != "REGEDIT4")
        return std::nullopt;
    Key* key = nullptr;
    bool atRoot = false;
    for (++i; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        if (line.empty() || line.front() == ';')
            continue;
        if (line.front() == '[') {
            if (line.back() != ']')
                return std::nullopt;
            std::string_view full = line.substr(1, line.size() - 2);
            atRoot = sameText(full, store.root_);
            if (atRoot)
                continue;
            if (!startsWithText(full, store.root_ + "\\"))
                return std::nullopt;
            auto path = normalisePath(full.substr(store.root_.size() + 1));
            if (!path || path->empty())
                return std::nullopt;
            key = &store.createKey(*path);
        } else if (line.front() == '@' || line.front() == '"') {
            auto value = parseValueLine(lines, i);
            if (!value || (!key && !atRoot))
                return std::nullopt;
            if (key)  // values of the root itself have no place here; they are dropped
                setValue(*key, *value);
        } else {
            return std::nullopt;
        }
    }
    return store;
}

std::string RegistryText::text() const {
    std::string out = "REGEDIT4\n\n";
    for (const Key& key : keys_) {
        out += "[" + root_ + "\\" + key.path + "]\n";
        for (const RegistryValue& v : key.values)
            out += valueLine(v) + "\n";
        out += "\n";
    }
    return out;
}

RegistryText::Key* RegistryText::findKey(std::string_view path) {
    for (Key& key : keys_) {
        if (sameText(key.path, path))
            return &key;
    }
    return nullptr;
}

RegistryText::Key& RegistryText::createKey(std::string_view path) {
    std::string made;  // the parent as stored, in the case it was created with
    size_t parentIndex = 0;
    for (size_t start = 0;;) {
        size_t stop = path.find('\\', start);
        std::string_view part = path.substr(start, stop == std::string_view::npos ? path.size() - start : stop - start);
        std::string wanted = made.empty() ? std::string(part) : made + "\\" + std::string(part);
        if (Key* existing = findKey(wanted)) {
            made = existing->path;
            parentIndex = static_cast<size_t>(existing - keys_.data());
        } else {
            size_t at = keys_.size();
            if (!made.empty()) {
                at = parentIndex + 1;
                while (at < keys_.size() && isBelow(keys_[at].path, made))
                    ++at;
            }
            keys_.insert(keys_.begin() + static_cast<std::ptrdiff_t>(at), Key{wanted, {}});
            made = wanted;
            parentIndex = at;
        }
        if (stop == std::string_view::npos)
            return keys_[parentIndex];
        start = stop + 1;
    }
}

RegistryValue* RegistryText::findValue(Key& key, std::string_view name) {
    for (RegistryValue& v : key.values) {
        if (sameText(v.name, name))
            return &v;
    }
    return nullptr;
}

void RegistryText::setValue(Key& key, const RegistryValue& value) {
    if (RegistryValue* existing = findValue(key, value.name)) {
        existing->type = value.type;
        existing->data = value.data;
    } else {
        key.values.push_back(value);
    }
}

} // namespace platform
