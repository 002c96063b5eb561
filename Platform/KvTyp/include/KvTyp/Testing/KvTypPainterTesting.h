// Test control of the platform's painters (KvTyp/KvTypPainter.h). Never included by the system's own
// code.
#pragma once

#include <KvTyp/KvTypPainter.h>

namespace kvs::testing::kvtyp {

// The geometry IKvPainter::getEntitiesToDraw answers for the window from now on (an empty list: none).
// Every window's list is cleared by the KvTyp reset.
KVS_KVTYP_API void setEntitiesToDraw(HWND window, const kvsGeomEntArray& list);

}  // namespace kvs::testing::kvtyp
