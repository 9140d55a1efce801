// Waiting on Windows: every window of the thread receives through the thread's message
// queue, so each event source stands for that queue.
#include "platform/Wait.h"

#include <windows.h>

namespace platform {

std::vector<EventSource> readySources(const std::vector<EventSource>& sources, bool wait) {
    if (sources.empty())
        return {};
    if (wait)
        ::MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    if (HIWORD(::GetQueueStatus(QS_ALLINPUT)) == 0)
        return {};
    return sources;
}

} // namespace platform
