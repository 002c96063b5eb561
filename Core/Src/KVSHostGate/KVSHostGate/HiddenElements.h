// The module's copies of the platform parameters on hidden parts: whether parts marked hidden are
// drawn, the colour they are drawn in, and whether every element is drawn. The parameters manager
// keeps them up to date.
#pragma once

#include <Windows/Types.h>

struct KvsHiddenElementsSettings {
  bool show = false;             // parts marked hidden are drawn
  DWORD colour = 0x00FFFFFFu;    // the colour word they are drawn in
  // Every element of a platform object counts for drawing and markers whatever its element-table record
  // says (the parameters manager's draw-all flag).
  bool drawAll = false;
};

// The current values (read at every use, so a change applies at once).
KvsHiddenElementsSettings GetHiddenElementsSettings();
// Replaces both values.
void SetHiddenElementsSettings(const KvsHiddenElementsSettings& settings);
