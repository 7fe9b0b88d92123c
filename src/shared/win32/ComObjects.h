// Owners for COM: the apartment of the program's one thread, and one interface pointer.
#pragma once

#include <windows.h>
#include <objbase.h>

#include <utility>

namespace vantro {

// Initialises COM for the calling thread (single-threaded apartment) while it lives. The program
// entry holds one for the whole run; the shell link object relies on it.
class TComInitialization {
 public:
  TComInitialization() : Result(CoInitialize(nullptr)) {}
  ~TComInitialization() {
    // Every successful call, S_FALSE included, is balanced by one uninitialise.
    if (SUCCEEDED(Result)) CoUninitialize();
  }
  TComInitialization(const TComInitialization&) = delete;
  TComInitialization& operator=(const TComInitialization&) = delete;

  bool Succeeded() const { return SUCCEEDED(Result); }
  HRESULT Status() const { return Result; }

 private:
  HRESULT Result;
};

// Owns one reference to a COM interface and releases it when it goes.
template <typename TInterface>
class TComInterface {
 public:
  TComInterface() = default;
  TComInterface(TComInterface&& other) noexcept : Pointer(std::exchange(other.Pointer, nullptr)) {}
  TComInterface& operator=(TComInterface&& other) noexcept {
    if (this != &other) Reset(std::exchange(other.Pointer, nullptr));
    return *this;
  }
  TComInterface(const TComInterface&) = delete;
  TComInterface& operator=(const TComInterface&) = delete;
  ~TComInterface() { Reset(); }

  TInterface* Get() const { return Pointer; }
  TInterface* operator->() const { return Pointer; }
  explicit operator bool() const { return Pointer != nullptr; }
  // For calls that hand out a new reference through a void**; the old one is released first.
  void** Receive() {
    Reset();
    return reinterpret_cast<void**>(&Pointer);
  }
  void Reset(TInterface* pointer = nullptr) {
    if (Pointer) Pointer->Release();
    Pointer = pointer;
  }

 private:
  TInterface* Pointer = nullptr;
};

}  // namespace vantro
