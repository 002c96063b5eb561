// The canned answers of the stand-in style managers.
#include <KvTyp/Testing/KvTypStyleAnswers.h>
#include <Windows/Strings.h>

#include <charconv>
#include <cmath>
#include <string_view>

namespace kvs::testing::kvtyp {

namespace {

// Answers style queries from tables that tests fill: text styles, linetypes, colours, weights and
// named scales. Lookups leave the tables unchanged and have a fixed answer for unknown keys, while
// reset() restores the defaults. A scale name missing from its table is parsed as a ratio of two
// positive numbers.
bool ParseReal(std::string_view text, double& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be used up, so "2x" fails, as do 0, negative numbers and infinity.
  return error == std::errc{} && end == text.data() + text.size() && std::isfinite(value) && value > 0.0;
}

// "a/b" with a and b positive numbers.
bool ParseRatio(const std::string& text, double& scale) {
  // Splits at the first slash; "1/2/3" fails because "2/3" is not a plain number.
  const auto slash = text.find('/');
  if (slash == std::string::npos) return false;
  double numerator = 0.0, denominator = 0.0;
  if (!ParseReal(std::string_view(text).substr(0, slash), numerator)) return false;
  if (!ParseReal(std::string_view(text).substr(slash + 1), denominator)) return false;
  // Written only after both parts have parsed, so "1/50" gives 0.02 and a failed parse leaves the
  // caller's scale alone.
  scale = numerator / denominator;
  return true;
}

}  // namespace

KvsStringW StyleAnswers::TextStyle(bool standard) const {
  return KvsStringW(standard ? m_standardTextStyle.c_str() : m_currentTextStyle.c_str());
}

HRESULT StyleAnswers::StandardLinetypeName(std::int32_t code, KvsStringW& name) const {
  const auto found = m_linetypes.find(code);
  name = KvsStringW(found == m_linetypes.end() ? u"" : found->second.c_str());
  // An unknown code empties the name and gives S_FALSE, which SUCCEEDED accepts, so callers must
  // compare with S_OK.
  return found == m_linetypes.end() ? S_FALSE : S_OK;
}

std::int32_t StyleAnswers::StandardLinetypeIndex(const WCHAR* name) const {
  if (!name) return 0;
  for (const auto& [code, standardName] : m_linetypes) {
    // Case is ignored, so "kv_dashed" finds code 3 in the default table. No match gives 0, as a
    // null name does.
    if (kvs::standin::CompareNoCase(standardName, name) == 0) return code;
  }
  return 0;
}

DWORD StyleAnswers::LineTypeColor(std::int32_t code) const {
  const auto found = m_colors.find(code);
  return found == m_colors.end() ? 0xFE000000u : found->second;
}

std::int32_t StyleAnswers::LineTypeWeight(std::int32_t code) const {
  const auto found = m_weights.find(code);
  return found == m_weights.end() ? -1 : found->second;
}

HRESULT StyleAnswers::ScaleByName(const WCHAR* name, double& scale) const {
  const std::u16string key = name ? name : u"";
  // Set names come before parsing, so a test can give even "1/2" a scale of its own.
  if (const auto found = m_scaleNames.find(key); found != m_scaleNames.end()) {
    scale = found->second;
    return S_OK;
  }
  return ParseRatio(kvs::standin::ToUtf8(key), scale) ? S_OK : E_FAIL;
}

void StyleAnswers::setTextStyles(std::u16string standard, std::u16string current) {
  m_standardTextStyle = std::move(standard);
  m_currentTextStyle = std::move(current);
}

void StyleAnswers::setStandardLinetype(std::int32_t code, std::u16string name) {
  // An empty name removes the entry, and the code then counts as unknown.
  if (name.empty()) {
    m_linetypes.erase(code);
    return;
  }
  m_linetypes[code] = std::move(name);
}

void StyleAnswers::reset() {
  m_standardTextStyle = u"KvText";
  m_currentTextStyle = u"Standard";
  m_scales[0] = m_scales[1] = 1.0;
  m_linetypes = {{3, u"KV_DASHED"}, {4, u"KV_DASHDOT"}, {5, u"KV_DOTTED"}};
  m_colors.clear();
  m_weights.clear();
  m_scaleNames.clear();
}

}  // namespace kvs::testing::kvtyp
