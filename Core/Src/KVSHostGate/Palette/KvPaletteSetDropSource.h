// The drop source of a palette's drag: remembers whether the user cancelled it.
#pragma once

#include <MFC/AfxOle.h>

class KvPaletteSetDropSource : public COleDropSource {
 public:
  SCODE QueryContinueDrag(BOOL escapePressed, DWORD keyState) override;
  bool WasCancelled() const { return m_cancelled != 0; }

 private:
  int m_cancelled = 0;
};
