// The drop target of the tab manager's palette sets.
#include "Palette/KvPaletterSetDropTarget.h"

#include "Palette/CAcadTabManager.h"
#include "Palette/KvPalette.h"
#include "Palette/KvPaletteSet.h"

#include <cstring>

CLIPFORMAT PaletteClipboardFormat() { return static_cast<CLIPFORMAT>(::RegisterClipboardFormatW(u"KvPalette")); }

HWND DraggedPaletteWindow(COleDataObject* data) {
  if (!data) return nullptr;
  const HGLOBAL block = data->GetGlobalData(PaletteClipboardFormat());
  if (!block || ::GlobalSize(block) < sizeof(HWND)) return nullptr;
  HWND window = nullptr;
  const void* bytes = ::GlobalLock(block);
  if (!bytes) return nullptr;
  std::memcpy(&window, bytes, sizeof window);
  ::GlobalUnlock(block);
  return window;
}

DROPEFFECT KvPaletterSetDropTarget::OnDragEnter(CWnd*, COleDataObject* data, DWORD, CPoint) {
  return data && data->IsDataAvailable(PaletteClipboardFormat()) ? DROPEFFECT_MOVE : DROPEFFECT_NONE;
}

DROPEFFECT KvPaletterSetDropTarget::OnDragOver(CWnd*, COleDataObject* data, DWORD, CPoint) {
  if (!data || !data->IsDataAvailable(PaletteClipboardFormat())) return DROPEFFECT_NONE;
  // A palette cannot be dropped on its own set.
  const HWND palette = DraggedPaletteWindow(data);
  return palette && ::GetParent(palette) == m_hWnd ? DROPEFFECT_NONE : DROPEFFECT_MOVE;
}

BOOL KvPaletterSetDropTarget::OnDrop(CWnd*, COleDataObject* data, DROPEFFECT, CPoint) {
  if (!data || !data->IsDataAvailable(PaletteClipboardFormat())) return FALSE;
  CAcadTabManager* manager = CAcadTabManager::Live();
  if (manager)
    manager->MovePaletteToSet(AsKvPalette(CWnd::FromHandlePermanent(DraggedPaletteWindow(data))),
                              AsKvPaletteSet(CWnd::FromHandlePermanent(m_hWnd)));
  return TRUE;
}
