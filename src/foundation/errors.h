#pragma once
// Run-time errors as the suite's BASIC run-time raised them: a number and a short
// Italian description. Routines that the error report must see throw RunTimeError;
// the procedure that owns the error handler catches it and calls GESTIONEERRORE.

#include <stdexcept>
#include <string>
#include <string_view>

namespace mbc {

// Numbers used across the program (the run-time's own numbering).
enum ErrorNumber : int {
  kErrInvalidCall = 5,
  kErrOverflow = 6,
  kErrSubscript = 9,
  kErrTypeMismatch = 13,
  kErrBadFileName = 52,
  kErrFileNotFound = 53,
  kErrDeviceIo = 57,
  kErrBadRecordLength = 59,
  kErrDiskFull = 61,
  kErrPermissionDenied = 70,
  kErrPathFileAccess = 75,
  kErrPathNotFound = 76,
  kErrObjectNotSet = 91,
  kErrPrinter = 482,
  kErrDbFileNotFound = 3024,
  kErrDbUnrecognised = 3343,
  kErrDbObjectInvalid = 3420,
};

// Short Italian description of an error number (Windows-1252); a generic text for
// numbers outside the table.
std::string_view error_description(int number);

// A run-time error. description() is the table text, followed by the detail (file,
// record) in parentheses when one was given. Texts are Windows-1252.
class RunTimeError : public std::runtime_error {
 public:
  explicit RunTimeError(int number, std::string detail = {});
  int number() const { return number_; }
  const std::string& description() const { return description_; }
  const std::string& detail() const { return detail_; }

 private:
  int number_;
  std::string detail_;
  std::string description_;
};

[[noreturn]] void raise_error(int number, std::string detail = {});

// Ends the program: thrown after the messages that stop a run, caught once at the
// top, where every archive file is closed and the process exits with `status`.
struct ProgramEnd {
  int status = 1;
  std::string note;  // one line for the command line when the end is silent in the windows
};

}  // namespace mbc
