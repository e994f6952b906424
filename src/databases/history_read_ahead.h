#pragma once
// The stored records of a run's employees read ahead: a thread of its own opens the
// month's history file a second time and looks up, in the run's order, the record of
// every employee key it was given, keeping at most a few dozen ready. The run takes
// each record when it gets to that employee, and looks it up itself whenever the
// record ahead does not answer exactly its question (another key, a failed read): what
// it finds is always what its own look-up would have found.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "foundation/read_ahead_queue.h"

namespace mbc {

class HistoryReadAhead {
 public:
  struct Record {
    std::size_t position = 0;  // in the list of keys given, from 0
    bool found = false;
    std::string text;
  };

  // Opens archives/<the history file of year and month> again and starts reading.
  HistoryReadAhead(std::filesystem::path archives, std::string year, std::string month,
                   std::vector<std::string> employee_keys, std::string period, std::string kind);
  // Stops the thread and waits for it.
  ~HistoryReadAhead();
  HistoryReadAhead(const HistoryReadAhead&) = delete;
  HistoryReadAhead& operator=(const HistoryReadAhead&) = delete;

  // The record of `position` when it was read for exactly this key, period and kind;
  // null otherwise. Positions are asked in increasing order (the ones skipped are let
  // go); the record is the caller's until the next call.
  Record* take(std::size_t position, std::string_view employee_key, std::string_view period,
               std::string_view kind);

 private:
  void read_all();

  const std::filesystem::path archives_;
  const std::string year_, month_;
  const std::vector<std::string> keys_;
  const std::string period_, kind_;

  ReadAheadQueue<Record> queue_;
  std::thread worker_;
};

}  // namespace mbc
