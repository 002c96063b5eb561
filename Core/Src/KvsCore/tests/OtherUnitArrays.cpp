// A second compilation unit for the switch tests: the array code of its element type is built only here.
#include <KvsArray.h>

#include <cstdint>
#include <cstring>

namespace kvs::testing::core {

// Shortens an array of this unit's own element type from two elements to one and answers the first
// byte of the slot left behind (0xFC when DefecateMem is on).
unsigned char ByteLeftByRemovalInAnotherUnit() {
  struct OtherUnitItem {
    std::int16_t value;
  };
  KvsArray<OtherUnitItem> items;
  items.SetSize(2);
  items.SetSize(1);
  unsigned char byte = 0;
  std::memcpy(&byte, static_cast<const void*>(items.GetData() + 1), 1);
  return byte;
}

}  // namespace kvs::testing::core
