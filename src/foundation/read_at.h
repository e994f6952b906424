#pragma once
// Reading a stretch of a file by position, without moving any stream: what the record
// reads of the run and of the thread that reads records ahead have in common.

#include <cstddef>

namespace mbc {

#ifndef _WIN32
// Up to `size` bytes at `offset` of descriptor `fd`, in as many reads as it takes: fewer
// only at the end of the file or on an error, which sets `failed` when it is given.
std::size_t read_fully_at(int fd, char* data, std::size_t size, long long offset,
                          bool* failed = nullptr);
#endif

}  // namespace mbc
