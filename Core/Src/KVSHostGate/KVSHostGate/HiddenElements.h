// The module's copies of the two platform parameters on hidden parts: whether parts marked hidden are
// drawn, and the colour they are drawn in. The parameters manager keeps them up to date.
#pragma once

#include <Windows/Types.h>

struct KvsHiddenElementsSettings {
  bool show = false;             // parts marked hidden are drawn
  DWORD colour = 0x00FFFFFFu;    // the colour word they are drawn in
};

// The current values (read at every use, so a change applies at once).
KvsHiddenElementsSettings GetHiddenElementsSettings();
// Replaces both values.
void SetHiddenElementsSettings(const KvsHiddenElementsSettings& settings);
