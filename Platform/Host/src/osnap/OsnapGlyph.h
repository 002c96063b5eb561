// The reset of the osnap glyph size a test set.
#pragma once

namespace kvs::standin::host {

void ResetOsnapGlyphSize();

}  // namespace kvs::standin::host
