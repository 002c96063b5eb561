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
  // The platform draws into the window by itself between these two calls (an input runs there). They
  // nest per window and are journaled to "kvtyp.painter" as "enterManualDraw <null|ptr> <depth after>"
  // and "exitManualDraw <null|ptr> <depth after>"; an exit without an enter is misuse in tests. Under
  // the test main an end check names every window left inside. S_OK.
  static HRESULT enterManualDraw(HWND window);
  static HRESULT exitManualDraw(HWND window);
};
