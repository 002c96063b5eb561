// The canonical text of the recorder's values.
#include "gi/GiFormat.h"

#include <Windows/Testing/Journal.h>

#include "db/ObjectAccess.h"

#include <string_view>

namespace kvs::standin::host::gi {

std::string Num(double value) { return kvs::testing::num(value); }

std::string Xyz(double x, double y, double z) { return Num(x) + "," + Num(y) + "," + Num(z); }

std::string Id(const AcDbObjectId& id) { return ObjectAccess::Name(id); }

std::string Colour(const AcCmEntityColor& colour) {
  switch (colour.colorMethod()) {
    case AcCmEntityColor::kByLayer: return "byLayer";
    case AcCmEntityColor::kByBlock: return "byBlock";
    case AcCmEntityColor::kByACI: return "aci:" + std::to_string(colour.colorIndex());
    case AcCmEntityColor::kByColor:
      return "rgb:" + std::to_string(colour.red()) + "," + std::to_string(colour.green()) + "," +
             std::to_string(colour.blue());
    case AcCmEntityColor::kForeground: return "foreground";
    case AcCmEntityColor::kLayerOff: return "layerOff";
    case AcCmEntityColor::kNone: return "none";
  }
  return "none";
}

std::string Matrix(const AcGeMatrix3d& matrix) {
  bool identity = true;
  for (unsigned r = 0; r < 4; ++r)
    for (unsigned c = 0; c < 4; ++c) identity = identity && matrix(r, c) == (r == c ? 1.0 : 0.0);
  if (identity) return "identity";
  const bool affine = matrix(3, 0) == 0.0 && matrix(3, 1) == 0.0 && matrix(3, 2) == 0.0 && matrix(3, 3) == 1.0;
  std::string text;
  for (unsigned r = 0; r < (affine ? 3u : 4u); ++r) {
    if (r) text += ";";
    for (unsigned c = 0; c < 4; ++c) text += (c ? "," : "") + Num(matrix(r, c));
  }
  return text;
}

std::string Traits(const kvs::testing::host::GiTraits& traits) {
  return "color=" + std::to_string(traits.color) + " trueColor=" + Colour(traits.trueColor) +
         " layer=" + Id(traits.layer) + " lineType=" + Id(traits.linetype) +
         " lineWeight=" + std::to_string(static_cast<int>(traits.lineWeight)) +
         " lineTypeScale=" + Num(traits.linetypeScale) + " marker=" + std::to_string(traits.marker) +
         " fillType=" + std::to_string(static_cast<int>(traits.fillType));
}

std::string Quoted(const ACHAR* text, int length) {
  if (!text) return "\"\"";
  std::u16string_view view(text);
  if (length >= 0 && static_cast<std::size_t>(length) < view.size()) view = view.substr(0, length);
  return "\"" + kvs::testing::text(view) + "\"";
}

}  // namespace kvs::standin::host::gi
