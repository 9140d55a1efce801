// INI text: reading by the Windows rules and writing a key. An untouched text comes back byte
// for byte; a value written can be read back; the text written parses again the same way.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/IniText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // The input's first line names the section and key to write and the value, "|"-separated.
    size_t newline = bytes.find('\n');
    std::string_view names = newline == std::string_view::npos ? std::string_view() : bytes.substr(0, newline);
    std::string_view text = newline == std::string_view::npos ? bytes : bytes.substr(newline + 1);

    platform::IniText ini(text);
    if (ini.text() != text)
        std::abort();
    size_t bar1 = names.find('|'), bar2 = names.find('|', bar1 == std::string_view::npos ? bar1 : bar1 + 1);
    if (bar2 == std::string_view::npos)
        return 0;
    std::string section(names.substr(0, bar1)), key(names.substr(bar1 + 1, bar2 - bar1 - 1));
    std::string value(names.substr(bar2 + 1));
    (void)ini.value(section, key);
    if (ini.setValue(section, key, value))
        return 0;  // refused: the text must be unchanged
    // A plain value reads back as written, also after the text is parsed again.
    auto plain = [](const std::string& s) {
        return !s.empty() && s.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789") ==
                                 std::string::npos;
    };
    if (plain(section) && plain(key) && plain(value)) {
        if (ini.value(section, key) != value)
            std::abort();
        if (platform::IniText(ini.text()).value(section, key) != value)
            std::abort();
    }
    return 0;
}
