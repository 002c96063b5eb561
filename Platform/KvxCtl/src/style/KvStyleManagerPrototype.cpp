// The style manager base: its answers come from the test control's settable record.
#include <KvxCtl/KvStyleManagerPrototype.h>

#include <KvxCtl/Testing/KvxCtlTesting.h>
#include <Windows/Strings.h>
#include <Windows/TextMetric.h>
#include <Windows/Testing/Journal.h>

#include <cmath>
#include <string>

#include "testing/KvxCtlAnswers.h"

namespace kvs::testing::kvxctl {

// Answers style questions from one per-test record: layer names, scales, units, standards and text
// heights are read from it, and the setters for scale and model units write back to it. Rich text
// goes through Raw, which prefers an answer set for that text and otherwise strips the format
// codes, so the plain, split and single-line forms agree. Native conversions are logged in the
// record too. The manager object itself holds just the two cached interfaces and the flag that the
// XML settings were asked for.
StyleManagerAnswers& styleManagerAnswers() {
  return kvs::standin::kvxctl::PerTestAnswers<StyleManagerAnswers>("kvxctl.style");
}

}  // namespace kvs::testing::kvxctl

namespace {

using kvs::testing::kvxctl::styleManagerAnswers;

KvsStringW Text(const std::u16string& text) {
  return KvsStringW(text.c_str());
}

// Null and empty text share one key, so an answer set for the empty text also serves null.
std::u16string Key(const WCHAR* text) {
  return text ? std::u16string(text) : std::u16string();
}

// The answer set for text in a map, else the text itself.
std::u16string Mapped(const std::map<std::u16string, std::u16string>& map, const WCHAR* text) {
  const std::u16string key = Key(text);
  const auto found = map.find(key);
  return found == map.end() ? key : found->second;
}

// The answer set for a text, else its plain form: the text metric's reading of the format codes, its
// lines joined by line feeds (one stripper for what is measured and what is shown).
std::u16string Raw(const WCHAR* text) {
  const std::u16string key = Key(text);
  const auto& answers = styleManagerAnswers().rawTexts;
  if (const auto found = answers.find(key); found != answers.end()) return found->second;
  std::u16string plain;
  const kvs::standin::TextExtents extents = kvs::standin::MeasureText(key, 1.0);
  for (std::size_t i = 0; i < extents.fragments.size(); ++i) {
    // The line feed goes before each fragment but the first, so three fragments get two and none
    // trails.
    if (i > 0) plain += u'\n';
    plain += extents.fragments[i].text;
  }
  return plain;
}

// Goes through UTF-16 so that narrow text finds the same set answers as wide text; null is read as
// empty.
KvsStringA RawA(const char* text) {
  const std::u16string raw = Raw(kvs::standin::FromUtf8(text ? text : "").c_str());
  return KvsStringA(kvs::standin::ToUtf8(raw).c_str());
}

// Names and values of a (name, value) list into two arrays, cleared first.
HRESULT FillPairs(const std::vector<std::pair<std::u16string, double>>& list, KvsArray<KvsStringW>& names,
                  KvsArray<double>& values) {
  // Clearing both and adding in step keeps the arrays parallel: names[i] belongs to values[i].
  names.RemoveAll();
  values.RemoveAll();
  for (const auto& [name, value] : list) {
    names.Add(Text(name));
    values.Add(value);
  }
  return S_OK;
}

KvsStringW Formatted(const char16_t* format, double value) {
  KvsStringW text;
  text.Format(format, value);
  return text;
}

}  // namespace

void KvStyleManagerPrototype::OnLayersTableChangedInternal() {
  kvs::testing::record("kvxctl.style", "OnLayersTableChangedInternal", {});
}

bool KvTKVLLikeScale(IKvDocument* document, std::int32_t standard) {
  // The document is only tested for null, never used; the answer does not depend on either
  // argument.
  kvs::testing::record("kvxctl.style", "KvTKVLLikeScale",
                       std::string(document ? "ptr " : "null ") + std::to_string(standard));
  return styleManagerAnswers().likeScale;
}

KvStyleManagerPrototype::~KvStyleManagerPrototype() {
  ReleaseCachedInterfaces();
}

KvsStringW KvStyleManagerPrototype::CurrentTextStyle(bool standard) {
  return styleManagerAnswers().styles.TextStyle(standard);
}

KvsStringW KvStyleManagerPrototype::CurrentDimStyle(bool standard) {
  return standard ? Text(styleManagerAnswers().standardDimStyle) : KvsStringW();
}

KvsStringW KvStyleManagerPrototype::GetDefUnplottedLayerName() {
  return Text(styleManagerAnswers().unplottedLayer);
}

KvsStringW KvStyleManagerPrototype::GetDefInvisibleLayerName() {
  return Text(styleManagerAnswers().invisibleLayer);
}

