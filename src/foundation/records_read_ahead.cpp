#include "foundation/records_read_ahead.h"

#include <utility>

#include "foundation/platform.h"

namespace mbc {

std::unique_ptr<RecordsReadAhead> RecordsReadAhead::start(platform::NativeHandle descriptor,
                                                          const std::FILE* file, long length,
                                                          std::vector<long> numbers) {
  if (descriptor < 0) return nullptr;
  try {
    return std::unique_ptr<RecordsReadAhead>(
        new RecordsReadAhead(descriptor, file, length, std::move(numbers)));
  } catch (...) {
    // No thread (or no memory): the run reads every record itself.
    platform::close_handle(descriptor);
    return nullptr;
  }
}

RecordsReadAhead::RecordsReadAhead(platform::NativeHandle descriptor, const std::FILE* file,
                                   long length, std::vector<long> numbers)
    : descriptor_(descriptor),
      file_(file),
      length_(length),
      numbers_(std::move(numbers)),
      worker_([this] { read_all(); }) {}

RecordsReadAhead::~RecordsReadAhead() {
  queue_.stop();
  worker_.join();
  platform::close_handle(descriptor_);
}

void RecordsReadAhead::read_all() {
  try {
    const auto size = static_cast<std::size_t>(length_);
    for (std::size_t at = 0; length_ > 0 && at < numbers_.size(); ++at) {
      Record r;
      r.position = at;
      const long number = numbers_[at];
      if (number < 1) continue;  // not read: the run's own read says what is wrong
      r.bytes.resize(size);
      // Short at the end of the file, as the run's own read; a failed read ends the
      // reading ahead, and the run meets the failure itself.
      int error = 0;
      r.read = platform::read_at(descriptor_, r.bytes.data(), size,
                                 static_cast<long long>(number - 1) * length_, error);
      if (error != 0 || !queue_.push(std::move(r))) break;
    }
  } catch (...) {
    // Out of memory: the run reads the rest itself.
  }
  queue_.finish();
}

RecordsReadAhead::Record* RecordsReadAhead::take(std::size_t position, long number) {
  if (position >= numbers_.size() || numbers_[position] != number) return nullptr;
  return queue_.take(position);
}

}  // namespace mbc
