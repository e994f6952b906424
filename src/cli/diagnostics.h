#pragma once
// What the command line says of a second copy: which lock is held, and by which
// process. Text in UTF-8, Italian.

#include <string>

#include "foundation/single_instance.h"

namespace mbc {

// The message of a second copy: which lock is held and by which process.
std::string second_copy_message(const SingleInstance& lock);

}  // namespace mbc
