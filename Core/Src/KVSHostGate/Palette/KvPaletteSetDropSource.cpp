// The drop source of a palette's drag.
#include "Palette/KvPaletteSetDropSource.h"

SCODE KvPaletteSetDropSource::QueryContinueDrag(BOOL escapePressed, DWORD keyState) {
  const SCODE answer = COleDropSource::QueryContinueDrag(escapePressed, keyState);
  m_cancelled = answer == DRAGDROP_S_CANCEL ? 1 : 0;
  return answer;
}
