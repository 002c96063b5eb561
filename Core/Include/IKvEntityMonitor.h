// The interactive input service of the platform (the entity monitor) and the records it exchanges:
// the sink that hears about hover results and keywords, the result record EM_Entity and the option
// record EM_Options.
//
// Implementation notes: the slot order of every interface below is the order the platform's libraries
// are compiled against. EM_Options's layout is shared with the platform (GetState hands out its
// address), so its offsets are held by static_asserts.
#pragma once

#include <KT/KtObject.h>
#include <KVSTypes.h>
#include <KvGeL/KvGe.h>
#include <KvGeL/KvGePlane.h>
#include <KvTyp/KvGeometryParam.h>
#include <KvTyp/KvTypGeometry.h>
#include <KvsArray.h>
#include <KvsPtr.h>
#include <Windows/Types.h>

#include <cstddef>
#include <cstdint>

struct KvModificatorHint;  // one status-line hint of the monitor (KvxCtl)

// ---- EM_Entity -----------------------------------------------------------------------------------
// What an input produced: a hover result, a typed point or a picked entity.
struct EM_Entity {
  // Empty geometry (kind 0), null ids, zero points and vectors, value 0, the XY plane, empty reference.
  EM_Entity() = default;
  EM_Entity(const EM_Entity& other) = default;
  // Copies every field; assigning a record to itself changes nothing.
  EM_Entity& operator=(const EM_Entity& other) {
    if (this == &other) return *this;
    kind = other.kind;
    geometry = other.geometry;
    id = other.id;
    topId = other.topId;
    point = other.point;
    rawPoint = other.rawPoint;
    direction = other.direction;
    normal = other.normal;
    value = other.value;
    plane = other.plane;
    reference = other.reference;
    draftingAid = other.draftingAid;
    return *this;
  }
  // Purges the reference; plane and geometry go with their own destructors.
  ~EM_Entity() { reference.purge(); }

  std::int32_t kind = KvsEntityGeometry::kNull;  // the geometry's kind (KvsEntityGeometry kinds)
  KvsEntityGeometry geometry;                     // the hit geometry with its colour, linetype and weight
  kvsWorkID id;                                   // the entity hit (for a nested one, its parent on the path)
  kvsWorkID topId;                                // the top-level entity of the path, or the area at the point
  KvGePoint3d point;                              // the input point: snapped, filtered or computed
  KvGePoint3d rawPoint;                           // the cursor point
  KvGeVector3d direction;                         // the hit geometry's direction at the point
  KvGeVector3d normal;                            // the face normal of a face hit, else zero
  double value = 0.0;                             // the distance or angle of a distance or angle input
  KvGePlane plane;                                // the input plane
  KvGeometryParam reference;                      // the geometric reference of the hit
  bool draftingAid = false;                       // the point came from a grip, snap, ortho or tracking
};

// ---- EM_Options ----------------------------------------------------------------------------------
// Mode bits of EM_Options::mode.
enum EM_OptionMode : std::uint32_t {
  EM_MODE_EXACT_OSNAP = 0x1,         // every acquisition runs with exactly the options' snap values
  EM_MODE_FALLBACK_OSNAP = 0x2,      // the options' snap values when the user's give no snap
  EM_MODE_DIRECTION = 0x4,           // direction keywords on, direction toolbar shown
  EM_MODE_ADD_OSNAP = 0x8,           // the options' OSMODE is added to the user's
  EM_MODE_3D = 0x10,                 // Z values stay and points are projected onto the view plane
  EM_MODE_CANDIDATES = 0x20,         // several hover candidates are offered in turn
  EM_MODE_KEEP_USER_OSNAP = 0x40,    // the user's object-snap settings are left alone
  EM_MODE_PLATFORM_PICK = 0x100,     // PickEntity uses the platform's pick when snaps are off
};

// How the monitor steers object snaps, highlight and hover. Packed at natural alignment, 24 bytes.
struct EM_Options {
  // The defaults (`reserved` zeroed).
  EM_Options() = default;

  bool excludeDimensions = false;  // host dimensions are no snap candidates and no hover candidates
  bool highlight = true;           // the hovered geometry is drawn
  std::uint16_t reserved = 0;      // the platform's; never read by the gate
  std::uint32_t mode = 0;          // EM_OptionMode bits
  std::uint16_t osmode = 0;        // OSMODE for the snap mode bits
  std::uint16_t autosnap = 0;      // AUTOSNAP for the snap mode bits
  std::int32_t platform7 = 1;      // read by the platform only
  std::uint8_t platform8 = 1;      // read by the platform only
  bool keepGeometry = true;        // the hovered geometry stays in the record off the geometry
  std::uint8_t platform10 = 0;     // read by the platform only
  bool area = false;               // without a top-level object, the platform area at the point
  std::int32_t platform12 = 3;     // read by the platform only
};
static_assert(offsetof(EM_Options, excludeDimensions) == 0);
static_assert(offsetof(EM_Options, highlight) == 1);
static_assert(offsetof(EM_Options, reserved) == 2);
static_assert(offsetof(EM_Options, mode) == 4);
static_assert(offsetof(EM_Options, osmode) == 8);
static_assert(offsetof(EM_Options, autosnap) == 10);
static_assert(offsetof(EM_Options, platform7) == 12);
static_assert(offsetof(EM_Options, platform8) == 16);
static_assert(offsetof(EM_Options, keepGeometry) == 17);
static_assert(offsetof(EM_Options, platform10) == 18);
static_assert(offsetof(EM_Options, area) == 19);
static_assert(offsetof(EM_Options, platform12) == 20);
static_assert(sizeof(EM_Options) == 24);

