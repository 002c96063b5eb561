// The device-context wrapper: ownership of a DC handle, selections through temporary wrappers, fills.
#include <MFC/AfxGdi.h>

#include "gdi/TemporaryWrappers.h"

using kvs::standin::mfc::TemporaryWrapper;

CDC::~CDC() {
  if (m_hDC) kvs::standin::DeleteDCQuietly(Detach());
}

BOOL CDC::Attach(HDC dc) { return kvs::standin::mfc::AttachHandle(m_hDC, dc); }

HDC CDC::Detach() { return kvs::standin::mfc::DetachHandle(m_hDC); }

CDC* CDC::FromHandle(HDC dc) { return TemporaryWrapper<CDC>(dc, "mfc.gdi.dc"); }

BOOL CDC::CreateCompatibleDC(CDC* model) {
  if (m_hDC) return FALSE;
  return Attach(::CreateCompatibleDC(model ? model->m_hDC : nullptr));
}

BOOL CDC::DeleteDC() {
  if (!m_hDC) return FALSE;
  return ::DeleteDC(Detach());
}

CPen* CDC::SelectObject(CPen* pen) {
  return CPen::FromHandle(static_cast<HPEN>(::SelectObject(m_hDC, pen ? pen->m_hObject : nullptr)));
}

CBrush* CDC::SelectObject(CBrush* brush) {
  return CBrush::FromHandle(static_cast<HBRUSH>(::SelectObject(m_hDC, brush ? brush->m_hObject : nullptr)));
}

CFont* CDC::SelectObject(CFont* font) {
  return CFont::FromHandle(static_cast<HFONT>(::SelectObject(m_hDC, font ? font->m_hObject : nullptr)));
}

CGdiObject* CDC::SelectStockObject(int object) {
  return CGdiObject::FromHandle(::SelectObject(m_hDC, ::GetStockObject(object)));
}

void CDC::FillRect(const RECT* rect, CBrush* brush) {
  ::FillRect(m_hDC, rect, brush ? static_cast<HBRUSH>(brush->m_hObject) : nullptr);
}

void CDC::FillSolidRect(const RECT* rect, COLORREF colour) {
  ::SetBkColor(m_hDC, colour);
  ::ExtTextOutW(m_hDC, 0, 0, ETO_OPAQUE, rect, nullptr, 0, nullptr);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF colour) {
  const RECT rect{x, y, x + cx, y + cy};
  FillSolidRect(&rect, colour);
}

CSize CDC::GetTextExtent(const WCHAR* text, int count) const {
  SIZE size{0, 0};
  if (!::GetTextExtentPoint32W(m_hDC, text, count, &size)) return CSize();
  return CSize(size);
}
