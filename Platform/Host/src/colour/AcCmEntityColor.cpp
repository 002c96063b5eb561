// The host's entity colour: methods, indexes, true colours, the word form and the index search.
#include <Host/AcCm.h>

#include "colour/ColourIndexTable.h"

namespace {

using Method = AcCmEntityColor::ColorMethod;

// Keeps an entity colour as a method plus a value and converts it between a packed 32-bit word, an
// index from 0 to 256 and an RGB triple. The setters change both fields together, and a setter
// that refuses its input leaves the colour as it was. The channel getters go through ShownRgb,
// which reads the index table for an index colour, while colorIndex goes the other way through
// lookUpACI for a true colour.
bool IsMethod(unsigned number) {
  switch (number) {
    case AcCmEntityColor::kByLayer:
    case AcCmEntityColor::kByBlock:
    case AcCmEntityColor::kByACI:
    case AcCmEntityColor::kByColor:
    case AcCmEntityColor::kForeground:
    case AcCmEntityColor::kLayerOff:
    case AcCmEntityColor::kNone:
      return true;
    default:
      return false;
  }
}

// The value a method carries when it is set without one.
Adesk::UInt32 DefaultValue(Method method, Method previous, Adesk::UInt32 previousValue) {
  switch (method) {
    case AcCmEntityColor::kByLayer:
      return 256;
    case AcCmEntityColor::kByACI:
      // Setting the index method again keeps the index. Coming from another method, the old value
      // is no index of this kind, so 7 is used.
      return previous == AcCmEntityColor::kByACI ? previousValue : 7;
    case AcCmEntityColor::kForeground:
      return 7;
    case AcCmEntityColor::kByColor:
      return previous == AcCmEntityColor::kByColor ? previousValue : 0;
    default:
      return 0;
  }
}

}  // namespace

AcCmEntityColor::AcCmEntityColor(Adesk::UInt8 red, Adesk::UInt8 green, Adesk::UInt8 blue) {
  setRGB(red, green, blue);
}

Acad::ErrorStatus AcCmEntityColor::setColorMethod(ColorMethod method) {
  if (!IsMethod(method)) return Acad::eInvalidInput;
  // Must come before m_method changes, because DefaultValue compares the new method with the old
  // one.
  m_value = DefaultValue(method, m_method, m_value);
  m_method = method;
  return Acad::eOk;
}

Adesk::UInt32 AcCmEntityColor::color() const {
  return static_cast<Adesk::UInt32>(m_method) << 24 | m_value;
}

Acad::ErrorStatus AcCmEntityColor::setColor(Adesk::UInt32 word) {
  const unsigned method = word >> 24;
  if (!IsMethod(method)) return Acad::eInvalidInput;
  if (method == kByColor) return setRGB(word >> 16 & 0xFF, word >> 8 & 0xFF, word & 0xFF);
  // Bits 16 to 23 are ignored for an index colour: only the low 16 bits are range-checked.
  const Adesk::UInt32 index = word & 0xFFFF;
  if (method == kByACI) {
    if (index < 1 || index > 255) return Acad::eInvalidInput;
    m_method = kByACI;
    m_value = index;
    return Acad::eOk;
  }
  // The word's low bits are dropped here and the value comes from DefaultValue, so a by-layer word
  // ends up with 256 whatever it carried.
  return setColorMethod(static_cast<ColorMethod>(method));
}

Acad::ErrorStatus AcCmEntityColor::setColorIndex(Adesk::Int16 index) {
  if (index < 0 || index > 256) return Acad::eInvalidInput;
  m_method = index == 256 ? kByLayer : index == 0 ? kByBlock : kByACI;
  m_value = static_cast<Adesk::UInt32>(index);
  return Acad::eOk;
}

Adesk::Int16 AcCmEntityColor::colorIndex() const {
  switch (m_method) {
    case kByLayer:
      return 256;
    case kByACI:
      return static_cast<Adesk::Int16>(m_value);
    case kByColor:
      // The nearest table entry, so setting this index back can change the RGB.
      return lookUpACI(red(), green(), blue());
    case kForeground:
      return 7;
    default:
      return 0;
  }
}

Acad::ErrorStatus AcCmEntityColor::setRGB(Adesk::UInt8 red, Adesk::UInt8 green, Adesk::UInt8 blue) {
  m_method = kByColor;
  m_value = static_cast<Adesk::UInt32>(red) << 16 | static_cast<Adesk::UInt32>(green) << 8 | blue;
  return Acad::eOk;
}

namespace {

// The RGB a colour shows, 0x00RRGGBB.
Adesk::UInt32 ShownRgb(Method method, Adesk::UInt32 value) {
  switch (method) {
    case AcCmEntityColor::kByColor:
      return value;
    case AcCmEntityColor::kByACI:
      return AcCmEntityColor::lookUpRGB(static_cast<Adesk::UInt8>(value));
    case AcCmEntityColor::kForeground:
      return AcCmEntityColor::lookUpRGB(7);
    default:
      return 0;
  }
}

}  // namespace

Adesk::UInt8 AcCmEntityColor::red() const {
  return static_cast<Adesk::UInt8>(ShownRgb(m_method, m_value) >> 16);
}
Adesk::UInt8 AcCmEntityColor::green() const {
  return static_cast<Adesk::UInt8>(ShownRgb(m_method, m_value) >> 8);
}
Adesk::UInt8 AcCmEntityColor::blue() const {
  return static_cast<Adesk::UInt8>(ShownRgb(m_method, m_value));
}

Adesk::UInt8 AcCmEntityColor::lookUpACI(Adesk::UInt8 red, Adesk::UInt8 green, Adesk::UInt8 blue) {
  const auto& table = kvs::standin::host::ColourIndexTable();
  auto distance = [&](Adesk::UInt32 rgb) {
    const int dr = static_cast<int>(rgb >> 16 & 0xFF) - red;
    const int dg = static_cast<int>(rgb >> 8 & 0xFF) - green;
    const int db = static_cast<int>(rgb & 0xFF) - blue;
    return dr * dr + dg * dg + db * db;
  };
  int best = 1;
  int bestDistance = distance(table[1]);
  // Entry 0 is unused, so the search covers 1 to 255. An exact match ends it early, and the strict
  // comparison below keeps the lowest index among equally near ones.
  for (int index = 2; index <= 255 && bestDistance > 0; ++index) {
    const int d = distance(table[index]);
    if (d < bestDistance) best = index, bestDistance = d;
  }
  return static_cast<Adesk::UInt8>(best);
}

Adesk::UInt32 AcCmEntityColor::lookUpRGB(Adesk::UInt8 index) {
  return kvs::standin::host::ColourIndexTable()[index];
}
