// The exceptions the programs raise; the application's error report shows their message.
// Messages are code page 1250 texts like every text inside the programs.
#pragma once

#include <stdexcept>
#include <string>

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }
};

// The platform's input/output error (a file that exists but cannot be opened or measured).
class EInOutError : public Exception {
public:
    EInOutError(const std::string& message, int errorCode) : Exception(message), ErrorCode(errorCode) {}
    int ErrorCode;
};

class EStreamError : public Exception {
    using Exception::Exception;
};
class EFileStreamError : public EStreamError {
    using EStreamError::EStreamError;
};
class EFCreateError : public EFileStreamError {  // "Cannot create file %s"
    using EFileStreamError::EFileStreamError;
};
class EFOpenError : public EFileStreamError {  // "Cannot open file %s"
    using EFileStreamError::EFileStreamError;
};
// A block that cannot be read or written: the copy must not end as if the file were whole.
class EFReadError : public EFileStreamError {  // "Cannot read file %s"
    using EFileStreamError::EFileStreamError;
};
class EFWriteError : public EFileStreamError {  // "Cannot write file %s"
    using EFileStreamError::EFileStreamError;
};

class EIniFileException : public Exception {
    using Exception::Exception;
};
class ERegistryException : public Exception {
    using Exception::Exception;
};
