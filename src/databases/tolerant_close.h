#pragma once
// One close of a window's unload: true to go on with the next one. A recordset or
// database never opened (91) or already closed (3420) lets the unload go on; any
// other error ends it.

#include "foundation/errors.h"

namespace mbc::db {

template <typename Close>
bool tolerant_close(Close&& close) {
  try {
    close();
    return true;
  } catch (const RunTimeError& e) {
    return e.number() == kErrObjectNotSet || e.number() == kErrDbObjectInvalid;
  }
}

}  // namespace mbc::db
