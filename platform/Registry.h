// The registry: keys of HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER with typed values.
// Names are compared without regard to case and keep the case they were created with.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <vector>

#include "Result.h"

namespace platform {

enum class RegistryRoot { LocalMachine, CurrentUser };

// Value types as the registry numbers them.
enum RegistryType : uint32_t {
    regNone = 0,
    regString = 1,
    regExpandString = 2,
    regBinary = 3,
    regDword = 4,
};

// Why a registry call failed; other failures (a file that cannot be written) come as
// generic error codes.
enum class RegistryError {
    KeyNotFound = 1,
    ValueNotFound,
    WrongType,     // a string was read from a value of another type
    Unparsable,    // the store of this root cannot be read; it is left untouched
    InvalidName,   // an empty key name part, or a line break in a name
};
const std::error_category& registryCategory();
std::error_code make_error_code(RegistryError e);

struct RegistryValue {
    std::string name;        // "" is the key's default value
    uint32_t type = regNone;
    std::string data;        // the raw bytes; a string's data ends with its zero byte
};

// An open key. Every call reads the store anew, so keys written by another process are seen.
class RegistryKey {
public:
    // Opens a key, creating it and its missing parents. `path` is relative to the root,
    // parts separated by "\" (for example "SOFTWARE\Classes\.kdx").
    static Result<RegistryKey> create(RegistryRoot root, std::string_view path);
    static Result<RegistryKey> open(RegistryRoot root, std::string_view path);
    static bool exists(RegistryRoot root, std::string_view path);

    // A string value (type regString, its data counting the terminating zero).
    std::error_code setString(std::string_view name, std::string_view value);
    std::error_code setBinary(std::string_view name, const std::vector<uint8_t>& data);
    std::error_code setDword(std::string_view name, uint32_t value);
    std::error_code setValue(const RegistryValue& value);

    bool valueExists(std::string_view name) const;
    // The text of a string value (regString or regExpandString) up to its terminating zero;
    // "" for a value without data of any type. RegistryError::WrongType for a value of
    // another type.
    Result<std::string> readString(std::string_view name) const;
    Result<RegistryValue> readValue(std::string_view name) const;
    // The values in their stored order.
    Result<std::vector<RegistryValue>> values() const;

    RegistryRoot root() const { return root_; }
    const std::string& path() const { return path_; }

private:
    RegistryKey(RegistryRoot root, std::string path) : root_(root), path_(std::move(path)) {}
    // What each system does once the portable checks have passed: `path` is normalised and
    // not empty, writes to `root` are allowed, and the value's name is a valid one.
    static Result<RegistryKey> createNative(RegistryRoot root, const std::string& path);
    static Result<RegistryKey> openNative(RegistryRoot root, const std::string& path);
    std::error_code setValueNative(const RegistryValue& value);

    RegistryRoot root_;
    std::string path_;  // as normalised, without leading or trailing "\"
};

// While set, every key creation and value write under HKEY_LOCAL_MACHINE fails with
// permission_denied, as Windows refuses them to a standard user. Wine grants every right
// and root may write every hive, so the tests ask for the refusal here.
void refuseMachineWrites(bool refuse);
// permission_denied for a write under `root` while machine writes are refused; nothing else.
std::error_code refusedWrite(RegistryRoot root);

// A run of registry work, e.g. one registration: while one lives, each hive is read once, its
// changes stay in memory (and are seen by every read), and each changed hive is written once
// when the run ends, in one atomic replace. A hive another program changed in the meantime is
// read again then and the run's changes are made to what it holds, so nothing is lost.
// Without a run, every change is written at once. Runs nest; the outermost one writes.
class RegistryRun {
public:
    RegistryRun();
    ~RegistryRun();  // writes what is left to write; errors go unreported
    RegistryRun(const RegistryRun&) = delete;
    RegistryRun& operator=(const RegistryRun&) = delete;

    // Writes the changed hives now (the outermost run only); the first error.
    std::error_code commit();

private:
    bool outermost_;
};

} // namespace platform

template <>
struct std::is_error_code_enum<platform::RegistryError> : std::true_type {};
