// One registry root as REGEDIT4 text: its keys in file order, each with its values in order.
// Pure: parsing and writing the text, finding and creating keys and values.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Registry.h"

namespace platform {

class RegistryText {
public:
    struct Key {
        std::string path;  // below the root, e.g. "SOFTWARE\Classes\.kdx"
        std::vector<RegistryValue> values;
    };

    // An empty store of the root named e.g. "HKEY_LOCAL_MACHINE".
    explicit RegistryText(std::string rootName) : root_(std::move(rootName)) {}
    // Nothing when the text is no REGEDIT4 text of this root (comments are not kept).
    static std::optional<RegistryText> parse(std::string_view text, std::string rootName);
    std::string text() const;

    // A key path without leading or trailing "\"; nothing when a part is empty or a name
    // holds a line break.
    static std::optional<std::string> normalisePath(std::string_view path);

    Key* findKey(std::string_view path);  // path normalised
    // Creates missing parents too; a new key goes after its parent's last descendant.
    Key& createKey(std::string_view path);
    static RegistryValue* findValue(Key& key, std::string_view name);
    // Replaces a value of the same name (which keeps its place and spelling) or adds it.
    static void setValue(Key& key, const RegistryValue& value);

private:
    std::string root_;
    std::vector<Key> keys_;
};

} // namespace platform
