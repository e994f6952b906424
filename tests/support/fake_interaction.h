#pragma once
// A scripted stand-in for the person at the screen: records every message and
// answers questions from a queue.

#include <deque>
#include <string>
#include <vector>

#include "foundation/interaction.h"

namespace mbc::test {

struct ShownMessage {
  std::string text;
  int style = 0;
  std::string title;
  bool question = false;
};

class FakeInteraction : public Interaction {
 public:
  void message(std::string_view text, int style, std::string_view title) override {
    shown.push_back({std::string(text), style, std::string(title), false});
  }
  bool ask(std::string_view text, int style, std::string_view title) override {
    shown.push_back({std::string(text), style, std::string(title), true});
    if (answers.empty()) return false;
    const bool a = answers.front();
    answers.pop_front();
    return a;
  }
  // As the windows do: the failure with the question added.
  bool retry_write(std::string_view text, std::string_view title) override {
    return ask(std::string(text) + "\r\nRiprovare?", kStyleCritical, title);
  }
  void busy(bool on) override {
    busy_now = on;
    busy_changes.push_back(on);
  }
  void yield() override { ++yields; }
  void progress(long done, long, std::string_view) override { last_progress = done; }

  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const auto& m : shown) out.push_back(m.text);
    return out;
  }

  std::vector<ShownMessage> shown;
  std::deque<bool> answers;
  bool busy_now = false;
  std::vector<bool> busy_changes;  // every change of the hourglass, in order
  int yields = 0;
  long last_progress = 0;
};

}  // namespace mbc::test
