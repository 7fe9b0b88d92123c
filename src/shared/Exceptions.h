// The exception classes of the engine. Errors are exceptions carrying the message the user sees;
// an exception that leaves an event handler reaches the application's error box, except the
// silent aborts, which show nothing.
#pragma once

#include <stdexcept>
#include <string>

namespace vantro {

class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
  std::string Message() const { return what(); }
};

// A silent abort: ends the current operation without any message.
class EAbort : public Exception {
 public:
  EAbort() : Exception("Operation aborted") {}
};

// The user chose to stop a failed installation run.
class EAbortInstallation : public EAbort {};

// A failed file or stream operation, with the system's error code.
class EInOutError : public Exception {
 public:
  EInOutError(const std::string& message, int errorCode)
      : Exception(message), ErrorCode(errorCode) {}
  int ErrorCode;
};

// A text that cannot be converted or formatted (a format string whose placeholders do not
// match its arguments, say).
class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

// A list index out of range.
class EListError : public Exception {
 public:
  using Exception::Exception;
};

}  // namespace vantro
