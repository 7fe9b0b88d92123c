#include "shared/win32/GuardedCall.h"

#include <cstdio>

// The guard is a small assembly routine per architecture, because the compiler offers no
// __try/__except: it registers a frame-based handler (i386: a record on the FS:[0] chain;
// x86-64: unwind information naming the handler), calls the body, and is resumed by the handler
// after the system has unwound the foreign frames.

namespace {

// Flags of an exception record passed for unwinding rather than for handling.
constexpr DWORD kUnwindFlags = 0x66;

void RecordFault(const EXCEPTION_RECORD& record, vantro::TGuardedFault& fault) {
  fault.Code = record.ExceptionCode;
  fault.Address = record.ExceptionAddress;
  fault.ParameterCount = record.NumberParameters < 2 ? record.NumberParameters : 2;
  for (DWORD i = 0; i < fault.ParameterCount; ++i)
    fault.Parameters[i] = record.ExceptionInformation[i];
}

}  // namespace

#if defined(__i386__)

// int VantroGuardedCallX86(body, context, fault): 0 when the body returned, 1 after a fault.
// Its frame: saved ebp, ebx, esi, edi, then the registration record
// [next][handler][frame ebp][fault*] at ebp - 28.
asm(R"(
  .text
  .globl _VantroGuardedCallX86
  .def _VantroGuardedCallX86; .scl 2; .type 32; .endef
_VantroGuardedCallX86:
  pushl %ebp
  movl %esp, %ebp
  pushl %ebx
  pushl %esi
  pushl %edi
  pushl 16(%ebp)
  pushl %ebp
  pushl $_VantroGuardHandlerX86
  pushl %fs:0
  movl %esp, %fs:0
  pushl 12(%ebp)
  call *8(%ebp)
  xorl %eax, %eax
L_VantroGuardResume:
  leal -28(%ebp), %esp
  movl (%esp), %ecx
  movl %ecx, %fs:0
  addl $16, %esp
  popl %edi
  popl %esi
  popl %ebx
  popl %ebp
  ret

  .globl _VantroGuardResumeX86
  .def _VantroGuardResumeX86; .scl 2; .type 32; .endef
_VantroGuardResumeX86:
  movl 4(%esp), %ecx
  movl 8(%ecx), %ebp
  movl $1, %eax
  cld
  jmp L_VantroGuardResume
)");

extern "C" int VantroGuardedCallX86(void (*body)(void*), void* context,
                                    vantro::TGuardedFault* fault);
extern "C" [[noreturn]] void VantroGuardResumeX86(void* frame);

extern "C" EXCEPTION_DISPOSITION __cdecl VantroGuardHandlerX86(EXCEPTION_RECORD* record,
                                                               void* frame, CONTEXT*, void*) {
  if (record->ExceptionFlags & kUnwindFlags) return ExceptionContinueSearch;
  auto* fault = *reinterpret_cast<vantro::TGuardedFault**>(static_cast<char*>(frame) + 12);
  RecordFault(*record, *fault);
  // Runs the termination handlers of the foreign frames and leaves our record on top.
  RtlUnwind(frame, nullptr, record, nullptr);
  VantroGuardResumeX86(frame);
}

bool vantro::CallGuarded(void (*body)(void*), void* context, TGuardedFault& fault) {
  return VantroGuardedCallX86(body, context, &fault) == 0;
}

#elif defined(__x86_64__)

// int VantroGuardedCallX64(body, context, fault): 0 when the body returned, 1 after a fault.
// The fault pointer lies at establisher frame + 40, above the body's shadow space.
asm(R"(
  .text
  .globl VantroGuardedCallX64
  .def VantroGuardedCallX64; .scl 2; .type 32; .endef
  .seh_proc VantroGuardedCallX64
VantroGuardedCallX64:
  subq $56, %rsp
  .seh_stackalloc 56
  .seh_handler VantroGuardHandlerX64, @except
  .seh_endprologue
  movq %r8, 40(%rsp)
  movq %rcx, %rax
  movq %rdx, %rcx
  call *%rax
  xorl %eax, %eax
  .globl VantroGuardResumeX64
VantroGuardResumeX64:
  addq $56, %rsp
  ret
  .seh_endproc
)");

