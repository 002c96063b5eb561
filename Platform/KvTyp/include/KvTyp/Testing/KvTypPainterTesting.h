// Test control of the platform's painters (KvTyp/KvTypPainter.h). Never included by the system's own
// code.
#pragma once

#include <KvTyp/KvTypPainter.h>

#include <string>
#include <vector>

namespace kvs::testing::kvtyp {

// The geometry IKvPainter::getEntitiesToDraw answers for the window from now on (an empty list: none).
// Every window's list is cleared by the KvTyp reset.
KVS_KVTYP_API void setEntitiesToDraw(HWND window, const kvsGeomEntArray& list);
// How deep the window is inside enterManualDraw now (0: not inside).
KVS_KVTYP_API int manualDrawDepth(HWND window);
// One line per window left inside enterManualDraw; empty when every enter was matched.
KVS_KVTYP_API std::vector<std::string> manualDrawLeftovers();

}  // namespace kvs::testing::kvtyp
