// REGEDIT4 text: a parsed text comes back byte for byte; keys and values set on it read back,
// and the text written parses again with them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/RegistryText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // The first line: key path, value name and string data to set, "|"-separated.
    size_t newline = bytes.find('\n');
    std::string_view names = newline == std::string_view::npos ? std::string_view() : bytes.substr(0, newline);
    std::string_view text = newline == std::string_view::npos ? bytes : bytes.substr(newline + 1);

    auto store = platform::RegistryText::parse(text, "HKEY_CURRENT_USER");
    if (!store)
        return 0;
    if (!text.empty() && store->text() != text)
        std::abort();  // an empty file is a new hive, which begins with "REGEDIT4"
    size_t bar1 = names.find('|'), bar2 = names.find('|', bar1 == std::string_view::npos ? bar1 : bar1 + 1);
    if (bar2 == std::string_view::npos)
        return 0;
    auto path = platform::RegistryText::normalisePath(names.substr(0, bar1));
    std::string name(names.substr(bar1 + 1, bar2 - bar1 - 1));
    if (!path || path->empty() || name.find_first_of("\r\n") != std::string::npos)
        return 0;
    platform::RegistryValue value{name, platform::regString, std::string(names.substr(bar2 + 1)) + '\0'};
    auto& key = store->createKey(*path);
    store->setValue(key, value);
    for (const auto& v : key.values())
        (void)v;
    auto check = [&](const platform::RegistryText& s) {
        const auto* k = s.findKey(*path);
        if (!k)
            std::abort();
        auto read = platform::RegistryText::findValue(*k, name);
        if (!read || read->type != value.type || read->data != value.data)
            std::abort();
    };
    check(*store);
    auto again = platform::RegistryText::parse(store->text(), "HKEY_CURRENT_USER");
    if (!again)
        std::abort();
    check(*again);
    if (again->text() != store->text())
        std::abort();
    return 0;
}
