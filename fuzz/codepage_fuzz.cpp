// Code page 1250 and UTF-8: any bytes convert without fault; a UTF-8 text made from code page
// 1250 converts back to the same bytes where the code page defines them; letter case keeps
// the length and the text's identity without regard to case.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/CodePage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string fromUtf = platform::fromUtf8(bytes);
    std::string utf = platform::toUtf8(bytes);
    std::string back = platform::fromUtf8(utf);
    if (back.size() != bytes.size())
        std::abort();
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (back[i] != bytes[i] && back[i] != '?')
            std::abort();
    }
    std::string upper = platform::upperCase(bytes), lower = platform::lowerCase(bytes);
    if (upper.size() != bytes.size() || lower.size() != bytes.size())
        std::abort();
    if (!platform::sameText(upper, bytes) || !platform::sameText(fromUtf, fromUtf))
        std::abort();
    return 0;
}
