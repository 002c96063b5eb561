// The module's copies of the platform parameters that drawing reads at every item, and the parameter
// manager: the platform events sink that keeps them up to date from the platform's default parameters,
// validates the layer-name parameter and applies the drawing-scale parameters to the host drawing.
// Tests set the copies directly.
#pragma once

#include <Windows/Types.h>
#include <ikavrix.h>

#include <cstdint>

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

class CParamsManager final : public IKvEventsSink {
 public:
  constexpr CParamsManager() = default;

  // Code 4 (the platform is ready): the four copies read from the default parameters, then the working
  // drawing's PSLTSCALE, its view limits when it holds no parameter data, and the scale display. Code 23
  // for parameter 1034: the record's value becomes the working drawing's layer names and its answer code
  // the style manager's. Other codes do nothing. The answer is 0, or that answer code.
  HRESULT OnSystemEvent(std::int32_t code, KvsEventParam* param, void* extra) override;
  // A new value of parameter 1034, the layer name(s): *result is S_OK for a non-empty name without any
  // of the characters layer names may not hold, else E_FAIL. A single name refused is reported in a
  // message box over parent. Other parameters answer S_FALSE and leave *result alone.
  HRESULT ValidateParam(IKvDocument* document, KvsEventParam* param, HWND parent, HRESULT* result,
                        const KVSVariant& value) override;
  // A parameter of the document took a new value: the copies, the hidden parts drawn again, the
  // document's linetype scales, the current scale and its display, the dimension style defaults. 0.
  HRESULT OnParamChanged(IKvDocument* document, KvsEventParam* param, const KVSVariant& value) override;
};

// The module's one instance, advised to the platform context between start-up and shut-down.
extern CParamsManager gParamsManager;
