// The custom object-snap manager: its glyph size, settable by tests.
#include <Host/AcDbCustomOsnap.h>
#include <Host/Testing/GiTesting.h>

#include "module/HostReset.h"
#include "osnap/OsnapGlyph.h"

namespace kvs::standin::host {

namespace {

constexpr int kDefaultGlyphSize = 7;
int gGlyphSize = kDefaultGlyphSize;

}  // namespace

void ResetOsnapGlyphSize() { gGlyphSize = kDefaultGlyphSize; }

}  // namespace kvs::standin::host

int AcDbCustomOsnapManager::osnapGlyphSize() const { return kvs::standin::host::gGlyphSize; }

// One manager is shared by all callers; the glyph size is kept outside it, in gGlyphSize.
AcDbCustomOsnapManager* acdbCustomOsnapManager() {
  static AcDbCustomOsnapManager manager;
  return &manager;
}

void kvs::testing::host::setOsnapGlyphSize(int pixels) {
  // Makes sure the reset hook is in place before the size changes, so under the test main it goes
  // back to 7.
  kvs::standin::host::EnsureReset();
  kvs::standin::host::gGlyphSize = pixels;
}
