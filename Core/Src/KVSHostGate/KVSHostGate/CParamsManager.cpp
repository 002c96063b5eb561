// The module's copies of the drawing parameters.
#include "KVSHostGate/CParamsManager.h"

bool gbShowHiddenElements = KVS_SHOW_HIDDEN_ELEMENTS_AT_LOAD;
DWORD gnHiddenElementsColour = KVS_HIDDEN_ELEMENTS_COLOUR_AT_LOAD;
DWORD gnHighlightColour = KVS_HIGHLIGHT_COLOUR_AT_LOAD;
DWORD gnHighlightColourAlt = KVS_HIGHLIGHT_COLOUR_ALT_AT_LOAD;

void ResetDrawingParameters() {
  gbShowHiddenElements = KVS_SHOW_HIDDEN_ELEMENTS_AT_LOAD;
  gnHiddenElementsColour = KVS_HIDDEN_ELEMENTS_COLOUR_AT_LOAD;
  gnHighlightColour = KVS_HIGHLIGHT_COLOUR_AT_LOAD;
  gnHighlightColourAlt = KVS_HIGHLIGHT_COLOUR_ALT_AT_LOAD;
}
