// The platform's base of an entity monitor: a body for every slot of IEntityMonitor, and the hint
// array the monitor shows in the status line.
#pragma once

#include <IKvEntityMonitor.h>
#include <KvsArray.h>

#include <cstdint>

#ifndef KVS_KVXCTL_API
#define KVS_KVXCTL_API __attribute__((visibility("default")))
#endif

// The modifier key bits of a hint (the values of the mouse-key flags MK_SHIFT and MK_CONTROL, and
// of MK_ALT).
inline constexpr DWORD KVS_HINT_SHIFT = 0x4;
inline constexpr DWORD KVS_HINT_CONTROL = 0x8;
inline constexpr DWORD KVS_HINT_ALT = 0x20;

// One status-line hint: a text and the modifier keys (KVS_HINT_... bits) it applies to.
struct KvModificatorHint {
  KvsStringW text;
  DWORD modifiers = 0;
};
template <>
struct KvsIsRawMovable<KvModificatorHint> : std::true_type {};

// The hints of a monitor, in the order given; copyable, empty by default.
class KVS_KVXCTL_API KvModificatorHintArray {
 public:
  KvModificatorHintArray() = default;
  KvModificatorHintArray(const KvModificatorHintArray& other) = default;
  KvModificatorHintArray& operator=(const KvModificatorHintArray& other) = default;

  std::int32_t GetSize() const { return m_hints.GetSize(); }
  bool IsEmpty() const { return m_hints.GetSize() == 0; }
  const KvModificatorHint& operator[](std::int32_t index) const { return m_hints[index]; }
  void Add(const KvModificatorHint& hint) { m_hints.Add(hint); }
  void RemoveAll() { m_hints.RemoveAll(); }
  // The text of the first hint whose modifier keys are all held (GetKeyState of Shift, Control and
  // Alt; a hint naming no key always applies) into text: S_OK; E_FAIL and an empty text when none
  // applies.
  HRESULT GetHint(KvsStringW& text) const;

 private:
  KvsArray<KvModificatorHint> m_hints;
};

// Every slot answers its neutral value: E_NOTIMPL (out pointers and ids cleared first), false, null or
// an empty text. A monitor derives from it and overrides what it implements.
class KVS_KVXCTL_API KvEntityMonitorPrototype : public IEntityMonitor {
 public:
  KvEntityMonitorPrototype() = default;
  ~KvEntityMonitorPrototype() override = default;

  HRESULT SetOptions(IUniEntMonitorSink* sink, const EM_Options* options) override;
  HRESULT SetExcludedObjects(const KvsArray<kvsWorkID>& ids) override;
  HRESULT PickEntity(const WCHAR* prompt, DWORD filter, EM_Entity& result, DWORD flags, void* reserved) override;
  HRESULT GetEntityAuto(EM_Entity& result, DWORD filter, const WCHAR* prompt, const WCHAR* text, DWORD flags,
                        const WCHAR* defaultText, bool autoPick) override;
  HRESULT GetAngle(const WCHAR* prompt, double& angle) override;
  HRESULT GetAngle(const WCHAR* prompt, double& angle, const KvGePoint3d& basePoint) override;
  HRESULT GetDistance(const WCHAR* prompt, double& distance) override;
  HRESULT GetDistance(const WCHAR* prompt, double& distance, const KvGePoint3d& basePoint) override;
  HRESULT SetStatusText(const WCHAR* text) override;
  HRESULT _slot12() override;
  HRESULT _slot13(void** out) override;
  MObjPtr<IMObject> _slot14(IMObject* object) override;
  HRESULT GetApertureObjects(KvsArray<kvsWorkID>& ids) override;
  bool IsKeyDown(std::int32_t key) override;
  HRESULT Stop() override;
  HRESULT SetCommands(DWORD inputFlags, const WCHAR* keywordSetup) override;
  HRESULT GetKeyword(std::int32_t& id, KvsStringW* text) override;
  HRESULT GetKeywordInput(const WCHAR* prompt) override;
  HRESULT SetHints(const KvModificatorHint* hints, std::int32_t count) override;
  HRESULT SelectEntity(const WCHAR* prompt, kvsWorkID& id, KvGePoint3d* pickPoint, KvsEntityGeometry* geometry,
                       KvGeometryParam* reference) override;
  HRESULT SelectEntity(const WCHAR* prompt, kvsWorkID& id, KvGePoint3d* pickPoint,
                       KvsEntityGeometry* geometry) override;
  HRESULT SelectEntities(const WCHAR* prompt, KvsArray<kvsWorkID>& ids) override;
  HRESULT _slot25() override;
  HRESULT SetCursor(HICON cursor) override;
  HRESULT GetState(EM_Options** options, DWORD** inputFlags, IUniEntMonitorSink** sink) override;
  KvsStringW GetKeywordText(std::int32_t id, bool local) override;
};
