#pragma once
// Records of an archive file read ahead: a thread of its own reads, in the run's order,
// the records it was given, through a second descriptor of the very file the run has
// open, keeping a few dozen ready. The run takes a record when it gets to it and reads
// it itself whenever the record ahead is not the one it asks for (another number, a
// position skipped, a failed read): the bytes it gets are those its own read gives.

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/platform.h"
#include "foundation/read_ahead_queue.h"

namespace mbc {

class RecordsReadAhead {
 public:
  struct Record {
    std::size_t position = 0;  // in the list of records given, from 0
    std::string bytes;         // `length` bytes; past what was read, whatever
    std::size_t read = 0;      // bytes the file gave (fewer past its end)
  };

  // Reads records of `length` bytes through `descriptor`, a second descriptor of the
  // file open as `file`; owns and closes it. Null when no thread can be started (the
  // descriptor is then closed).
  static std::unique_ptr<RecordsReadAhead> start(platform::NativeHandle descriptor,
                                                 const std::FILE* file, long length,
                                                 std::vector<long> numbers);
  // Stops the thread and waits for it.
  ~RecordsReadAhead();
  RecordsReadAhead(const RecordsReadAhead&) = delete;
  RecordsReadAhead& operator=(const RecordsReadAhead&) = delete;

  // Whether it reads the file open as `file`, in records of `length` bytes.
  bool reads(const std::FILE* file, long length) const {
    return file == file_ && length == length_;
  }
  // The record of `position` when it was read for record `number`; null otherwise.
  // Positions are asked in increasing order (the ones skipped are let go); the record
  // is the caller's until the next call.
  Record* take(std::size_t position, long number);

 private:
  RecordsReadAhead(platform::NativeHandle descriptor, const std::FILE* file, long length,
                   std::vector<long> numbers);
  void read_all();

  const platform::NativeHandle descriptor_;
  const std::FILE* const file_;
  const long length_;
  const std::vector<long> numbers_;

  ReadAheadQueue<Record> queue_;
  std::thread worker_;
};

}  // namespace mbc
