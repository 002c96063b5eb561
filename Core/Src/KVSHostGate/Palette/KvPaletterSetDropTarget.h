// The drop target of a KvPaletteSet: accepts a palette dragged from another set and moves it into its
// own set.
#pragma once

#include <MFC/AfxOle.h>

// The registered clipboard format of a dragged palette: an 8-byte movable block holding the palette's
// window handle.
CLIPFORMAT PaletteClipboardFormat();
// The palette window handle a drag carries; null when the data has no "KvPalette" block.
HWND DraggedPaletteWindow(COleDataObject* data);

class KvPaletterSetDropTarget : public COleDropTarget {
 public:
  // DROPEFFECT_MOVE for "KvPalette" data, else DROPEFFECT_NONE.
  DROPEFFECT OnDragEnter(CWnd* window, COleDataObject* data, DWORD keyState, CPoint point) override;
  // As OnDragEnter, but DROPEFFECT_NONE over the set the palette is in.
  DROPEFFECT OnDragOver(CWnd* window, COleDataObject* data, DWORD keyState, CPoint point) override;
  // Moves the dragged palette into this target's set: TRUE; FALSE without "KvPalette" data.
  BOOL OnDrop(CWnd* window, COleDataObject* data, DROPEFFECT effect, CPoint point) override;
};
