/*
 * Ends the run on an error or a stopping message: each path turns off the busy state, shows its
 * boxes, closes every archive file and throws ProgramEnd, which both procedure wrappers rethrow
 * untouched.
 */
#include "foundation/runtime.h"

#include "foundation/errors.h"

namespace mbc {

void GESTIONEERRORE(Runtime& rt, int number, const std::string& description) {
  std::string text = "Errore " + std::to_string(number) + " " + description;
  if (!rt.error_subject.empty()) text += " - " + rt.error_subject;
  text += "\r\n";
  // The trace's names follow the description, oldest first, one per line.
  for (const auto& name : rt.trace.oldest_first()) text += name + "\r\n";
  rt.ui.busy(false);
  rt.ui.message(text, kStyleCritical, "Verdemar " + rt.NOMEPROGRAMMA);
  rt.ui.message(kClosingNotice, kStyleInformation, "Verdemar");
  rt.files.close_all();
  throw ProgramEnd{1, {}};
}

void report_current_exception(Runtime& rt, std::string_view field) {
  const ErrorReport report = describe_current_exception();
  GESTIONEERRORE(rt, report.number,
                 field.empty() ? report.description
                               : report.description + " (campo " + std::string(field) + ")");
}

void end_with_message(Runtime& rt, const std::string& text, int style, const std::string& title) {
  rt.ui.busy(false);
  rt.ui.message(text, style, title.empty() ? rt.default_title() : title);
  rt.files.close_all();
  throw ProgramEnd{1, {}};
}

}  // namespace mbc