double KvStyleManagerPrototype::GetCurrentScale(bool drawing) {
  return styleManagerAnswers().styles.CurrentScale(drawing);
}

HRESULT KvStyleManagerPrototype::SetCurrentScale(double scale, bool drawing) {
  // The finite test is needed beside the comparison, since NaN <= 0.0 is false and would otherwise
  // be stored.
  if (!std::isfinite(scale) || scale <= 0.0) return E_INVALIDARG;
  styleManagerAnswers().styles.SetCurrentScale(scale, drawing);
  return S_OK;
}

HRESULT KvStyleManagerPrototype::GetStandardLinetypeName(std::int32_t code, KvsStringW& name) {
  return styleManagerAnswers().styles.StandardLinetypeName(code, name);
}

std::int32_t KvStyleManagerPrototype::GetStandardLinetypeIndex(const WCHAR* name) {
  return styleManagerAnswers().styles.StandardLinetypeIndex(name);
}

DWORD KvStyleManagerPrototype::GetLineTypeColor(std::int32_t code, std::int32_t /*standard*/) {
  return styleManagerAnswers().styles.LineTypeColor(code);
}

std::int32_t KvStyleManagerPrototype::GetLineTypeWeight(std::int32_t code, std::int32_t /*standard*/) {
  return styleManagerAnswers().styles.LineTypeWeight(code);
}

bool KvStyleManagerPrototype::IsDimAssociative() {
  return styleManagerAnswers().dimAssociative;
}

HRESULT KvStyleManagerPrototype::GetScales(KvsArray<KvsStringW>& names, KvsArray<double>& scales,
                                           bool /*drawing*/) {
  return FillPairs(styleManagerAnswers().scales, names, scales);
}

// Starts from the asked scale itself, so an empty list gives it back unchanged.
double KvStyleManagerPrototype::GetNearestScale(double scale, bool /*drawing*/) {
  double nearest = scale;
  double distance = HUGE_VAL;
  for (const auto& entry : styleManagerAnswers().scales) {
    const double d = std::fabs(entry.second - scale);
    // On a tie the earlier entry stays: for 1.5 in a list of 1 and 2 both distances are 0.5, and 1
    // is returned.
    if (d >= distance) continue;
    distance = d;
    nearest = entry.second;
  }
  return nearest;
}

HRESULT KvStyleManagerPrototype::GetScaleByName(const WCHAR* name, double& scale, bool /*drawing*/) {
  return styleManagerAnswers().styles.ScaleByName(name, scale);
}

HRESULT KvStyleManagerPrototype::GetScaleName(double scale, KvsStringW& name, bool /*drawing*/, bool* extra) {
  if (extra) *extra = false;
  for (const auto& [text, value] : styleManagerAnswers().scales) {
    // The match is exact, so a computed scale that differs in its last bit falls through to the
    // made-up name.
    if (value != scale) continue;
    name = Text(text);
    return S_OK;
  }
  // Tested after the list, so a listed value is named whatever it is; past this point the division
  // is by a positive finite number.
  if (!std::isfinite(scale) || scale <= 0.0) {
    name.Empty();
    return E_INVALIDARG;
  }
  // A scale of 0.01 becomes "1/100" and 2 becomes "1/0.5". S_FALSE and the extra flag tell the
  // caller that the name is not from the list.
  name = Formatted(u"1/%g", 1.0 / scale);
  if (extra) *extra = true;
  return S_FALSE;
}

double KvStyleManagerPrototype::GetDefaultScale(bool /*drawing*/) {
  return styleManagerAnswers().defaultScale;
}

HRESULT KvStyleManagerPrototype::GetModelUnits(KvsArray<KvsStringW>& names, KvsArray<double>& values) {
  return FillPairs(styleManagerAnswers().modelUnits, names, values);
}

HRESULT KvStyleManagerPrototype::SelectModelUnits(double value) {
  // Held by reference, because the chosen value must land in the record that GetCurentModelUnits
  // reads.
  auto& answers = styleManagerAnswers();
  for (const auto& entry : answers.modelUnits) {
    if (entry.second != value) continue;
    answers.currentModelUnits = value;
    return S_OK;
  }
  // A value outside the list is refused and the current units stay as they were.
  return E_INVALIDARG;
}

bool KvStyleManagerPrototype::useModelUnits() {
  return styleManagerAnswers().useModelUnits;
}

double KvStyleManagerPrototype::GetCurentModelUnits() {
  return styleManagerAnswers().currentModelUnits;
}

KvsStringA KvStyleManagerPrototype::GetRtfRawA(const char* text) {
  return RawA(text);
}

KvsStringW KvStyleManagerPrototype::GetRtfRawW(const WCHAR* text) {
  return Text(Raw(text));
}

