// An environment variable set (or only watched) for the life of the object, and given back
// its old value, or removed when it had none, when the object goes.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace testsupport {

class EnvVar {
public:
    // Keeps the variable as it is, to be restored.
    explicit EnvVar(const char* name) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
    }
    EnvVar(const char* name, const std::string& value) : EnvVar(name) { ::setenv(name, value.c_str(), 1); }
    EnvVar(const EnvVar&) = delete;
    EnvVar& operator=(const EnvVar&) = delete;
    ~EnvVar() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

} // namespace testsupport
