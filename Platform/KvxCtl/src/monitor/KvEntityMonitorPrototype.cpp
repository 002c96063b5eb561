// The neutral bodies of the entity monitor's slots.
#include <KvxCtl/KvEntityMonitorPrototype.h>
#include <KvxCtl/Testing/KvxCtlTesting.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>
#include <Windows/User.h>

#include <string>

namespace {

// The platform's own inputs of the prototype: recorded, answered as a test sets.
struct PrototypeAnswer {
  // Until a test sets an answer, the recorded slots refuse with this code and leave their outputs
  // alone.
  HRESULT answer = E_NOTIMPL;
  double value = 0.0;
};

// The reset is registered on the first call made while testing is active, whether that call comes
// from a slot or from setMonitorPrototypeAnswer. It puts the refusing default back.
PrototypeAnswer& Answer() {
  static PrototypeAnswer answer;
  static bool registered = false;
  if (!registered && kvs::testing::active()) {
    registered = true;
    kvs::testing::registerReset(kvs::testing::ResetOrder::KvxCtl, "kvxctl.monitorPrototype",
                                [] { answer = PrototypeAnswer(); });
  }
  return answer;
}

std::string PromptText(const WCHAR* prompt) { return prompt ? kvs::standin::ToUtf8(prompt) : std::string("null"); }

// Serves both forms of GetAngle and GetDistance, which share one scripted value. After
// setMonitorPrototypeAnswer(S_OK, 1.5), GetAngle with the prompt "Angle" records "Angle", sets the
// angle to 1.5 and returns S_OK. The call is recorded even when the answer is a failure.
HRESULT RecordValue(const char* operation, const WCHAR* prompt, double& value, bool withBase) {
  const PrototypeAnswer& answer = Answer();
  kvs::testing::record("kvxctl.monitor", operation, PromptText(prompt) + (withBase ? " base" : ""));
  // On a failure code the caller's variable keeps its value; any success code, S_FALSE included,
  // writes it.
  if (SUCCEEDED(answer.answer)) value = answer.value;
  return answer.answer;
}

// The hint bits of the modifier keys held now.
DWORD HeldModifiers() {
  DWORD held = 0;
  // GetKeyState sets the high bit of its 16-bit result while the key is down, which makes the
  // result negative. The low bit is only the toggle state and must not count as held.
  if (GetKeyState(static_cast<int>(VK_SHIFT)) < 0) held |= KVS_HINT_SHIFT;
  if (GetKeyState(static_cast<int>(VK_CONTROL)) < 0) held |= KVS_HINT_CONTROL;
  if (GetKeyState(static_cast<int>(VK_MENU)) < 0) held |= KVS_HINT_ALT;
  return held;
}

}  // namespace

// Gives the text of the first hint whose keys are all held, so the order of m_hints decides. Extra
// held keys do not prevent a match: with Shift and Ctrl down, a Shift hint placed before a
// Shift+Ctrl hint wins. A hint without modifier keys matches at any time and hides those after it.
// With no match the text is empty and E_FAIL is returned.
HRESULT KvModificatorHintArray::GetHint(KvsStringW& text) const {
  text = KvsStringW();
  const DWORD held = HeldModifiers();
  for (int i = 0; i < m_hints.GetSize(); ++i) {
    // Other bits in the entry are masked off, as HeldModifiers can report only these three and the
    // entry could otherwise never match.
    const DWORD keys = m_hints[i].modifiers & (KVS_HINT_SHIFT | KVS_HINT_CONTROL | KVS_HINT_ALT);
    // For a Shift+Ctrl hint with only Shift held, the intersection is Shift, which differs from
    // the required keys, so the hint is passed over.
    if ((keys & held) != keys) continue;
    text = m_hints[i].text;
    return S_OK;
  }
  return E_FAIL;
}

