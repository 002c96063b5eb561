// The platform's painters: what the platform itself draws over a document window (its manual
// drawing, grips, previews). The host side asks for that geometry and shows it.
#pragma once

#include <KvTyp/KvTypGeometry.h>
#include <Windows/Types.h>

class KVS_KVTYP_API IKvPainter {
 public:
  // The geometry the painters draw in the window, appended to list. S_OK. In programs the painters
  // draw nothing; under the test main the list is what the test set for the window
  // (kvs::testing::kvtyp::setEntitiesToDraw), empty for any other window. Journaled to "kvtyp.painter"
  // as "getEntitiesToDraw <null|ptr> <count>".
  static HRESULT getEntitiesToDraw(HWND window, kvsGeomEntArray& list);
};
