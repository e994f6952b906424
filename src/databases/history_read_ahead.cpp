#include "databases/history_read_ahead.h"

#include <utility>

#include "databases/history_store.h"

namespace mbc {
namespace {

// Records kept ready: enough to keep the run from waiting, few enough to stay small
// (a stored record is some tens of kilobytes).
constexpr std::size_t kReady = 32;

}  // namespace

HistoryReadAhead::HistoryReadAhead(std::filesystem::path archives, std::string year,
                                   std::string month, std::vector<std::string> employee_keys,
                                   std::string period, std::string kind)
    : archives_(std::move(archives)),
      year_(std::move(year)),
      month_(std::move(month)),
      keys_(std::move(employee_keys)),
      period_(std::move(period)),
      kind_(std::move(kind)),
      worker_([this] { read_all(); }) {}

HistoryReadAhead::~HistoryReadAhead() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  worker_.join();
}

void HistoryReadAhead::read_all() {
  try {
    HistoryStore store;
    store.open(archives_, year_, month_);
    store.open_table();
    for (std::size_t at = 0; at < keys_.size(); ++at) {
      Record r;
      r.position = at;
      r.employee_key = keys_[at];
      r.text = std::string(store.find(r.employee_key, period_, kind_));
      r.found = store.found();
      std::unique_lock<std::mutex> lock(mutex_);
      if (ready_.size() >= kReady) {
        // Full: wait until the run has taken half, rather than waking for every record.
        worker_waits_ = true;
        changed_.wait(lock, [&] { return stop_ || ready_.size() <= kReady / 2; });
        worker_waits_ = false;
      }
      if (stop_) break;
      ready_.push_back(std::move(r));
      if (run_waits_) changed_.notify_all();
    }
  } catch (...) {
    // Whatever went wrong, the run meets it again in its own look-up, where it is
    // reported as it always was.
  }
  std::lock_guard<std::mutex> lock(mutex_);
  finished_ = true;
  changed_.notify_all();
}

HistoryReadAhead::Record* HistoryReadAhead::take(std::size_t position,
                                                 std::string_view employee_key,
                                                 std::string_view period, std::string_view kind) {
  if (period != period_ || kind != kind_ || position >= keys_.size() ||
      keys_[position] != employee_key)
    return nullptr;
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

}  // namespace mbc
