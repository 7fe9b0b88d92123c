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

// The user gave up where nothing else can go on (Cancel at a missing volume): the whole run
// ends, aborted, as after No at its error prompt, and no phase takes it for its own end.
class EAbortRun : public EAbort {};

// The codes of EInOutError that the engine raises itself or names, as the framework numbers
// them; the system's own codes pass through as they are.
enum class TInOutCode : int {
  FileNotFound = 2,
  InvalidFilename = 3,
  TooManyOpenFiles = 4,
  AccessDenied = 5,
  ReadBeyondEndOfFile = 100,
  DiskFull = 101,
  FileNotOpen = 103,
  NegativeSeek = 131,
};

// A failed file or stream operation, with the system's error code and, where one is concerned,
// the path or registry key it failed on.
class EInOutError : public Exception {
 public:
  EInOutError(const std::string& message, int errorCode, std::string path = {})
      : Exception(message), ErrorCode(errorCode), Path(std::move(path)) {}
  // The framework's text for a code: the common ones by name, others as "I/O error N".
  explicit EInOutError(int errorCode, std::string path = {})
      : EInOutError(MessageOf(errorCode), errorCode, std::move(path)) {}
  explicit EInOutError(TInOutCode code, std::string path = {})
      : EInOutError(static_cast<int>(code), std::move(path)) {}
  int ErrorCode;
  std::string Path;  // empty when the error concerns no one path

  bool Is(TInOutCode code) const { return ErrorCode == static_cast<int>(code); }

  static std::string MessageOf(int errorCode) {
    switch (static_cast<TInOutCode>(errorCode)) {
      case TInOutCode::FileNotFound:
        return "File not found";
      case TInOutCode::InvalidFilename:
        return "Invalid filename";
      case TInOutCode::TooManyOpenFiles:
        return "Too many open files";
      case TInOutCode::AccessDenied:
        return "File access denied";
      case TInOutCode::ReadBeyondEndOfFile:
        return "Read beyond end of file";
      case TInOutCode::DiskFull:
        return "Disk full";
      default:
        return "I/O error " + std::to_string(errorCode);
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