// Like the other slots that return a fixed E_NOTIMPL, this one records nothing and ignores the
// answer set by a test.
HRESULT KvEntityMonitorPrototype::SetOptions(IUniEntMonitorSink*, const EM_Options*) { return E_NOTIMPL; }
HRESULT KvEntityMonitorPrototype::SetExcludedObjects(const KvsArray<kvsWorkID>&) { return E_NOTIMPL; }
HRESULT KvEntityMonitorPrototype::PickEntity(const WCHAR*, DWORD, EM_Entity&, DWORD, void*) { return E_NOTIMPL; }
// Records the prompt and the filter in decimal, then returns the scripted code. The entity is not
// filled, even when that code is a success.
HRESULT KvEntityMonitorPrototype::GetEntityAuto(EM_Entity&, DWORD filter, const WCHAR* prompt, const WCHAR*, DWORD,
                                                const WCHAR*, bool) {
  kvs::testing::record("kvxctl.monitor", "GetEntityAuto", PromptText(prompt) + " " + std::to_string(filter));
  return Answer().answer;
}
HRESULT KvEntityMonitorPrototype::GetAngle(const WCHAR* prompt, double& angle) {
  return RecordValue("GetAngle", prompt, angle, false);
}
HRESULT KvEntityMonitorPrototype::GetAngle(const WCHAR* prompt, double& angle, const KvGePoint3d&) {
  // The base point shows only as " base" after the prompt; its coordinates are neither recorded
  // nor used.
  return RecordValue("GetAngle", prompt, angle, true);
}
HRESULT KvEntityMonitorPrototype::GetDistance(const WCHAR* prompt, double& distance) {
  return RecordValue("GetDistance", prompt, distance, false);
}
HRESULT KvEntityMonitorPrototype::GetDistance(const WCHAR* prompt, double& distance, const KvGePoint3d&) {
  return RecordValue("GetDistance", prompt, distance, true);
}
HRESULT KvEntityMonitorPrototype::SetStatusText(const WCHAR*) { return E_NOTIMPL; }
HRESULT KvEntityMonitorPrototype::_slot12() { return E_NOTIMPL; }
HRESULT KvEntityMonitorPrototype::_slot13(void** out) {
  // The output is cleared although the call fails, so a caller that ignores the result does not go
  // on with a stale pointer.
  if (out) *out = nullptr;
  return E_NOTIMPL;
}
MObjPtr<IMObject> KvEntityMonitorPrototype::_slot14(IMObject*) { return nullptr; }
HRESULT KvEntityMonitorPrototype::GetApertureObjects(KvsArray<kvsWorkID>&) { return E_NOTIMPL; }
bool KvEntityMonitorPrototype::IsKeyDown(std::int32_t) { return false; }
HRESULT KvEntityMonitorPrototype::Stop() { return E_NOTIMPL; }
HRESULT KvEntityMonitorPrototype::SetCommands(DWORD, const WCHAR*) { return E_NOTIMPL; }
HRESULT KvEntityMonitorPrototype::GetKeyword(std::int32_t& id, KvsStringW*) {
  // The id is set to -1 so that an old keyword id is not taken for a new one; the text argument
  // stays untouched.
  id = -1;
  return E_NOTIMPL;
}
HRESULT KvEntityMonitorPrototype::GetKeywordInput(const WCHAR*) { return E_NOTIMPL; }
HRESULT KvEntityMonitorPrototype::SetHints(const KvModificatorHint*, std::int32_t) { return E_NOTIMPL; }
HRESULT KvEntityMonitorPrototype::SelectEntity(const WCHAR*, kvsWorkID& id, KvGePoint3d*, KvsEntityGeometry*,
                                               KvGeometryParam*) {
  // Only the id is reset; the point, geometry and parameter outputs keep what the caller passed.
  id = kvsWorkID();
  return E_NOTIMPL;
}
HRESULT KvEntityMonitorPrototype::SelectEntity(const WCHAR*, kvsWorkID& id, KvGePoint3d*,
                                               KvsEntityGeometry*) {
  id = kvsWorkID();
  return E_NOTIMPL;
}
HRESULT KvEntityMonitorPrototype::SelectEntities(const WCHAR*, KvsArray<kvsWorkID>&) { return E_NOTIMPL; }
HRESULT KvEntityMonitorPrototype::_slot25() { return E_NOTIMPL; }
HRESULT KvEntityMonitorPrototype::SetCursor(HICON cursor) {
  // The handle is recorded as ptr or null, which keeps the entry the same from run to run.
  kvs::testing::record("kvxctl.monitor", "SetCursor", cursor ? "ptr" : "null");
  return Answer().answer;
}
// Each output may be null; those given are cleared before the refusal.
HRESULT KvEntityMonitorPrototype::GetState(EM_Options** options, DWORD** inputFlags, IUniEntMonitorSink** sink) {
  if (options) *options = nullptr;
  if (inputFlags) *inputFlags = nullptr;
  if (sink) *sink = nullptr;
  return E_NOTIMPL;
}
KvsStringW KvEntityMonitorPrototype::GetKeywordText(std::int32_t, bool) { return KvsStringW(); }

namespace kvs::testing::kvxctl {

// Replaces the code and the value together. They serve GetEntityAuto, GetAngle, GetDistance and
// SetCursor until the next call or the reset.
void setMonitorPrototypeAnswer(HRESULT answer, double value) { Answer() = PrototypeAnswer{answer, value}; }

}  // namespace kvs::testing::kvxctl
