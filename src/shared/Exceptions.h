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
  // The framework's text for a code: the common ones by name, others as "I/O error N".
  explicit EInOutError(int errorCode) : EInOutError(MessageOf(errorCode), errorCode) {}
  int ErrorCode;

  // Codes the engine raises itself, besides the system's own.
  static constexpr int ReadBeyondEndOfFile = 100;

  static std::string MessageOf(int errorCode) {
    switch (errorCode) {
      case 2: return "File not found";
      case 3: return "Invalid filename";
      case 4: return "Too many open files";
      case 5: return "File access denied";
      case 100: return "Read beyond end of file";
      case 101: return "Disk full";
      default: return "I/O error " + std::to_string(errorCode);
    }
  }
};

// A stream asked for something it cannot do ("Invalid stream operation").
class EStreamError : public Exception {
 public:
  using Exception::Exception;
};

// A text that cannot be converted or formatted (a format string whose placeholders do not
// match its arguments, say).
class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

// A package whose content breaks its own format (a count beyond the bytes present, a record
// too short); the message says which part and what was found.
class EPackageError : public Exception {
 public:
  using Exception::Exception;
};

// A list index out of range.
class EListError : public Exception {
 public:
  using Exception::Exception;
};

}  // namespace vantro
