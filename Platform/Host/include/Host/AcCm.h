// The host's colours: the entity colour (a method and its value), the full colour, and the 256-entry
// colour-index table with its nearest-index search.
//
// Implementation notes: the colour-index table (RGB of indexes 1-255) is this layer's own. Indexes 1
// and 7 are red and white; the others follow these rules:
//   1-6      pure hues on a six-step wheel from red: hue (i-1)*60 degrees, full saturation and value
//            (1 (255,0,0), 2 (255,255,0), 3 (0,255,0), 4 (0,255,255), 5 (0,0,255), 6 (255,0,255)).
//   7        white (255,255,255).
//   8, 9     greys 88 and 168.
//   10-249   n = i-10 in 24 hue groups of 10 shades: hue 7.5 + 15*(n/10) degrees; shade s = n%10 has
//            value 255 - 40*(s/2) (255, 215, 175, 135, 95) and saturation 1 when s is even, 0.5 when
//            odd; HSV to RGB with each channel rounded to the nearest integer.
//            (10 is (255,32,0), 11 (255,143,128), 12 (215,27,0).)
//   250-255  grey ramp 20 + 40*(i-250): 20, 60, 100, 140, 180, 220.
// The 255 values are distinct, none is black and only 7 is white, so the nearest index of an index
// colour's RGB is that index again. The nearest index is the one at the least squared RGB distance,
// the lowest index on a tie.
//
// The entity colour's word form (color/setColor): the method in the top byte; for a true colour the
// low 24 bits are red << 16 | green << 8 | blue; for the other methods the low 16 bits hold the index
// (256 by layer, 0 by block, 7 foreground, 0 none and layer off).
#pragma once

#include <Host/AcBase.h>

#include <cstdint>

// A colour as entities carry it: a method and a true colour or index.
class KVS_HOST_API AcCmEntityColor {
 public:
  // The colour methods of the host (fixed numbers, see the layer's notes).
  enum ColorMethod : std::uint8_t {
    kByLayer = 192,
    kByBlock = 193,
    kByACI = 194,    // an index colour
    kByColor = 195,  // a true colour (red, green, blue)
    kForeground = 197,
    kLayerOff = 198,
    kNone = 200,
  };
  // Named indexes.
  enum ACIcolorMethod : Adesk::Int16 {
    kACIbyBlock = 0,
    kACIRed = 1,
    kACIforeground = 7,
    kACIbyLayer = 256,
  };

  // By layer (index 256).
  AcCmEntityColor() = default;
  // A true colour.
  AcCmEntityColor(Adesk::UInt8 red, Adesk::UInt8 green, Adesk::UInt8 blue);

  ColorMethod colorMethod() const { return m_method; }
  // Changes the method; an index method keeps the value only where it makes sense (by layer 256,
  // by block 0, index: the current index or 7). eInvalidInput for a number that is not a method.
  [[nodiscard]] Acad::ErrorStatus setColorMethod(ColorMethod method);

  // The word form (see the notes above); setColor refuses a word whose top byte is not a method.
  Adesk::UInt32 color() const;
  [[nodiscard]] Acad::ErrorStatus setColor(Adesk::UInt32 word);

  // 256 gives by layer, 0 by block, 1-255 an index colour; eInvalidInput (unchanged) otherwise.
  [[nodiscard]] Acad::ErrorStatus setColorIndex(Adesk::Int16 index);
  // By layer 256, by block 0, index colours their index, a true colour its nearest index, foreground
  // 7; none and layer off answer 0.
  Adesk::Int16 colorIndex() const;

  // Makes a true colour.
  [[nodiscard]] Acad::ErrorStatus setRGB(Adesk::UInt8 red, Adesk::UInt8 green, Adesk::UInt8 blue);
  // A true colour's channels; an index colour's come from the table, foreground answers white; the
  // other methods answer 0.
  Adesk::UInt8 red() const;
  Adesk::UInt8 green() const;
  Adesk::UInt8 blue() const;

  bool isByLayer() const { return m_method == kByLayer; }
  bool isByBlock() const { return m_method == kByBlock; }
  bool isByColor() const { return m_method == kByColor; }
  bool isByACI() const { return m_method == kByACI; }
  bool isForeground() const { return m_method == kForeground; }
  bool isLayerOff() const { return m_method == kLayerOff; }
  bool isNone() const { return m_method == kNone; }

  // The index (1-255) whose RGB is nearest to the colour.
  static Adesk::UInt8 lookUpACI(Adesk::UInt8 red, Adesk::UInt8 green, Adesk::UInt8 blue);
  // The RGB of an index as 0x00RRGGBB; index 0 answers 0.
  static Adesk::UInt32 lookUpRGB(Adesk::UInt8 index);

