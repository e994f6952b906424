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
  kErrOutOfMemory = 7,
  kErrSubscript = 9,
  kErrTypeMismatch = 13,
  kErrInternal = 51,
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
  kErrDbInUse = 3045,
  kErrDbUnrecognised = 3343,
  kErrDbObjectInvalid = 3420,
};

// Short Italian description of an error number (Windows-1252); a generic text for
// numbers outside the table.
std::string_view error_description(int number);

// The Italian text of a system error number (errno), Windows-1252: what the system
// said went wrong, where the run-time's own text would only give the class of error.
std::string_view system_error_text(int errnum);

// A run-time error. description() is the table text, followed by the detail (file,
// record) in parentheses when one was given. Texts are Windows-1252.
class RunTimeError : public std::runtime_error {
 public:
  explicit RunTimeError(int number, std::string detail = {});
  // The same with its own text in place of the table's.
  RunTimeError(int number, std::string_view text, std::string detail);
  int number() const { return number_; }
  const std::string& description() const { return description_; }
  const std::string& detail() const { return detail_; }

 private:
  int number_;
  std::string detail_;
  std::string description_;
};

[[noreturn]] void raise_error(int number, std::string detail = {});
// Error `number` of the run-time with the system's reason `errnum` as its text (the
// run-time's own for a missing file or folder), and the native path (UTF-8) it
// happened on as its detail.
[[noreturn]] void raise_system_error(int number, int errnum, const std::string& native_path);

// The run-time's number and description of the exception being handled (call inside a
// catch block): a RunTimeError as it is; std::bad_alloc error 7; a file-system error
// the text of its system error and its paths; anything else error 51 with its what().
struct ErrorReport {
  int number;
  std::string description;
};
ErrorReport describe_current_exception();

// Ends the program: thrown after the messages that stop a run, caught once at the
// top, where every archive file is closed and the process exits with `status`.
struct ProgramEnd {
  int status = 1;
  std::string note;  // one line for the command line when the end is silent in the windows
};

}  // namespace mbc
