#pragma once
// The run's side of the seam: every call goes on to the interaction the run was made
// with. Before a message, a question or a warning reaches the person, the hook a step
// of the run has set (if any) runs first: work the step left under way on another
// thread is met there, so that whatever it has to say comes before anything said
// after it. Progress, yielding and the hourglass pass straight through: they say
// nothing that work under way could have to come before, and the hourglass goes off
// from destructors, where a hook that asks could not end the run.

#include <functional>
#include <string_view>
#include <utility>

#include "foundation/interaction.h"

namespace mbc {

class InteractionRelay final : public Interaction {
 public:
  explicit InteractionRelay(Interaction& to) : to_(to) {}
  InteractionRelay(const InteractionRelay&) = delete;
  InteractionRelay& operator=(const InteractionRelay&) = delete;

  // Replaces the hook; an empty one removes it. The hook may talk to the person
  // through this relay: it is not run again from inside itself.
  void set_before_user(std::function<void()> hook) { hook_ = std::move(hook); }

  void message(std::string_view text, int style, std::string_view title) override {
    before_user();
    to_.message(text, style, title);
  }
  bool ask(std::string_view text, int style, std::string_view title) override {
    before_user();
    return to_.ask(text, style, title);
  }
  void warning(std::string_view text, int style, std::string_view title) override {
    before_user();
    to_.warning(text, style, title);
  }
  bool retry_write(std::string_view text, std::string_view title) override {
    before_user();
    return to_.retry_write(text, title);
  }
  void busy(bool on) override { to_.busy(on); }
  void yield() override { to_.yield(); }
  void progress(long done, long total, std::string_view company) override {
    to_.progress(done, total, company);
  }

 private:
  void before_user() {
    if (!hook_ || in_hook_) return;
    in_hook_ = true;
    struct Reset {
      bool& flag;
      ~Reset() { flag = false; }
    } reset{in_hook_};
    hook_();
  }

  Interaction& to_;
  std::function<void()> hook_;
  bool in_hook_ = false;
};

// A hook set for the life of a scope.
class BeforeUserHook {
 public:
  BeforeUserHook(InteractionRelay& relay, std::function<void()> hook) : relay_(relay) {
    relay_.set_before_user(std::move(hook));
  }
  ~BeforeUserHook() { relay_.set_before_user({}); }
  BeforeUserHook(const BeforeUserHook&) = delete;
  BeforeUserHook& operator=(const BeforeUserHook&) = delete;

 private:
  InteractionRelay& relay_;
};

}  // namespace mbc
