// INI text line by line, read and changed by the Windows rules.
#include "IniText.h"

#include "CodePage.h"

namespace platform {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// The name of a section header line, or nothing when the line is no header.
std::optional<std::string_view> headerName(std::string_view line) {
    line = trim(line);
    if (line.empty() || line.front() != '[')
        return std::nullopt;
    line.remove_prefix(1);
    size_t close = line.find(']');
    if (close == std::string_view::npos)
        return std::nullopt;  // "[name" without its bracket is no header
    return trim(line.substr(0, close));
}

// The key of a "key=value" line; comment lines (";") and lines without "=" have none.
std::optional<std::string_view> keyName(std::string_view line) {
    std::string_view t = trim(line);
    if (t.empty() || t.front() == ';' || t.front() == '[')
        return std::nullopt;
    size_t eq = t.find('=');
    if (eq == std::string_view::npos)
        return std::nullopt;
    return trim(t.substr(0, eq));
}

bool hasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

// A text as the Windows calls take it: up to its first NUL.
std::string_view upToNul(std::string_view s) { return s.substr(0, s.find('\0')); }

constexpr std::string_view Utf8Mark = "\xEF\xBB\xBF";

} // namespace

IniText::IniText(std::string_view bytes) {
    if (bytes.starts_with(Utf8Mark)) {
        utf8_ = true;
        bytes.remove_prefix(Utf8Mark.size());
    }
    bool endSeen = false;
    size_t pos = 0;
    while (pos < bytes.size()) {
        size_t stop = bytes.find_first_of("\r\n", pos);
        if (stop == std::string_view::npos) {
            lines_.push_back({std::string(bytes.substr(pos)), ""});
            break;
        }
        size_t endLength = (bytes[stop] == '\r' && stop + 1 < bytes.size() && bytes[stop + 1] == '\n') ? 2 : 1;
        Line line{std::string(bytes.substr(pos, stop - pos)), std::string(bytes.substr(stop, endLength))};
        if (!endSeen) {
            lineEnd_ = line.end;  // lines we add follow the file's first line end
            endSeen = true;
        }
        lines_.push_back(std::move(line));
        pos = stop + endLength;
    }
}

std::optional<size_t> IniText::findSection(std::string_view section) const {
    std::string_view wanted = trim(section);
    for (size_t i = 0; i < lines_.size(); ++i) {
        auto name = headerName(lines_[i].content);
        if (name && sameText(fromFile(*name), wanted))
            return i;
    }
    return std::nullopt;
}

size_t IniText::sectionEnd(size_t header) const {
    size_t end = header + 1;
    for (size_t i = header + 1; i < lines_.size() && !headerName(lines_[i].content); ++i) {
        if (!trim(lines_[i].content).empty())
            end = i + 1;
    }
    return end;
}

std::optional<size_t> IniText::findKey(size_t header, std::string_view key) const {
    std::string_view wanted = trim(key);
    for (size_t i = header + 1; i < lines_.size() && !headerName(lines_[i].content); ++i) {
        auto name = keyName(lines_[i].content);
        if (name && sameText(fromFile(*name), wanted))
            return i;
    }
    return std::nullopt;
}

std::optional<std::string> IniText::value(std::string_view section, std::string_view key) const {
    auto header = findSection(section);
    if (!header)
        return std::nullopt;
    auto line = findKey(*header, key);
    if (!line)
        return std::nullopt;
    std::string_view content = lines_[*line].content;
    std::string_view v = trim(upToNul(content.substr(content.find('=') + 1)));
    // Windows takes away one pair of quotation marks, double or single, and only a pair.
    if (v.size() >= 2 && v.front() == v.back() && (v.front() == '"' || v.front() == '\''))
        v = v.substr(1, v.size() - 2);
    return fromFile(v);
}

std::error_code IniText::setValue(std::string_view section, std::string_view key, std::string_view value) {
    section = upToNul(section);
    key = upToNul(key);
    value = upToNul(value);
    std::string_view sectionName = trim(section), keyText = trim(key);
    if (hasLineBreak(section) || sectionName.find(']') != std::string_view::npos || hasLineBreak(key) ||
        keyText.empty() || keyText.find('=') != std::string_view::npos || keyText.front() == ';' ||
        keyText.front() == '[' || hasLineBreak(value))
        return std::make_error_code(std::errc::invalid_argument);

    std::string newLine = toFile(keyText) + "=" + toFile(value);
    auto header = findSection(sectionName);
    if (!header) {
        if (!lines_.empty() && lines_.back().end.empty())
            lines_.back().end = lineEnd_;
        if (!lines_.empty() && !trim(lines_.back().content).empty())
            lines_.push_back({"", lineEnd_});  // a blank line sets the new section apart
        lines_.push_back({"[" + toFile(sectionName) + "]", lineEnd_});
        lines_.push_back({newLine, lineEnd_});
        return {};
    }
    if (auto line = findKey(*header, keyText)) {
        std::string& content = lines_[*line].content;
        content.resize(content.find('=') + 1);  // the key keeps its own spelling
        content += toFile(value);
        return {};
    }
    size_t at = sectionEnd(*header);
    if (lines_[at - 1].end.empty())
        lines_[at - 1].end = lineEnd_;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), Line{newLine, lineEnd_});
    return {};
}

bool IniText::removeKey(std::string_view section, std::string_view key) {
    auto header = findSection(section);
    if (!header)
        return false;
    auto line = findKey(*header, key);
    if (!line)
        return false;
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(*line));
    return true;
}

std::string IniText::fromFile(std::string_view text) const {
    return utf8_ ? fromUtf8(text) : std::string(text);
}

std::string IniText::toFile(std::string_view text) const {
    return utf8_ ? toUtf8(text) : std::string(text);
}

std::string IniText::text() const {
    std::string out(utf8_ ? Utf8Mark : "");
    for (const Line& line : lines_) {
        out += line.content;
        out += line.end;
    }
    return out;
}

std::string clipToBuffer(std::string text, size_t bufferSize) {
    if (bufferSize == 0)
        return {};
    if (text.size() > bufferSize - 1)
        text.resize(bufferSize - 1);
    return text;
}

} // namespace platform
