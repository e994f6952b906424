#include "databases/history_read_ahead.h"

#include <utility>

#include "databases/history_store.h"

namespace mbc {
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
  queue_.stop();
  worker_.join();
}

void HistoryReadAhead::read_all() {
  try {
    HistoryStore store;
    store.open(archives_, year_, month_);
    store.open_table();
    store.expect_lookups(keys_.size());
    // The look-ups follow one another: the engine may keep its read lock between them,
    // but not while this thread waits long for the run, which may be showing a message.
    store.hold_reads(true);
    for (std::size_t at = 0; at < keys_.size(); ++at) {
      Record r;
      r.position = at;
      r.text = std::string(store.find(keys_[at], period_, kind_));
      r.found = store.found();
      if (!queue_.push(std::move(r), [&] { store.hold_reads(false); })) break;
      store.hold_reads(true);
    }
  } catch (...) {
    // Whatever went wrong, the run meets it again in its own look-up, where it is
    // reported as it always was.
  }
  queue_.finish();
}

HistoryReadAhead::Record* HistoryReadAhead::take(std::size_t position,
                                                 std::string_view employee_key,
                                                 std::string_view period, std::string_view kind) {
  if (period != period_ || kind != kind_ || position >= keys_.size() ||
      keys_[position] != employee_key)
    return nullptr;
  return queue_.take(position);
}

}  // namespace mbc
