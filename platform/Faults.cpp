// The state behind the failures on demand: the faults armed and the calls counted, guarded
// by one lock, since a copy may run on another thread than the test that armed them.
#include "platform/Faults.h"

#include <map>
#include <mutex>
#include <vector>

namespace platform::faults {
namespace detail {
std::atomic<bool> active{false};
} // namespace detail

namespace {

struct Armed {
    Fault fault;
    int seen = 0;       // matching calls since it was armed
    bool owed = false;  // a partial strike has happened: the next matching call fails
};

struct State {
    std::mutex lock;
    std::vector<Armed> armed;
    std::map<Operation, int> calls;  // by key, so no table has to follow the enum
};

State& state() {
    static State instance;
    return instance;
}

// The last part of a path or name, a trailing separator left out.
std::string_view lastPart(std::string_view path) {
    while (!path.empty() && (path.back() == '\\' || path.back() == '/'))
        path.remove_suffix(1);
    size_t cut = path.find_last_of("\\/");
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

} // namespace

// What one armed fault does to a matching call.
Strike meetOne(Armed& armed, Meet meet) {
    const Fault& fault = armed.fault;
    if (armed.owed) {
        armed.owed = meet == Meet::Leave;
        return {systemError(fault.error)};
    }
    ++armed.seen;
    const bool due = armed.seen == fault.nth || (fault.persistent && armed.seen > fault.nth);
    if (!due)
        return {};
    if (meet == Meet::Leave) {
        --armed.seen;  // the call that does this work itself meets it again
        return {systemError(fault.error)};
    }
    if (fault.partial && armed.seen == fault.nth) {
        armed.owed = true;
        return {{}, true};
    }
    return {systemError(fault.error)};
}

Strike detail::take(Operation operation, std::string_view path, Meet meet) {
    State& s = state();
    std::lock_guard guard(s.lock);
    ++s.calls[operation];
    for (Armed& armed : s.armed) {
        const Fault& fault = armed.fault;
        if (fault.operation != operation || (!fault.name.empty() && fault.name != lastPart(path)))
            continue;
        if (Strike strike = meetOne(armed, meet))
            return strike;
    }
    return {};
}

Scope::Scope() {
    State& s = state();
    std::lock_guard guard(s.lock);
    s.armed.clear();
    s.calls.clear();
    detail::active.store(true);
}

Scope::~Scope() {
    State& s = state();
    std::lock_guard guard(s.lock);
    detail::active.store(false);
    s.armed.clear();
}

void Scope::arm(const Fault& fault) {
    State& s = state();
    std::lock_guard guard(s.lock);
    s.armed.push_back({fault});
}

void Scope::disarm() {
    State& s = state();
    std::lock_guard guard(s.lock);
    s.armed.clear();
}

int Scope::calls(Operation operation) const {
    State& s = state();
    std::lock_guard guard(s.lock);
    auto it = s.calls.find(operation);
    return it == s.calls.end() ? 0 : it->second;
}

} // namespace platform::faults
