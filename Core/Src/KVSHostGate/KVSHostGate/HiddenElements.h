// The hidden-parts settings as one value: whether parts marked hidden are drawn and the colour they are
// drawn in. Both are the module's drawing parameters (CParamsManager.h), so each setting exists once.
#pragma once

#include <Windows/Types.h>

struct KvsHiddenElementsSettings {
  bool show = false;           // parts marked hidden are drawn (gbShowHiddenElements)
  DWORD colour = 0x00FFFFFFu;  // the colour word they are drawn in (gnHiddenElementsColour)
};

// The current values (read at every use, so a change applies at once).
KvsHiddenElementsSettings GetHiddenElementsSettings();
// Replaces both values.
void SetHiddenElementsSettings(const KvsHiddenElementsSettings& settings);
