// The host's colours: a colour method and its value.
//
// Implementation notes: so far only what passing a colour by value needs (its default, its method and
// index, comparison); later areas add true colours, names and the entity colour's word form here.
#pragma once

#include <Host/AcBase.h>

#include <cstdint>

// The colour methods of the host (fixed numbers, see the layer's notes).
class AcCmEntityColor {
 public:
  enum ColorMethod : std::uint8_t {
    kByLayer = 192,
    kByBlock = 193,
    kByACI = 194,
    kByColor = 195,
    kForeground = 197,
    kLayerOff = 198,
    kNone = 200,
  };
};

// A host colour. A default-constructed colour is "by layer" (index 256).
class AcCmColor {
 public:
  AcCmColor() = default;

  AcCmEntityColor::ColorMethod colorMethod() const { return m_method; }
  // The colour index: 256 by layer, 0 by block, 1-255 an index colour.
  Adesk::Int16 colorIndex() const { return m_index; }
  // An index colour (by layer for 256, by block for 0).
  void setColorIndex(Adesk::Int16 index) {
    m_index = index;
    m_method = index == 256 ? AcCmEntityColor::kByLayer
               : index == 0 ? AcCmEntityColor::kByBlock
                            : AcCmEntityColor::kByACI;
  }
  bool isByLayer() const { return m_method == AcCmEntityColor::kByLayer; }
  bool isByBlock() const { return m_method == AcCmEntityColor::kByBlock; }

  bool operator==(const AcCmColor& other) const { return m_method == other.m_method && m_index == other.m_index; }
  bool operator!=(const AcCmColor& other) const { return !(*this == other); }

 private:
  AcCmEntityColor::ColorMethod m_method = AcCmEntityColor::kByLayer;
  Adesk::Int16 m_index = 256;
};
