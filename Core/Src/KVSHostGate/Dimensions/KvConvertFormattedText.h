// Conversion of platform texts into host multiline text through the platform's text-format object.
#pragma once

#include <KvTyp/KvTypFormattedText.h>
#include <KvsStrings.h>

// The text-format object one build of a dimension text shares between its conversions: made at the
// first conversion, released with the holder.
class KvFormattedTextHolder {
 public:
  KvFormattedTextHolder() = default;
  KvFormattedTextHolder(const KvFormattedTextHolder&) = delete;
  KvFormattedTextHolder& operator=(const KvFormattedTextHolder&) = delete;
  ~KvFormattedTextHolder() { reset(); }

  bool empty() const { return m_object == nullptr; }
  IKvFormattedText* get() const { return m_object; }
  // Takes over one reference to the object (null empties the holder).
  void attach(IKvFormattedText* object) {
    reset();
    m_object = object;
  }
  void reset() {
    if (m_object) m_object->Release();
    m_object = nullptr;
  }

 private:
  IKvFormattedText* m_object = nullptr;
};

// The host text of a platform text. An empty holder gets a new text-format object from the object
// manager; without one (no factory, no object manager) the text is answered unchanged. Otherwise the
// object takes the text and produces the host text with the stack factor 0.75; a failing object also
// answers the text unchanged.
void KvConvertFormattedText(KvsStringW& sResult, const WCHAR* text, KvFormattedTextHolder& holder);
