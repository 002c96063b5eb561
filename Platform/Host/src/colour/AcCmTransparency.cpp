// Entities' transparency: the method, the alpha and the filed word.
#include <Host/AcCm.h>

#include <cmath>

// Holds a transparency as a method and an alpha, and packs it into a word with the method in the
// top byte. Alpha means something only for kByAlpha; other methods reset it to 255.
void AcCmTransparency::setMethod(transparencyMethod method) {
  if (method != kByLayer && method != kByBlock && method != kByAlpha) method = kErrorValue;
  m_method = method;
  if (method != kByAlpha) m_alpha = 255;
}

void AcCmTransparency::setAlpha(Adesk::UInt8 alpha) {
  m_method = kByAlpha;
  m_alpha = alpha;
}

void AcCmTransparency::setAlphaPercent(double percent) {
  // Saturated before the conversion; NaN gives 0.
  if (!(percent > 0.0)) percent = 0.0;
  if (percent > 1.0) percent = 1.0;
  // Rounded to the nearest step: 0.5 gives 127.5, which becomes 128.
  setAlpha(static_cast<Adesk::UInt8>(std::lround(percent * 255.0)));
}

Adesk::UInt32 AcCmTransparency::serializeOut() const {
  const Adesk::UInt32 word = static_cast<Adesk::UInt32>(m_method) << 24;
  return m_method == kByAlpha ? word | m_alpha : word;
}

Acad::ErrorStatus AcCmTransparency::serializeIn(Adesk::UInt32 word) {
  const Adesk::UInt32 method = word >> 24;
  const Adesk::UInt32 rest = word & 0xFFFFFFu;
  if (method == kByAlpha && rest <= 0xFFu) {
    setAlpha(static_cast<Adesk::UInt8>(rest));
    return Acad::eOk;
  }
  // These methods carry no value, so a word with low bits set is refused and the object stays
  // unchanged.
  if ((method == kByLayer || method == kByBlock) && rest == 0) {
    setMethod(static_cast<transparencyMethod>(method));
    return Acad::eOk;
  }
  return Acad::eInvalidInput;
}
