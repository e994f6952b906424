#pragma once
// The one seam between the program and the person using it. The windows implement it
// with dialogs, the command line with stderr and a terminal prompt, tests with a
// scripted fake. Every text crossing it is Windows-1252, as the archives are.

#include <string>
#include <string_view>

namespace mbc {

// Message-box styles as the suite numbers them (icon + buttons).
enum MessageStyle : int {
  kStyleOk = 0,
  kStyleYesNo = 4,
  kStyleCritical = 16,
  kStyleQuestion = 32,
  kStyleExclamation = 48,
  kStyleInformation = 64,
};

class Interaction {
 public:
  virtual ~Interaction() = default;

  // A modal message with only an OK button.
  virtual void message(std::string_view text, int style, std::string_view title) = 0;
  // A modal Yes/No question; true for Yes.
  virtual bool ask(std::string_view text, int style, std::string_view title) = 0;
  // A message that the windows show one by one but that never stops a batch run
  // (a malformed time, a missing employee). Defaults to message().
  virtual void warning(std::string_view text, int style, std::string_view title) {
    message(text, style, title);
  }
  // A write of an output file failed (disk full, write error): `text` says what
  // failed. The windows add the question "Riprovare?" and return the answer, true to
  // retry; a batch run never retries: it says that it gives up and returns false, and
  // the run is abandoned.
  virtual bool retry_write(std::string_view text, std::string_view title) = 0;
  // The hourglass pointer during long steps.
  virtual void busy(bool on) = 0;
  // Lets the user interface breathe between employees.
  virtual void yield() = 0;
  // Employees done of total, and the company being written.
  virtual void progress(long done, long total, std::string_view company) = 0;
};

// The hourglass for the life of a scope: on at construction, back to the default
// pointer when the scope ends, also through an error.
class Hourglass {
 public:
  explicit Hourglass(Interaction& ui) : ui_(ui) { ui_.busy(true); }
  ~Hourglass() { ui_.busy(false); }
  Hourglass(const Hourglass&) = delete;
  Hourglass& operator=(const Hourglass&) = delete;

 private:
  Interaction& ui_;
};

}  // namespace mbc