// ---- IUniEntMonitorSink --------------------------------------------------------------------------
// What the code running an input hears from the monitor. A plain table of operations: no reference
// count and no query; implementers are never deleted through it.
class IUniEntMonitorSink {
 public:
  // 0: a hover result, a typed point or a picked entity. During the standard hover *flag starts true
  // and clearing it suppresses the highlight; during the advanced hover clearing it rejects the
  // candidate; elsewhere it starts false and is not read.
  virtual void OnEntity(EM_Entity* /*entity*/, bool* /*flag*/) {}
  virtual void _slot1() {}
  // 2: a keyword was chosen (id -1 with the typed text for other input); true keeps the prompt running.
  virtual bool OnKeyword(std::int32_t /*id*/, const WCHAR* /*text*/) { return false; }
  // 3: the object shown as the monitor's second transient item and fed with typed digits; null: none.
  virtual IKvObject* GetHoverObject() { return nullptr; }
  // 4: the hovered object took a key and produced objects; S_OK ends the input as Enter would.
  virtual HRESULT OnObjectKey(const kvsWorkID* /*ids*/, const EM_Entity* /*entities*/, std::int32_t /*count*/) {
    return E_NOTIMPL;
  }
  // 5: Tab was pressed while an object is hovered.
  virtual void OnTab() {}
  virtual bool _slot6() { return true; }
  virtual bool _slot7() { return true; }

 protected:
  IUniEntMonitorSink() = default;
  IUniEntMonitorSink(const IUniEntMonitorSink&) = default;
  IUniEntMonitorSink& operator=(const IUniEntMonitorSink&) = default;
  ~IUniEntMonitorSink() = default;
};

// ---- IEntityMonitor ------------------------------------------------------------------------------
// The platform's interactive input service: every prompt for a point, a distance, an angle, a keyword,
// one entity or a set of entities. Slots 0-2 are IMObject's (destructor, AddRef, Release). Angles are
// in radians. KvEntityMonitorPrototype (KvxCtl) gives every slot a default body.
struct IEntityMonitor : IMObject {
  // 3: stores the sink (not owned) and a copy of the options (null: the defaults).
  virtual HRESULT SetOptions(IUniEntMonitorSink* sink, const EM_Options* options) = 0;
  // 4: the objects that object snaps and hover ignore.
  virtual HRESULT SetExcludedObjects(const KvsArray<kvsWorkID>& ids) = 0;
  // 5: one point or entity input into result; flags and reserved are passed on.
  virtual HRESULT PickEntity(const WCHAR* prompt, DWORD filter, EM_Entity& result, DWORD flags, void* reserved) = 0;
  // 6: an input with a keyword text and a default.
  virtual HRESULT GetEntityAuto(EM_Entity& result, DWORD filter, const WCHAR* prompt, const WCHAR* text,
                                DWORD flags, const WCHAR* defaultText, bool autoPick) = 0;
  // 7, 8: an angle (value in and out); 9, 10: a distance.
  virtual HRESULT GetAngle(const WCHAR* prompt, double& angle) = 0;
  virtual HRESULT GetAngle(const WCHAR* prompt, double& angle, const KvGePoint3d& basePoint) = 0;
  virtual HRESULT GetDistance(const WCHAR* prompt, double& distance) = 0;
  virtual HRESULT GetDistance(const WCHAR* prompt, double& distance, const KvGePoint3d& basePoint) = 0;
  // 11: the text in the host's status line.
  virtual HRESULT SetStatusText(const WCHAR* text) = 0;
  virtual HRESULT _slot12() = 0;
  virtual HRESULT _slot13(void** out) = 0;
  // 14: the pointer, held with one more reference.
  virtual MObjPtr<IMObject> _slot14(IMObject* object) = 0;
  // 15: the platform ids of the entities under the aperture at the last hover.
  virtual HRESULT GetApertureObjects(KvsArray<kvsWorkID>& ids) = 0;
  // 16: whether the virtual key is held down.
  virtual bool IsKeyDown(std::int32_t key) = 0;
  // 17: ends the running input (E_FAIL when none runs).
  virtual HRESULT Stop() = 0;
  // 18-20: the keyword setup of the next input; the keyword that ended the last; a keyword-only prompt.
  virtual HRESULT SetCommands(DWORD inputFlags, const WCHAR* keywordSetup) = 0;
  virtual HRESULT GetKeyword(std::int32_t& id, KvsStringW* text) = 0;
  virtual HRESULT GetKeywordInput(const WCHAR* prompt) = 0;
  // 21: the status-line hints shown during hover (null or 0: none).
  virtual HRESULT SetHints(const KvModificatorHint* hints, std::int32_t count) = 0;
  // 22, 23: one pick into id (null on failure), with the pick point, the geometry and (slot 22 only) the
  // reference when asked for.
  virtual HRESULT SelectEntity(const WCHAR* prompt, kvsWorkID& id, KvGePoint3d* pickPoint,
                               KvsEntityGeometry* geometry, KvGeometryParam* reference) = 0;
  virtual HRESULT SelectEntity(const WCHAR* prompt, kvsWorkID& id, KvGePoint3d* pickPoint,
                               KvsEntityGeometry* geometry) = 0;
  // 24: a selection appended to ids.
  virtual HRESULT SelectEntities(const WCHAR* prompt, KvsArray<kvsWorkID>& ids) = 0;
  virtual HRESULT _slot25() = 0;
  // 26: the cursor shown during the input.
  virtual HRESULT SetCursor(HICON cursor) = 0;
  // 27: the addresses of the options and of the input flags, and the sink; each output optional.
  virtual HRESULT GetState(EM_Options** options, DWORD** inputFlags, IUniEntMonitorSink** sink) = 0;
  // 28: the local or global text of the keyword with that id; empty when none has it.
  virtual KvsStringW GetKeywordText(std::int32_t id, bool local) = 0;
};
