// A value or the reason why there is none: what the OS layer returns where a call can fail.
#pragma once

#include <optional>
#include <system_error>
#include <utility>

namespace platform {

template <class T>
class Result {
public:
    Result(T value) : value_(std::move(value)) {}
    Result(std::error_code error) : error_(error) {}

    explicit operator bool() const { return value_.has_value(); }
    bool ok() const { return value_.has_value(); }
    T& operator*() { return *value_; }
    const T& operator*() const { return *value_; }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }
    const std::error_code& error() const { return error_; }

private:
    std::optional<T> value_;
    std::error_code error_;
};

} // namespace platform
