// Compiled twice by the test suite: as it is, it must compile; with a malformed
// descriptor constant (MBC_BAD_DESCRIPTOR set to one of the cases) it must not.
#include "foundation/field_descriptor.h"

#ifndef MBC_BAD_DESCRIPTOR
#define MBC_BAD_DESCRIPTOR "DIPX$,00136,04,2,0,P467"
#endif

inline constexpr mbc::FieldDescriptor kChecked{MBC_BAD_DESCRIPTOR};

int main() {
  return kChecked.offset() == 136 ? 0 : 1;
}
