#pragma once
// Clean-up that belongs only to a scope left by an exception: what an abandoned step
// must still do (say what it had done, give up a half-written file), without a catch
// block that would stand between the error and its one report.

#include <exception>
#include <utility>

namespace mbc {

template <typename Fn>
class OnUnwind {
 public:
  explicit OnUnwind(Fn fn) : fn_(std::move(fn)), exceptions_(std::uncaught_exceptions()) {}
  ~OnUnwind() {
    if (std::uncaught_exceptions() > exceptions_) fn_();
  }
  OnUnwind(const OnUnwind&) = delete;
  OnUnwind& operator=(const OnUnwind&) = delete;

 private:
  Fn fn_;
  int exceptions_;
};

}  // namespace mbc
