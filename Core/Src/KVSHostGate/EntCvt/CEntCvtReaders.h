// The readers behind CEntCvt::GetEntityGeometry that do more than copy: texts and multiline texts.
#pragma once

#include <KvTyp/KvTypGeometry.h>
#include <Windows/Types.h>

class AcDbMText;
class AcDbText;

namespace kvs::gate {

// A text as a platform text: alignment modes, the position they stand on, width for fit, and the
// oblique and width factor taken from the style (-10, 0) when they equal its own.
HRESULT TextToPlatform(kvsText& out, const AcDbText* pT);
// A multiline text: modes from the attachment, raw contents, height falling back to the style's.
HRESULT MTextToPlatform(kvsText& out, const AcDbMText* pMT);

}  // namespace kvs::gate
