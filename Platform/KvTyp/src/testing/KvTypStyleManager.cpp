// The layer's recording style manager (installed in gpKvStyleManager by the KvTyp reset).
#include <KvTyp/Testing/KvTypTesting.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Journal.h>

#include <charconv>
#include <cmath>

#include "testing/KvTypJournal.h"
#include "testing/KvTypReset.h"

namespace kvs::testing::kvtyp {

namespace {

constexpr const char* kStyleChannel = "kvtyp.style";

std::string Flag(bool value) {
  return value ? "1" : "0";
}

bool ParseReal(std::string_view text, double& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc{} && end == text.data() + text.size() && std::isfinite(value) && value > 0.0;
}

// "a/b" with a and b positive numbers.
bool ParseRatio(const std::string& text, double& scale) {
  const auto slash = text.find('/');
  if (slash == std::string::npos) return false;
  double numerator = 0.0, denominator = 0.0;
  if (!ParseReal(std::string_view(text).substr(0, slash), numerator)) return false;
  if (!ParseReal(std::string_view(text).substr(slash + 1), denominator)) return false;
  scale = numerator / denominator;
  return true;
}

}  // namespace

RecordingStyleManager::RecordingStyleManager() {
  reset();
}

KvsStringW RecordingStyleManager::CurrentTextStyle(bool standard) {
  record(kStyleChannel, "CurrentTextStyle", Flag(standard));
  return KvsStringW(standard ? m_standardTextStyle.c_str() : m_currentTextStyle.c_str());
}

double RecordingStyleManager::GetCurrentScale(bool drawing) {
  record(kStyleChannel, "GetCurrentScale", Flag(drawing));
  return m_scales[drawing ? 1 : 0];
}

HRESULT RecordingStyleManager::SetCurrentScale(double scale, bool drawing) {
  record(kStyleChannel, "SetCurrentScale", num(scale) + " " + Flag(drawing));
  m_scales[drawing ? 1 : 0] = scale;
  return S_OK;
}

HRESULT RecordingStyleManager::GetStandardLinetypeName(std::int32_t code, KvsStringW& name) {
  record(kStyleChannel, "GetStandardLinetypeName", std::to_string(code));
  const auto found = m_linetypes.find(code);
  name = KvsStringW(found == m_linetypes.end() ? u"" : found->second.c_str());
  return found == m_linetypes.end() ? S_FALSE : S_OK;
}

std::int32_t RecordingStyleManager::GetStandardLinetypeIndex(const WCHAR* name) {
  record(kStyleChannel, "GetStandardLinetypeIndex", text(name ? name : u""));
  if (!name) return 0;
  for (const auto& [code, standardName] : m_linetypes) {
    if (kvs::standin::CompareNoCase(standardName, name) == 0) return code;
  }
  return 0;
}

DWORD RecordingStyleManager::GetLineTypeColor(std::int32_t code, std::int32_t standard) {
  record(kStyleChannel, "GetLineTypeColor", std::to_string(code) + " " + std::to_string(standard));
  const auto found = m_colors.find(code);
  return found == m_colors.end() ? 0xFE000000u : found->second;
}

std::int32_t RecordingStyleManager::GetLineTypeWeight(std::int32_t code, std::int32_t standard) {
  record(kStyleChannel, "GetLineTypeWeight", std::to_string(code) + " " + std::to_string(standard));
  const auto found = m_weights.find(code);
  return found == m_weights.end() ? -1 : found->second;
}

HRESULT RecordingStyleManager::GetScaleByName(const WCHAR* name, double& scale) {
  const std::u16string key = name ? name : u"";
  record(kStyleChannel, "GetScaleByName", text(key.c_str()));
  if (const auto found = m_scaleNames.find(key); found != m_scaleNames.end()) {
    scale = found->second;
    return S_OK;
  }
  return ParseRatio(kvs::standin::ToUtf8(key), scale) ? S_OK : E_FAIL;
}

void RecordingStyleManager::setTextStyles(std::u16string standard, std::u16string current) {
  m_standardTextStyle = std::move(standard);
  m_currentTextStyle = std::move(current);
}

void RecordingStyleManager::setStandardLinetype(std::int32_t code, std::u16string name) {
  if (name.empty()) {
    m_linetypes.erase(code);
    return;
  }
  m_linetypes[code] = std::move(name);
}

void RecordingStyleManager::setLineTypeColor(std::int32_t code, DWORD color) {
  m_colors[code] = color;
}

void RecordingStyleManager::setLineTypeWeight(std::int32_t code, std::int32_t weight) {
  m_weights[code] = weight;
}

void RecordingStyleManager::setScale(std::u16string name, double scale) {
  m_scaleNames[std::move(name)] = scale;
}

void RecordingStyleManager::reset() {
  m_standardTextStyle = u"KvText";
  m_currentTextStyle = u"Standard";
  m_scales[0] = m_scales[1] = 1.0;
  m_linetypes = {{3, u"KV_DASHED"}, {4, u"KV_DASHDOT"}, {5, u"KV_DOTTED"}};
  m_colors.clear();
  m_weights.clear();
  m_scaleNames.clear();
}

RecordingStyleManager& styleManager() {
  static auto* manager = new RecordingStyleManager;
  kvs::standin::kvtyp::EnsureReset();
  return *manager;
}

}  // namespace kvs::testing::kvtyp
