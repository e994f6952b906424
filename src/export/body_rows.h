#pragma once
// The body part of an employee row: the count of body lines, then six fields for every
// line (pay items, deductions, annotation lines), padded with empty groups so that the
// tail part starts at the same column in every row.

#include <string>
#include <unordered_map>
#include <vector>

#include "export/export_options.h"
#include "payslip/run_context.h"

namespace mbc {

inline constexpr long kRigheCorpo = 300;
inline constexpr int kCampiRigaCorpo = 6;

// The text of body lines already written, kept by the run between rows. A summary's row
// repeats every line of the rows before it, most of them unchanged: a line whose values
// are those it was last written with takes that text again instead of formatting its
// amounts anew. The lines of a row are walked along with those of the row before
// (lines added in between are looked up by their key).
class BodyLineTexts {
 public:
  // The text of `riga` (its six fields, each with its ";"), formatted when not held.
  // Position 1 starts a row.
  const std::string& text(std::size_t position, const RigaCorpo& riga, bool riepilogo,
                          bool decimal_comma);

 private:
  struct Held {
    RigaCorpo riga;
    std::string text;
  };
  static bool same_values(const RigaCorpo& a, const RigaCorpo& b);
  void forget();
  std::unordered_map<std::string, Held> by_key_;  // its elements never move
  std::vector<Held*> previous_row_, this_row_;
  std::size_t walked_ = 0;  // lines of the previous row met so far in this one
  bool riepilogo_ = false;
  bool decimal_comma_ = false;
};

// ScriviRigheCorpo: appends the count, the groups of the body lines and the empty groups
// up to 300 to ctx.ws.RigaCorrente. A payslip with more than 300 lines writes all of
// them. The working set is left as it is.
// `texts`, when given, holds the lines' texts from one row to the next.
void ScriviRigheCorpo(RunContext& ctx, const ExportOptions& opts, BodyLineTexts* texts = nullptr);

}  // namespace mbc
