#pragma once
// The command line's side of the user-interaction seam: messages on stderr as
// "title: text" in UTF-8, questions answered by --yes or at a terminal prompt,
// warnings counted, progress on a terminal only.

#include <chrono>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/interaction.h"

namespace mbc {

class ConsoleInteraction : public Interaction {
 public:
  ConsoleInteraction(std::ostream& err, bool assume_yes);

  void message(std::string_view text, int style, std::string_view title) override;
  bool ask(std::string_view text, int style, std::string_view title) override;
  void warning(std::string_view text, int style, std::string_view title) override;
  bool retry_write(std::string_view text, std::string_view title) override;
  void busy(bool) override {}
  void yield() override {}
  void progress(long done, long total, std::string_view company) override;

  // Warnings shown so far (UTF-8 "title: text").
  const std::vector<std::string>& warnings() const { return warnings_; }
  // Every message in full, in order (UTF-8), for the run report: the procedure trace
  // included, also when the terminal was spared it.
  const std::vector<std::string>& messages() const { return messages_; }
  // True once a question was answered No.
  bool declined() const { return declined_; }

  // Whether stdin / stderr are terminals; tests switch them off.
  bool stdin_is_terminal = false;
  bool stderr_is_terminal = false;
  // Without it the terminal gets the error report's first line only and not the
  // closing notice: both are for support staff.
  bool verbose = false;
  // Lines to print below a message (UTF-8, already indented), given its text in
  // Windows-1252: what the message alone does not tell the user.
  std::function<std::vector<std::string>(std::string_view text)> details;

 private:
  std::string render(std::string_view text, std::string_view title) const;

  static constexpr std::chrono::milliseconds kProgressInterval{100};

  std::ostream& err_;
  bool assume_yes_;
  bool progress_shown_ = false;
  std::chrono::steady_clock::time_point progress_drawn_at_{};
  bool declined_ = false;
  std::vector<std::string> warnings_;
  std::vector<std::string> messages_;
};

}  // namespace mbc
