#pragma once
// The hand-over between a thread that reads what a run will ask for, in the run's
// order, and the run: at most `kReady` records wait, each marked with its position in
// the run's list. The run asks positions in increasing order; the ones it skips are let
// go, and a position never read (the thread stopped or failed first) gets nothing.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>

namespace mbc {

template <class Record>  // with a member `std::size_t position`
class ReadAheadQueue {
 public:
  // Records kept ready: enough to keep the run from waiting, few enough to stay small.
  static constexpr std::size_t kReady = 32;
  // A wait for the run longer than any row takes to make.
  static constexpr std::chrono::milliseconds kLongWait{50};

  // The reading thread's side. False once the run has stopped it: nothing more is wanted.
  // When the queue stays full longer than kLongWait (the run is busy elsewhere, perhaps
  // waiting on the user), `before_long_wait` is called, outside the lock, before the
  // thread waits on.
  template <class BeforeLongWait>
  bool push(Record&& r, BeforeLongWait&& before_long_wait) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (ready_.size() >= kReady) {
      // Full: wait until the run has taken half, rather than waking for every record.
      const auto room = [&] { return stop_ || ready_.size() <= kReady / 2; };
      worker_waits_ = true;
      if (!changed_.wait_for(lock, kLongWait, room)) {
        lock.unlock();
        before_long_wait();
        lock.lock();
        changed_.wait(lock, room);
      }
      worker_waits_ = false;
    }
    if (stop_) return false;
    ready_.push_back(std::move(r));
    if (run_waits_) changed_.notify_all();
    return true;
  }
  bool push(Record&& r) {
    return push(std::move(r), [] {});
  }
  // No more records will come (all read, or a read failed).
  void finish() {
    std::lock_guard<std::mutex> lock(mutex_);
    finished_ = true;
    changed_.notify_all();
  }

  // The run's side: the record of `position`, or null when it was not read. It is the
  // caller's until the next call.
  Record* take(std::size_t position) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      while (!ready_.empty() && ready_.front().position < position) ready_.pop_front();
      if (!ready_.empty()) break;
      if (finished_) return nullptr;
      if (worker_waits_) changed_.notify_all();
      run_waits_ = true;
      changed_.wait(lock);
      run_waits_ = false;
    }
    const bool found = ready_.front().position == position;
    if (found) {
      taken_ = std::move(ready_.front());
      ready_.pop_front();
    }
    if (worker_waits_ && ready_.size() <= kReady / 2) changed_.notify_all();
    return found ? &taken_ : nullptr;
  }
  // Tells the reading thread to stop at its next record.
  void stop() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Record> ready_;
  bool stop_ = false;
  bool finished_ = false;
  bool worker_waits_ = false;  // for the run to take records
  bool run_waits_ = false;     // for the next record
  Record taken_;
};

}  // namespace mbc
