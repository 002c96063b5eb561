// GDI object wrappers: ownership of a pen, brush or font handle, and their temporary wrappers.
#include <MFC/AfxGdi.h>

#include "gdi/TemporaryWrappers.h"

using kvs::standin::mfc::TemporaryWrapper;

CGdiObject::~CGdiObject() {
  if (m_hObject) kvs::standin::DeleteObjectQuietly(Detach());
}

BOOL CGdiObject::Attach(HGDIOBJ object) { return kvs::standin::mfc::AttachHandle(m_hObject, object); }

HGDIOBJ CGdiObject::Detach() { return kvs::standin::mfc::DetachHandle(m_hObject); }

BOOL CGdiObject::DeleteObject() {
  if (!m_hObject) return FALSE;
  return ::DeleteObject(Detach());
}

CGdiObject* CGdiObject::FromHandle(HGDIOBJ object) { return TemporaryWrapper<CGdiObject>(object, "mfc.gdi.object"); }
CPen* CPen::FromHandle(HPEN pen) { return TemporaryWrapper<CPen>(static_cast<HGDIOBJ>(pen), "mfc.gdi.pen"); }
CBrush* CBrush::FromHandle(HBRUSH brush) {
  return TemporaryWrapper<CBrush>(static_cast<HGDIOBJ>(brush), "mfc.gdi.brush");
}
CFont* CFont::FromHandle(HFONT font) { return TemporaryWrapper<CFont>(static_cast<HGDIOBJ>(font), "mfc.gdi.font"); }