  friend bool operator==(const AcCmEntityColor& a, const AcCmEntityColor& b) {
    return a.m_method == b.m_method && a.m_value == b.m_value;
  }
  friend bool operator!=(const AcCmEntityColor& a, const AcCmEntityColor& b) { return !(a == b); }

 private:
  ColorMethod m_method = kByLayer;
  // True colour: 0x00RRGGBB; index methods: the index.
  Adesk::UInt32 m_value = 256;
};

// A host colour. A default-constructed colour is "by layer" (index 256).
class KVS_HOST_API AcCmColor {
 public:
  AcCmColor() = default;

  AcCmEntityColor::ColorMethod colorMethod() const { return m_color.colorMethod(); }
  [[nodiscard]] Acad::ErrorStatus setColorMethod(AcCmEntityColor::ColorMethod method) {
    return m_color.setColorMethod(method);
  }
  // The colour index: 256 by layer, 0 by block, 1-255 an index colour (see AcCmEntityColor).
  Adesk::Int16 colorIndex() const { return m_color.colorIndex(); }
  // An index colour (by layer for 256, by block for 0); eInvalidInput (unchanged) outside 0-256.
  [[nodiscard]] Acad::ErrorStatus setColorIndex(Adesk::Int16 index) { return m_color.setColorIndex(index); }
  [[nodiscard]] Acad::ErrorStatus setRGB(Adesk::UInt8 red, Adesk::UInt8 green, Adesk::UInt8 blue) {
    return m_color.setRGB(red, green, blue);
  }
  Adesk::UInt8 red() const { return m_color.red(); }
  Adesk::UInt8 green() const { return m_color.green(); }
  Adesk::UInt8 blue() const { return m_color.blue(); }
  // The entity colour's word form.
  Adesk::UInt32 color() const { return m_color.color(); }
  [[nodiscard]] Acad::ErrorStatus setColor(Adesk::UInt32 word) { return m_color.setColor(word); }

  bool isByLayer() const { return m_color.isByLayer(); }
  bool isByBlock() const { return m_color.isByBlock(); }
  bool isByColor() const { return m_color.isByColor(); }
  bool isByACI() const { return m_color.isByACI(); }
  bool isForeground() const { return m_color.isForeground(); }
  bool isLayerOff() const { return m_color.isLayerOff(); }
  bool isNone() const { return m_color.isNone(); }

  AcCmEntityColor entityColor() const { return m_color; }

  bool operator==(const AcCmColor& other) const { return m_color == other.m_color; }
  bool operator!=(const AcCmColor& other) const { return !(*this == other); }

 private:
  AcCmEntityColor m_color;
};

// An entity's transparency: by layer (the default), by block, or by an alpha from 0 (clear) to 255
// (solid). Its word form (serializeOut/serializeIn), the entity's filed value: the method in the top
// byte (0 by layer, 1 by block, 2 by alpha) and, by alpha, the alpha in the low byte; every other bit 0.
class KVS_HOST_API AcCmTransparency {
 public:
  enum transparencyMethod : Adesk::UInt8 { kByLayer = 0, kByBlock = 1, kByAlpha = 2, kErrorValue = 3 };

  AcCmTransparency() = default;
  explicit AcCmTransparency(Adesk::UInt8 alpha) : m_method(kByAlpha), m_alpha(alpha) {}

  transparencyMethod method() const { return m_method; }
  // By layer or by block drops the alpha; by alpha keeps it; kErrorValue makes the value invalid.
  void setMethod(transparencyMethod method);
  // The alpha (by alpha only; 255 otherwise). setAlpha makes the value by alpha.
  Adesk::UInt8 alpha() const { return m_method == kByAlpha ? m_alpha : 255; }
  void setAlpha(Adesk::UInt8 alpha);
  // The alpha as a fraction of 255; the setter saturates to 0..1 (NaN gives 0) and rounds.
  double alphaPercent() const { return alpha() / 255.0; }
  void setAlphaPercent(double percent);

  bool isByLayer() const { return m_method == kByLayer; }
  bool isByBlock() const { return m_method == kByBlock; }
  bool isByAlpha() const { return m_method == kByAlpha; }
  bool isInvalid() const { return m_method == kErrorValue; }
  bool isClear() const { return m_method == kByAlpha && m_alpha == 0; }
  bool isSolid() const { return m_method == kByAlpha && m_alpha == 255; }

  Adesk::UInt32 serializeOut() const;
  // eInvalidInput (unchanged) for a word that is not one of the forms above.
  Acad::ErrorStatus serializeIn(Adesk::UInt32 word);

  friend bool operator==(const AcCmTransparency& a, const AcCmTransparency& b) {
    return a.m_method == b.m_method && a.alpha() == b.alpha();
  }
  friend bool operator!=(const AcCmTransparency& a, const AcCmTransparency& b) { return !(a == b); }

 private:
  transparencyMethod m_method = kByLayer;
  Adesk::UInt8 m_alpha = 255;
};
