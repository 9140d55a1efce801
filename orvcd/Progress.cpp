// The progress line of an unpacking on standard error.
#include "Progress.h"

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace orvcd {

std::string progressLine(uint64_t done, uint64_t total) {
    const unsigned percent = total ? static_cast<unsigned>(done * 100 / total) : 100;
    char text[96];
    std::snprintf(text, sizeof text, "Unpacking the image: %.1f of %.1f MB (%u %%)", static_cast<double>(done) / 1e6,
                  static_cast<double>(total) / 1e6, percent);
    return text;
}

std::function<void(uint64_t, uint64_t, Unpacking)> progressOnStandardError() {
    const bool terminal = ::isatty(STDERR_FILENO);
    auto shown = std::make_shared<std::string>();
    return [terminal, shown](uint64_t done, uint64_t total, Unpacking state) {
        if (state == Unpacking::Stopped) {
            if (terminal && !shown->empty())
                std::fputs("\n", stderr);  // the message that follows starts on a line of its own
            return;
        }
        const bool last = state == Unpacking::Done;
        if (!terminal && !last)
            return;
        const std::string line = progressLine(done, total);
        if (terminal && line == *shown && !last)
            return;
        if (terminal)
            std::fprintf(stderr, "\r%s\033[K%s", line.c_str(), last ? "\n" : "");
        else
            std::fprintf(stderr, "%s\n", line.c_str());
        std::fflush(stderr);
        *shown = line;
    };
}

} // namespace orvcd