KvsStringA KvStyleManagerPrototype::GetRtfRawWithSymbolsA(const char* text) {
  return RawA(text);
}

KvsStringW KvStyleManagerPrototype::GetRtfRawWithSymbolsW(const WCHAR* text) {
  return Text(Raw(text));
}

KvsStringW KvStyleManagerPrototype::ConvertToNative(const WCHAR* text, double factor, DWORD flags) {
  // Factor and flags are logged for the test to check; they have no effect on the returned text.
  styleManagerAnswers().nativeCalls.push_back({Key(text), true, factor, flags, 0});
  return Text(Mapped(styleManagerAnswers().nativeTexts, text));
}

KvsStringW KvStyleManagerPrototype::ConvertFromNative(const WCHAR* text, DWORD platformId) {
  const std::u16string key = Key(text);
  styleManagerAnswers().nativeCalls.push_back({key, false, 0.0, 0, platformId});
  // Uses the same map as ConvertToNative backwards, by a walk over its values. If two texts share
  // a native form, the first in key order wins, so a round trip may not give back the text it
  // began with.
  for (const auto& [rtf, native] : styleManagerAnswers().nativeTexts) {
    if (native == key) return Text(rtf);
  }
  return Text(key);
}

// Splits the plain form, not the coded text. "a", an empty line and "b" give three entries, the
// middle one empty.
HRESULT KvStyleManagerPrototype::SplitRtf(const WCHAR* text, KvsArray<KvsStringW>& lines) {
  lines.RemoveAll();
  const std::u16string raw = Raw(text);
  std::size_t start = 0;
  for (std::size_t end = raw.find(u'\n'); end != std::u16string::npos; end = raw.find(u'\n', start)) {
    lines.Add(Text(raw.substr(start, end - start)));
    start = end + 1;
  }
  // The rest after the last line feed is added even when empty, so there is at least one line for
  // empty or null text.
  lines.Add(Text(raw.substr(start)));
  return S_OK;
}

KvsStringW KvStyleManagerPrototype::MakeSingleLine(const WCHAR* text) {
  std::u16string raw = Raw(text);
  for (char16_t& c : raw) {
    // One space for each line feed keeps the length, and an empty line shows as two spaces in a
    // row.
    if (c == u'\n') c = u' ';
  }
  return Text(raw);
}

// A standard set in the record overrides the caller's; with none set the argument is returned.
std::int32_t KvStyleManagerPrototype::getStandard(std::int32_t argument) {
  return styleManagerAnswers().standard.value_or(argument);
}

HRESULT KvStyleManagerPrototype::getAvalibleStandards(KvsArray<std::int32_t>& standards) {
  standards.RemoveAll();
  for (std::int32_t standard : styleManagerAnswers().standards) standards.Add(standard);
  return S_OK;
}

KvXmlSettings* KvStyleManagerPrototype::getXMLSettings(bool load) {
  // The flag sticks: asking with load false gives null until some call has asked with true, and
  // the settings from then on. The record keeps ownership of them.
  if (load) m_xmlLoaded = true;
  return m_xmlLoaded ? styleManagerAnswers().xmlSettings.get() : nullptr;
}

HRESULT KvStyleManagerPrototype::getStandardTextHeights(KvsArray<double>& heights) {
  heights.RemoveAll();
  for (double height : styleManagerAnswers().textHeights) heights.Add(height);
  return S_OK;
}

HRESULT KvStyleManagerPrototype::getStandardTextHeights(KvsArray<KvsStringW>& heights) {
  heights.RemoveAll();
  // Same order as the numeric overload, so an index picks the same height in both.
  for (double height : styleManagerAnswers().textHeights) heights.Add(Value2String(height));
  return S_OK;
}

KvsStringW KvStyleManagerPrototype::Value2String(double value) {
  // %g keeps six significant digits and drops trailing zeros: 2.50 reads "2.5".
  return Formatted(u"%g", value);
}

void KvStyleManagerPrototype::SetCachedInterface(int index, IKvObject* object) {
  if (index < 0 || index > 1) return;
  // The new object is referenced before the old one is released, so setting the object already in
  // the slot cannot destroy it. The slot is changed before the release, so code run by that
  // release finds the new pointer.
  if (object) object->AddRef();
  IKvObject* old = m_pCached[index];
  m_pCached[index] = object;
  if (old) old->Release();
}

IKvObject* KvStyleManagerPrototype::CachedInterface(int index) const {
  // No reference is added for the caller; the pointer holds only as long as the slot keeps it.
  return index < 0 || index > 1 ? nullptr : m_pCached[index];
}

void KvStyleManagerPrototype::ReleaseCachedInterfaces() {
  // Storing null releases the held object and empties the slot, so a second call does nothing.
  SetCachedInterface(0, nullptr);
  SetCachedInterface(1, nullptr);
}
