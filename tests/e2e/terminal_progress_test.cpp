// The count of employees done, as the command line draws it on a terminal.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/console_interaction.h"
#include "foundation/interaction.h"

namespace mbc {
namespace {

// The counts drawn, in order ("12/1000" for "\r12/1000  company\x1b[K").
std::vector<std::string> drawn_counts(const std::string& err) {
  std::vector<std::string> counts;
  for (std::size_t at = err.find('\r'); at != std::string::npos; at = err.find('\r', at + 1))
    counts.push_back(err.substr(at + 1, err.find(' ', at) - at - 1));
  return counts;
}

TEST(TerminalProgress, DrawsTheFirstAndLastCountAndSomeInBetween) {
  std::ostringstream err;
  ConsoleInteraction ui(err, true);
  ui.stderr_is_terminal = true;
  for (long i = 1; i <= 1000; ++i) ui.progress(i, 1000, "001 DITTA");
  const auto counts = drawn_counts(err.str());
  ASSERT_GE(counts.size(), 2u);
  EXPECT_EQ(counts.front(), "1/1000");
  EXPECT_EQ(counts.back(), "1000/1000");
  // A thousand calls in far less than a tenth of a second each: a redraw for every
  // employee would be a thousand.
  EXPECT_LT(counts.size(), 50u);
}

TEST(TerminalProgress, AMessageEndsTheLineAndTheNextCountIsDrawnAtOnce) {
  std::ostringstream err;
  ConsoleInteraction ui(err, true);
  ui.stderr_is_terminal = true;
  ui.progress(1, 10, "001 DITTA");
  ui.progress(2, 10, "001 DITTA");
  ui.warning("Dipendente inesistente.", kStyleCritical, "Verdemar");
  ui.progress(3, 10, "001 DITTA");
  const std::string out = err.str();
  EXPECT_NE(out.find("\x1b[K\nVerdemar: Dipendente inesistente.\n\r3/10  001 DITTA"),
            std::string::npos)
      << out;
}

TEST(TerminalProgress, NothingIsDrawnWhenStandardErrorIsNoTerminal) {
  std::ostringstream err;
  ConsoleInteraction ui(err, true);
  for (long i = 1; i <= 10; ++i) ui.progress(i, 10, "001 DITTA");
  EXPECT_EQ(err.str(), "");
}

}  // namespace
}  // namespace mbc
