#pragma once
// A failure of one statement: a typed value carrying a classic run-time error
// number. Failures travel as C++ exceptions only between the failing call and
// the enclosing statement of a procedure, which reports and clears them.

#include <cstdint>
#include <string>

namespace pressidor {

// The classic run-time error numbers the component reports.
enum class ErrorNumber : std::int32_t {
  InvalidProcedureCall = 5,
  Overflow = 6,
  OutOfMemory = 7,
  SubscriptOutOfRange = 9,
  DivisionByZero = 11,
  TypeMismatch = 13,
  FileNotFound = 53,
  FileAlreadyOpen = 55,
  BadFileName = 52,
  InputPastEndOfFile = 62,
  DeviceIoError = 57,
  PermissionDenied = 70,
  PathFileAccessError = 75,
  PathNotFound = 76,
  InvalidUseOfNull = 94,
  InvalidPropertyValue = 380,
  InvalidPicture = 481,
  ObjectRequired = 424,
  ObjectDoesntSupportProperty = 438,
  AutomationError = 440,
  InternalError = 51,
  NotAvailable = 3146,  // outside service has no such item or is unreachable
  // A write of shared data that another writer changed since it was read: nothing of it was stored.
  WriteConflict = 3197,
  // A write that went out but was not seen where it is read back: it may still take effect.
  WriteNotConfirmed = 3198,
};

struct Failure {
  std::int32_t number = 0;  // may be a negative 32-bit automation code
  std::string description;
  std::string source;

  Failure() = default;
  Failure(ErrorNumber n, std::string desc, std::string src = "Pressidor")
      : number(static_cast<std::int32_t>(n)), description(std::move(desc)), source(std::move(src)) {}
  Failure(std::int32_t n, std::string desc, std::string src)
      : number(n), description(std::move(desc)), source(std::move(src)) {}
};

// Throws the failure; the enclosing statement catches it.
[[noreturn]] inline void Fail(ErrorNumber n, std::string description, std::string source = "Pressidor") {
  throw Failure(n, std::move(description), std::move(source));
}

// The classic description of a run-time error number ("Overflow", ...).
const char* StandardDescription(ErrorNumber n);

// Throws the failure with its number's classic description.
[[noreturn]] inline void FailStandard(ErrorNumber n, std::string source = "Pressidor") {
  Fail(n, StandardDescription(n), std::move(source));
}

}  // namespace pressidor
