// Test control of the text-format object: a recording object a test registers as the factory of
// CLSID_KvFormattedText.
//
// Each call is journaled to "kvtyp.formattext": "made" when an object is made, "SetText <text>",
// "GetText", "ProduceHostText <stack factor> <text>" (the factor as %.6g), "Convert <flags> <options>"
// (decimal), "released" when an object is destroyed. Every answer is the text held, unchanged, unless
// the test set a replacement for that text. The reset (registered on first use) forgets the
// replacements; a factory registered with the object manager goes with the object manager's reset.
#pragma once

#include <KvTyp/KvTyp.h>
#include <KvTyp/KvTypFormattedText.h>

#include <map>
#include <string>

namespace kvs::testing::kvtyp {

class KVS_KVTYP_API RecordingFormattedText final : public IKvFormattedText {
 public:
  RecordingFormattedText();
  ~RecordingFormattedText() override;

  KvsStringW GetText() override;
  HRESULT SetText(const WCHAR* text) override;
  HRESULT ProduceHostText(KvsStringW& text, double stackFactor) override;
  HRESULT Convert(DWORD flags, DWORD options) override;
  // The default text settings: those of setFormattedTextDefaults when the object was made (not
  // journaled); SetDefaultTextStyle changes this object's style only.
  DWORD GetDefaultColor() override { return m_defaults.color; }
  std::int32_t GetDefaultLineWeight() override { return m_defaults.lineWeight; }
  double GetDefaultTextHeight() override { return m_defaults.textHeight; }
  KvsStringW GetDefaultTextStyle() override { return KvsStringW(m_defaults.textStyle.c_str()); }
  HRESULT SetDefaultTextStyle(const WCHAR* name) override {
    m_defaults.textStyle = name ? name : u"";
    return S_OK;
  }

  // The object manager's factory: a new recording object at count 0.
  static HRESULT CreateInstance(IKvObject** object);

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }

 private:
  KvsStringW Answer() const;
  KvsStringW m_text;
  struct Defaults {
    DWORD color;
    std::int32_t lineWeight;
    double textHeight;
    std::u16string textStyle;
  } m_defaults;
};

// The default text settings new recording objects take: colour 7 (0x00FFFFFF, white), lineweight 25,
// text height 2.5 and style "Standard" until a test sets others (the reset puts them back).
KVS_KVTYP_API void setFormattedTextDefaults(DWORD color, std::int32_t lineWeight, double textHeight,
                                            const std::u16string& textStyle);

// Makes CLSID_KvFormattedText known to the layer's object manager with the recording factory.
KVS_KVTYP_API void registerFormattedTextFactory();
// Makes the objects answer `to` where they hold `from` (for GetText and ProduceHostText).
KVS_KVTYP_API void setFormattedTextReplacement(const std::u16string& from, const std::u16string& to);
// Recording objects alive now.
KVS_KVTYP_API int liveFormattedTexts();

}  // namespace kvs::testing::kvtyp
