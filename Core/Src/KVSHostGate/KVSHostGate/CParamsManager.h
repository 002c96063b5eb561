// The module's copies of the platform parameters that drawing reads at every item. The parameter
// manager keeps them up to date from the platform's default parameters; tests set them directly.
#pragma once

#include <Windows/Types.h>

// Parameter 6: parts marked hidden are drawn (in gnHiddenElementsColour), and every element of a
// platform object counts for drawing and markers. False from load.
extern bool gbShowHiddenElements;
// Parameter 7: the colour word hidden parts are drawn in. 0xFFFFFF from load.
extern DWORD gnHiddenElementsColour;
// Parameter 4: the colour word of highlighted items. 0xFF00 from load.
extern DWORD gnHighlightColour;
// The colour used instead of gnHighlightColour when the current colour already is that one. 0xFF0000
// from load; the parameter manager makes it the 24-bit complement whenever it reads parameter 4.
extern DWORD gnHighlightColourAlt;

// The values at load.
inline constexpr bool KVS_SHOW_HIDDEN_ELEMENTS_AT_LOAD = false;
inline constexpr DWORD KVS_HIDDEN_ELEMENTS_COLOUR_AT_LOAD = 0xFFFFFF;
inline constexpr DWORD KVS_HIGHLIGHT_COLOUR_AT_LOAD = 0xFF00;
inline constexpr DWORD KVS_HIGHLIGHT_COLOUR_ALT_AT_LOAD = 0xFF0000;

// Puts the four values back to those at load.
void ResetDrawingParameters();
