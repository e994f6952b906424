/*
 * Returns the version string that the build defines as MBC_VERSION, or "0" when the build defines
 * none.
 */
#include "foundation/program_version.h"

#ifndef MBC_VERSION
#define MBC_VERSION "0"
#endif

namespace mbc {

const char* program_version() {
  return MBC_VERSION;
}

}  // namespace mbc