extern "C" int VantroGuardedCallX64(void (*body)(void*), void* context,
                                    vantro::TGuardedFault* fault);
extern "C" char VantroGuardResumeX64[];

extern "C" EXCEPTION_DISPOSITION VantroGuardHandlerX64(EXCEPTION_RECORD* record,
                                                       void* establisherFrame, CONTEXT* context,
                                                       DISPATCHER_CONTEXT* dispatcher) {
  if (record->ExceptionFlags & kUnwindFlags) return ExceptionContinueSearch;
  auto* fault =
      *reinterpret_cast<vantro::TGuardedFault**>(static_cast<char*>(establisherFrame) + 40);
  RecordFault(*record, *fault);
  // Unwinds the foreign frames and resumes the guard after its call, with rax = 1.
  RtlUnwindEx(establisherFrame, VantroGuardResumeX64, record, reinterpret_cast<void*>(1), context,
              dispatcher->HistoryTable);
  return ExceptionContinueSearch;
}

bool vantro::CallGuarded(void (*body)(void*), void* context, TGuardedFault& fault) {
  return VantroGuardedCallX64(body, context, &fault) == 0;
}

#else
#error "CallGuarded needs a guard routine for this architecture"
#endif

namespace vantro {

namespace {

std::string Hex(ULONG_PTR value) {
  char text[32];
  std::snprintf(text, sizeof text, "%0*llX", int(sizeof(void*) * 2),
                static_cast<unsigned long long>(value));
  return text;
}

// The file name of the module that holds an address, or empty.
std::string ModuleName(void* address) {
  HMODULE module = nullptr;
  if (!GetModuleHandleExA(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          static_cast<const char*>(address), &module))
    return {};
  char path[MAX_PATH + 1];
  const DWORD length = GetModuleFileNameA(module, path, sizeof path);
  if (length == 0 || length >= sizeof path) return {};
  std::string name(path, length);
  const size_t slash = name.find_last_of("\\/");
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

}  // namespace

std::string GuardedFaultMessage(const TGuardedFault& fault) {
  const ULONG_PTR address = reinterpret_cast<ULONG_PTR>(fault.Address);
  switch (fault.Code) {
    case EXCEPTION_ACCESS_VIOLATION: {
      std::string text = "Access violation at address " + Hex(address);
      const std::string module = ModuleName(fault.Address);
      if (!module.empty()) text += " in module '" + module + "'";
      if (fault.ParameterCount == 2) {
        const char* kind = fault.Parameters[0] == 0   ? "Read"
                           : fault.Parameters[0] == 8 ? "Execution"
                                                      : "Write";
        text += ". " + std::string(kind) + " of address " + Hex(fault.Parameters[1]);
      }
      return text;
    }
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
      return "Division by zero";
    case EXCEPTION_INT_OVERFLOW:
      return "Integer overflow";
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
      return "Range check error";
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
      return "Floating point division by zero";
    case EXCEPTION_FLT_OVERFLOW:
      return "Floating point overflow";
    case EXCEPTION_FLT_UNDERFLOW:
      return "Floating point underflow";
    case EXCEPTION_FLT_INVALID_OPERATION:
    case EXCEPTION_FLT_STACK_CHECK:
    case EXCEPTION_FLT_DENORMAL_OPERAND:
    case EXCEPTION_FLT_INEXACT_RESULT:
      return "Invalid floating point operation";
    case EXCEPTION_STACK_OVERFLOW:
      return "Stack overflow";
    case EXCEPTION_PRIV_INSTRUCTION:
      return "Privileged instruction";
    case EXCEPTION_ILLEGAL_INSTRUCTION:
      return "Illegal instruction";
    case EXCEPTION_IN_PAGE_ERROR:
      return "In-page error at address " + Hex(address);
    default: {
      char text[64];
      std::snprintf(text, sizeof text, "External exception %08lX",
                    static_cast<unsigned long>(fault.Code));
      return text;
    }
  }
}

}  // namespace vantro
