// The recording text-format object tests register as the factory of CLSID_KvFormattedText.
#include <KvTyp/Testing/KvTypFormattedTextTesting.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include <map>
#include <string>

namespace {

constexpr const char* kChannel = "kvtyp.formattext";

std::map<std::u16string, std::u16string> s_replacements;
// The reset leaves this count alone, since objects may outlive it and still decrement it when
// destroyed.
int s_live = 0;

struct DefaultSettings {
  DWORD color = 0x00FFFFFFu;
  std::int32_t lineWeight = 25;
  double textHeight = 2.5;
  std::u16string textStyle = u"Standard";
};
DefaultSettings s_defaults;

void EnsureReset() {
  static bool registered = false;
  // Without an active test nothing is marked as registered, so a later call can still register the
  // reset.
  if (registered || !kvs::testing::active()) return;
  registered = true;
  kvs::testing::registerReset(kvs::testing::ResetOrder::KvTyp, "kvtyp.formattext",
                              [] {
                                s_replacements.clear();
                                s_defaults = DefaultSettings();
                              });
}

std::u16string Own(const KvsStringW& text) {
  return std::u16string(text.GetString(), static_cast<std::size_t>(text.GetLength()));
}

}  // namespace

namespace kvs::testing::kvtyp {

// Copies the defaults at construction, so setFormattedTextDefaults affects only objects made
// afterwards.
RecordingFormattedText::RecordingFormattedText()
    : m_defaults{s_defaults.color, s_defaults.lineWeight, s_defaults.textHeight, s_defaults.textStyle} {
  EnsureReset();
  ++s_live;
  record(kChannel, "made", "");
}

RecordingFormattedText::~RecordingFormattedText() {
  --s_live;
  record(kChannel, "released", "");
}

KvsStringW RecordingFormattedText::Answer() const {
  const auto found = s_replacements.find(Own(m_text));
  return found == s_replacements.end() ? m_text : KvsStringW(found->second.c_str());
}

KvsStringW RecordingFormattedText::GetText() {
  record(kChannel, "GetText", "");
  return Answer();
}

HRESULT RecordingFormattedText::SetText(const WCHAR* text) {
  m_text = text;
  record(kChannel, "SetText", kvs::testing::text(Own(m_text)));
  return S_OK;
}

HRESULT RecordingFormattedText::ProduceHostText(KvsStringW& text, double stackFactor) {
  text.Empty();
  record(kChannel, "ProduceHostText", num(stackFactor) + " " + kvs::testing::text(Own(m_text)));
  text = Answer();
  return S_OK;
}

HRESULT RecordingFormattedText::Convert(DWORD flags, DWORD options) {
  record(kChannel, "Convert", std::to_string(flags) + " " + std::to_string(options));
  // Stores the answer as the new text, so replacements can chain: with a to b and b to c set,
  // converting "a" stores "b", and GetText then answers "c".
  m_text = Answer();
  return S_OK;
}

HRESULT RecordingFormattedText::CreateInstance(IKvObject** object) {
  if (!object) return E_POINTER;
  // No reference is added here; the object manager's MakeFromFactory takes the caller's.
  auto* made = new RecordingFormattedText();
  *object = made;
  return made ? S_OK : E_OUTOFMEMORY;
}

void setFormattedTextDefaults(DWORD color, std::int32_t lineWeight, double textHeight,
                              const std::u16string& textStyle) {
  EnsureReset();
  s_defaults = DefaultSettings{color, lineWeight, textHeight, textStyle};
}

void registerFormattedTextFactory() {
  EnsureReset();
  objManager().RegisterFactory(CLSID_KvFormattedText, &RecordingFormattedText::CreateInstance,
                               u"FormattedText", -1, 0, 0);
}

void setFormattedTextReplacement(const std::u16string& from, const std::u16string& to) {
  EnsureReset();
  s_replacements[from] = to;
}

int liveFormattedTexts() {
  return s_live;
}

}  // namespace kvs::testing::kvtyp
