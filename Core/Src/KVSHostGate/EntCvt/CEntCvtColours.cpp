// Colour and lineweight conversions between the platform's words and the host's values.
#include "EntCvt/CEntCvt.h"

namespace {

constexpr DWORD kRgbMask = 0x00FFFFFFu;
constexpr DWORD kTopMask = 0xFF000000u;

// Colour words keep red in the low byte, green in the second and blue in the third.
Adesk::UInt8 RedOf(DWORD color) { return static_cast<Adesk::UInt8>(color & 0xFF); }
Adesk::UInt8 GreenOf(DWORD color) { return static_cast<Adesk::UInt8>((color >> 8) & 0xFF); }
Adesk::UInt8 BlueOf(DWORD color) { return static_cast<Adesk::UInt8>((color >> 16) & 0xFF); }
DWORD WordOf(Adesk::UInt8 red, Adesk::UInt8 green, Adesk::UInt8 blue) {
  return DWORD(red) | (DWORD(green) << 8) | (DWORD(blue) << 16);
}

// Black and white both stand for the host's foreground index 7.
bool IsBlackOrWhite(DWORD color) { return (color & kRgbMask) == 0 || (color & kRgbMask) == kRgbMask; }

// The host colour a word gives, written through the colour's own setters (AcCmColor or
// AcCmEntityColor: the rules are the same). Every value passed is valid by construction (8-bit
// components, constant methods, an index the palette gave), so the setters' answers are waived.
template <class Color>
Color ToHost(DWORD color) {
  Color result;
  if ((color & kTopMask) == KVS_COLOR_TRUE) {
    (void)result.setRGB(RedOf(color), GreenOf(color), BlueOf(color));
    return result;
  }
  if (color == KVS_COLOR_BYBLOCK) {
    (void)result.setColorMethod(AcCmEntityColor::kByBlock);
    return result;
  }
  if (color == KVS_COLOR_BYLAYER) {
    (void)result.setColorMethod(AcCmEntityColor::kByLayer);
    return result;
  }
  if (color == KVS_COLOR_UNSET || color == KVS_COLOR_BYLINESTYLE || IsBlackOrWhite(color)) {
    (void)result.setColorIndex(7);
    return result;
  }
  Adesk::UInt16 index = 0;
  if (CEntCvt::IndexFromColor(color, index))
    (void)result.setColorIndex(index);
  else
    (void)result.setRGB(RedOf(color), GreenOf(color), BlueOf(color));
  return result;
}

}  // namespace

AcCmColor CEntCvt::ColorToAc(DWORD color) { return ToHost<AcCmColor>(color); }

AcCmEntityColor CEntCvt::ColorToAcEntityColor(DWORD color) { return ToHost<AcCmEntityColor>(color); }

DWORD CEntCvt::ColorFromAc(const AcCmColor& color) {
  if (color.isByBlock()) return KVS_COLOR_BYBLOCK;
  if (color.isByLayer()) return KVS_COLOR_BYLAYER;
  if (color.isForeground()) return 0;
  if (color.isNone()) return KVS_COLOR_NONE;
  if (color.isByACI()) return ColorFromIndex(static_cast<Adesk::UInt16>(color.colorIndex()));
  return KVS_COLOR_TRUE | WordOf(color.red(), color.green(), color.blue());
}

DWORD CEntCvt::ColorFromIndex(Adesk::UInt16 index) {
  if (index == 0) return KVS_COLOR_BYBLOCK;
  if (index >= 256) return KVS_COLOR_BYLAYER;
  const Adesk::UInt32 rgb = AcCmEntityColor::lookUpRGB(static_cast<Adesk::UInt8>(index));
  // The host's RGB word has red high; the platform's has red low.
  return WordOf(static_cast<Adesk::UInt8>(rgb >> 16), static_cast<Adesk::UInt8>(rgb >> 8),
                static_cast<Adesk::UInt8>(rgb));
}

bool CEntCvt::IndexFromColor(DWORD color, Adesk::UInt16& index) {
  if (color == KVS_COLOR_BYLAYER) {
    index = 256;
    return true;
  }
  if (color == KVS_COLOR_BYBLOCK) {
    index = 0;
    return true;
  }
  if (IsBlackOrWhite(color)) {
    index = 7;
    return true;
  }
  AcCmEntityColor nearest;
  (void)nearest.setRGB(RedOf(color), GreenOf(color), BlueOf(color));  // 8-bit components
  index = static_cast<Adesk::UInt16>(nearest.colorIndex());
  return ColorFromIndex(index) == (color & kRgbMask);
}

AcDb::LineWeight CEntCvt::LineWeightToAc(std::int32_t lineWeight) {
  switch (lineWeight) {
    case KVS_LINEWEIGHT_BYLAYER:
      return AcDb::kLnWtByLayer;
    case KVS_LINEWEIGHT_BYBLOCK:
      return AcDb::kLnWtByBlock;
    case KVS_LINEWEIGHT_DEFAULT:
      return AcDb::kLnWtByLwDefault;
    default:
      break;
  }
  // By line code, unset and any other negative value: converted directly they give 0.
  if (lineWeight < 0) return AcDb::kLnWt000;
  return AcDbDatabase::getNearestLineWeight(lineWeight);
}

std::int32_t CEntCvt::LineWeightFromAc(AcDb::LineWeight lineWeight) {
  const auto value = static_cast<std::int32_t>(lineWeight);
  if (value == AcDb::kLnWtByLwDefault) return KVS_LINEWEIGHT_DEFAULT;
  if (value == AcDb::kLnWtByLayer || value == AcDb::kLnWtByBlock) return value;
  if (value < 0) return KVS_LINEWEIGHT_UNSET;
  return value;
}
