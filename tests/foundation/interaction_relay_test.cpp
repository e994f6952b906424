#include "foundation/interaction_relay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake_interaction.h"

namespace mbc {
namespace {

// What the person hears passes the hook first; what only shows the run's pace does not;
// the hook may itself ask, without running again; and it goes with its scope.
TEST(InteractionRelay, TheHookRunsBeforeWhatThePersonHearsAndOnlyThen) {
  test::FakeInteraction person;
  InteractionRelay relay(person);
  std::vector<std::string> seen;  // the hook's runs and the messages, in order
  int runs = 0;
  {
    BeforeUserHook hook(relay, [&] {
      ++runs;
      seen.push_back("hook, " + std::to_string(person.shown.size()) + " shown");
      if (runs == 1) relay.retry_write("from the hook", "T");  // not run again
    });
    relay.busy(true);
    relay.progress(1, 2, "ditta");
    relay.yield();
    relay.busy(false);
    EXPECT_EQ(runs, 0);
    relay.message("m", kStyleOk, "T");
    relay.warning("w", kStyleExclamation, "T");
    person.answers = {true, true};
    EXPECT_TRUE(relay.ask("a", kStyleYesNo, "T"));
    EXPECT_TRUE(relay.retry_write("r", "T"));
  }
  relay.message("after", kStyleOk, "T");
  EXPECT_EQ(runs, 4);
  EXPECT_EQ(seen, (std::vector<std::string>{"hook, 0 shown", "hook, 2 shown", "hook, 3 shown",
                                            "hook, 4 shown"}));
  EXPECT_EQ(person.texts(), (std::vector<std::string>{"from the hook\r\nRiprovare?", "m", "w", "a",
                                                      "r\r\nRiprovare?", "after"}));
  EXPECT_EQ(person.busy_changes, (std::vector<bool>{true, false}));
  EXPECT_EQ(person.last_progress, 1);
  EXPECT_EQ(person.yields, 1);
}

}  // namespace
}  // namespace mbc
