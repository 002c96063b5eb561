// A GDI object selected into a DC for a scope: the previous object of its kind is selected again and
// this one deleted when the scope ends, so that no object the exporter makes outlives a draw operation.
#pragma once

#include <Windows/Gdi.h>

class EmfSelection {
 public:
  EmfSelection(HDC dc, HGDIOBJ object) : m_dc(dc), m_object(object), m_previous(SelectObject(dc, object)) {}
  ~EmfSelection() {
    SelectObject(m_dc, m_previous);
    DeleteObject(m_object);
  }
  EmfSelection(const EmfSelection&) = delete;
  EmfSelection& operator=(const EmfSelection&) = delete;

 private:
  HDC m_dc;
  HGDIOBJ m_object;
  HGDIOBJ m_previous;
};
