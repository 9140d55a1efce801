// The text of an INI file, kept line by line so that a write changes only the line it must;
// values are found by the Windows reading rules. Pure: no file access.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace platform {

class IniText {
public:
    // Takes the bytes of a file (code page 1250, or UTF-8 after a byte order mark, which
    // the text then keeps); any text parses.
    explicit IniText(std::string_view bytes = {});

    // The value of a key: section and key names without regard to case, the first section
    // and the first key of a name count; the text after the first "=" without the blanks
    // around it, up to a NUL, and without one pair of enclosing quotation marks, double or
    // single. Nothing when the section or the key is missing. Lines before the first section
    // belong to no section; "[name" without its bracket is no header. In code page 1250.
    std::optional<std::string> value(std::string_view section, std::string_view key) const;

    // Replaces the value of an existing key in place (the key as written stays), adds a
    // missing key after the last line of its section and a missing section at the end.
    // A name or value that would break the line structure (a line break, "=" in a key, "]"
    // in a section name) is refused with invalid_argument and changes nothing. Names and
    // value end at a NUL, as in the Windows calls; a UTF-8 file gets them as UTF-8.
    std::error_code setValue(std::string_view section, std::string_view key, std::string_view value);

    // Removes the line of a key (the first of its name in the first section of its name);
    // false when there is none. Every other line stays.
    bool removeKey(std::string_view section, std::string_view key);

    // The whole text; untouched lines come back byte for byte.
    std::string text() const;

private:
    struct Line {
        std::string content;  // without its line end
        std::string end;      // "\r\n", "\n", "\r" or "" for a last line without one
    };
    std::optional<size_t> findSection(std::string_view section) const;
    size_t sectionEnd(size_t header) const;  // index after the section's last non-blank line
    std::optional<size_t> findKey(size_t header, std::string_view key) const;
    std::string fromFile(std::string_view text) const;  // the file's encoding to code page 1250
    std::string toFile(std::string_view text) const;

    std::vector<Line> lines_;
    std::string lineEnd_ = "\r\n";  // the file's own convention for lines we add
    bool utf8_ = false;             // the file began with the UTF-8 byte order mark
};

// The text a read gives when it allows at most bufferSize - 1 characters.
std::string clipToBuffer(std::string text, size_t bufferSize);

} // namespace platform
