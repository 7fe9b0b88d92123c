// The account of a setup run that SETUP.EXE /LOG=FILE asks for: a plain text file of lines, each
// with the local time to the millisecond, handed to the system as it happens, so that the file
// holds every line however the run ends.
#pragma once

#include <windows.h>

#include <string>

namespace vantro {

class TSetupAccount {
 public:
  TSetupAccount() = default;
  ~TSetupAccount();
  TSetupAccount(const TSetupAccount&) = delete;
  TSetupAccount& operator=(const TSetupAccount&) = delete;

  // Creates the file afresh (one that exists is replaced). False, with the system's error in
  // error, when it cannot be created; the account then stays closed.
  bool Open(const std::string& path, DWORD& error);
  bool IsOpen() const { return File != INVALID_HANDLE_VALUE; }
  // One line; nothing when the account is closed.
  void Line(const std::string& text);
  void Close();

 private:
  HANDLE File = INVALID_HANDLE_VALUE;
};

}  // namespace vantro
