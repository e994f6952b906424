#pragma once
// The stream libmdb reads an Access file's pages through. libmdb asks for every page
// with a seek to the end, a position query, a seek and a read: four system calls a
// page, most of a run's time on a large history database. This stream knows the
// file's size, so seeks cost nothing, and reads the file in blocks of consecutive
// pages that it keeps for the pages that follow.

#include <cstdio>

#include "foundation/platform.h"

namespace mbc::db {

// A read-only stream over the open file `fd` (duplicated: the caller keeps its own),
// or null when one cannot be made (the caller then keeps libmdb's own). The stream's
// size is the file's at this call.
std::FILE* open_page_stream(platform::NativeHandle fd);

}  // namespace mbc::db
