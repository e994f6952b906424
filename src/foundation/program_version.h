#pragma once
// The program's version, as the build names it ("0.1.0").

namespace mbc {

const char* program_version();

}  // namespace mbc
