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
         " fillType=" + std::to_string(static_cast<int>(traits.fillType)) +
         (traits.thickness != 0.0 ? " thickness=" + Num(traits.thickness) : std::string()) +
         (traits.transparency.isByLayer() ? std::string() : " transparency=" + Transparency(traits.transparency));
}

std::string Transparency(const AcCmTransparency& transparency) {
  if (transparency.isByLayer()) return "byLayer";
  if (transparency.isByBlock()) return "byBlock";
  if (transparency.isByAlpha()) return "alpha:" + std::to_string(transparency.alpha());
  return "invalid";
}

namespace {

// " <name>:<v>/<v>..." when the array was given.
template <class T, class Text>
std::string Array(const char* name, const std::vector<T>& values, Text&& text) {
  if (values.empty()) return {};
  std::string out = std::string(" ") + name + ":";
  for (std::size_t i = 0; i < values.size(); ++i) out += (i ? "/" : "") + text(values[i]);
  return out;
}

std::string Integer(long long value) { return std::to_string(value); }

}  // namespace

std::string DataText(const kvs::testing::host::GiRecord& record) {
  std::string text = " edgeData=";
  if (const auto& edges = record.edgeData) {
    text += "{" + Array("colors", edges->colors, Integer) + Array("trueColors", edges->trueColors, Colour) +
            Array("layers", edges->layers, Id) + Array("lineTypes", edges->linetypes, Id) +
            Array("visibility", edges->visibility, Integer) + " }";
  } else {
    text += "0";
  }
  text += " faceData=";
  if (const auto& faces = record.faceData) {
    text += "{" + Array("colors", faces->colors, Integer) + Array("trueColors", faces->trueColors, Colour) +
            Array("layers", faces->layers, Id) + Array("normals", faces->normals, Vector) +
            Array("visibility", faces->visibility, Integer) +
            Array("transparency", faces->transparency, Transparency) + " }";
  } else {
    text += "0";
  }
  text += " vertexData=";
  if (const auto& vertices = record.vertexData) {
    text += "{" + Array("normals", vertices->normals, Vector) +
            " orientation:" + std::to_string(static_cast<int>(vertices->orientation)) +
            Array("trueColors", vertices->trueColors, Colour) + " }";
  } else {
    text += "0";
  }
  return text + " normals=" + (record.autoNormals ? "1" : "0");
}

std::string StyleText(const AcGiTextStyle& style) {
  const ACHAR* typeface = nullptr;
  bool bold = false, italic = false;
  int charset = 0, pitch = 0;
  style.font(typeface, bold, italic, charset, pitch);
  const int flags = (style.isBackward() ? 1 : 0) | (style.isUpsideDown() ? 2 : 0) | (style.isVertical() ? 4 : 0);
  return "style=" + Quoted(style.styleName()) + " size=" + Num(style.textSize()) + " xScale=" + Num(style.xScale()) +
         " oblique=" + Num(style.obliquingAngle()) + " file=" + Quoted(style.fileName()) +
         " bigFont=" + Quoted(style.bigFontFileName()) + " typeface=" + Quoted(typeface) +
         " bold=" + (bold ? "1" : "0") + " italic=" + (italic ? "1" : "0") + " flags=" + std::to_string(flags);
}

std::string Quoted(const ACHAR* text, int length) {
  if (!text) return "\"\"";
  std::u16string_view view(text);
  if (length >= 0 && static_cast<std::size_t>(length) < view.size()) view = view.substr(0, length);
  return "\"" + kvs::testing::text(view) + "\"";
}

}  // namespace kvs::standin::host::gi
