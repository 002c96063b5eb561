// The layer's recording style manager (installed in gpKvStyleManager by the KvTyp reset).
#include <KvTyp/Testing/KvTypTesting.h>
#include <Windows/Testing/Journal.h>

#include "testing/KvTypJournal.h"
#include "testing/KvTypReset.h"

namespace kvs::testing::kvtyp {

namespace {

// Answers style questions for tests and leaves a trace of each one. The methods write their entry
// to a single journal channel first and only then turn to m_answers, so the entry is there
// whatever the answer turns out to be. Callers reach the one shared instance through
// styleManager().
constexpr const char* kStyleChannel = "kvtyp.style";

std::string Flag(bool value) {
  return value ? "1" : "0";
}

}  // namespace

KvsStringW RecordingStyleManager::CurrentTextStyle(bool standard) {
  record(kStyleChannel, "CurrentTextStyle", Flag(standard));
  return m_answers.TextStyle(standard);
}

double RecordingStyleManager::GetCurrentScale(bool drawing) {
  record(kStyleChannel, "GetCurrentScale", Flag(drawing));
  return m_answers.CurrentScale(drawing);
}

HRESULT RecordingStyleManager::SetCurrentScale(double scale, bool drawing) {
  // The answer is changed after the entry is written, and the result is S_OK for every scale, zero
  // and negative ones included.
  record(kStyleChannel, "SetCurrentScale", num(scale) + " " + Flag(drawing));
  m_answers.SetCurrentScale(scale, drawing);
  return S_OK;
}

HRESULT RecordingStyleManager::GetStandardLinetypeName(std::int32_t code, KvsStringW& name) {
  record(kStyleChannel, "GetStandardLinetypeName", std::to_string(code));
  return m_answers.StandardLinetypeName(code, name);
}

std::int32_t RecordingStyleManager::GetStandardLinetypeIndex(const WCHAR* name) {
  // A null name is journaled like an empty one, but m_answers still receives the null itself.
  record(kStyleChannel, "GetStandardLinetypeIndex", text(name ? name : u""));
  return m_answers.StandardLinetypeIndex(name);
}

// The standard argument shows up only in the journal; the colour is chosen by code alone.
DWORD RecordingStyleManager::GetLineTypeColor(std::int32_t code, std::int32_t standard) {
  record(kStyleChannel, "GetLineTypeColor", std::to_string(code) + " " + std::to_string(standard));
  return m_answers.LineTypeColor(code);
}

std::int32_t RecordingStyleManager::GetLineTypeWeight(std::int32_t code, std::int32_t standard) {
  record(kStyleChannel, "GetLineTypeWeight", std::to_string(code) + " " + std::to_string(standard));
  return m_answers.LineTypeWeight(code);
}

HRESULT RecordingStyleManager::GetScaleByName(const WCHAR* name, double& scale, bool /*drawing*/) {
  record(kStyleChannel, "GetScaleByName", text(name ? name : u""));
  return m_answers.ScaleByName(name, scale);
}

RecordingStyleManager& styleManager() {
  // The instance is never deleted, so references to it stay valid while other statics are being
  // destroyed.
  static auto* manager = new RecordingStyleManager;
  kvs::standin::kvtyp::EnsureReset();
  return *manager;
}

}  // namespace kvs::testing::kvtyp
