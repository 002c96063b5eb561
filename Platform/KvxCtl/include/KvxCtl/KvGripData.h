// The platform's grips: KvGripData (one grip an entity hands out through the grip-data slots of
// IKvDbEntity), its mode record KvGripMode and its menu item KvGripMenuItem; and KvGripSource, through
// which the entity base asks its entity part for grips.
#pragma once

#include <IKvEntityMonitor.h>
#include <IKvObjects.h>
#include <KvGeL/KvGe.h>
#include <KvTyp/KvTypGeometry.h>
#include <KvsArray.h>
#include <KvsStrings.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>

// Flags of KvGripData::m_flags.
inline constexpr DWORD KVS_GRIP_MENU = 0x01;           // making it hot opens its menu
inline constexpr DWORD KVS_GRIP_TRIGGER = 0x02;        // a click runs its action instead of a drag
inline constexpr DWORD KVS_GRIP_INPUT_POINT = 0x04;    // hears the input point while dragged
inline constexpr DWORD KVS_GRIP_NO_RUBBER_BAND = 0x08;  // no rubber-band line to it
inline constexpr DWORD KVS_GRIP_ALTERNATE_BASE = 0x10;  // has an alternate base point
inline constexpr DWORD KVS_GRIP_TRACKS_DRAG = 0x20;    // keeps its dragged position (m_movedPoint)
inline constexpr DWORD KVS_GRIP_FACES_VIEWER = 0x40;   // its glyph faces the viewer
inline constexpr DWORD KVS_GRIP_EXTRA_GEOMETRY = 0x80;  // draws platform geometry after its glyph
// The colour word of a grip without a colour of its own.
inline constexpr DWORD KVS_GRIP_NO_COLOR = 0xFC000000;

// One mode of a multi-mode grip; the action type 0 is immediate.
struct KvGripMode {
  std::uint32_t m_mode = 0;
  KvsStringW m_displayString;
  KvsStringW m_cliDisplayString;
  KvsStringW m_cliPromptString;
  KvsStringW m_cliKeywordList;
  std::int32_t m_cursorType = 0;
  std::int32_t m_actionType = 0;
  KvsStringW m_commandString;
};

// Their strings and arrays hold no pointers into themselves.
template <>
struct KvsIsRawMovable<KvGripMode> : std::true_type {};
struct KvGripMenuItem;
template <>
struct KvsIsRawMovable<KvGripMenuItem> : std::true_type {};

// One item of a grip's menu: an empty text is a separator; icon -1 is the default icon.
struct KvGripMenuItem {
  KvsStringW m_text;
  KvsStringW m_secondText;
  std::int32_t m_commandId = 0;
  std::int32_t m_icon = -1;
  std::uint8_t m_checked = 0;
  KvsArray<KvGripMenuItem> m_subItems;
};

// A platform grip. The members are public fields the gate reads (and writes m_movedPoint); the virtual
// operations are the grip's behaviour. Made on KT's heap; whoever holds it last deletes it.
class KVS_KVXCTL_API KvGripData {
 public:
  KvGePoint3d m_gripPoint;
  KvGePoint3d m_altBasePoint;
  KvsStringW m_toolTip;
  DWORD m_flags = 0;
  std::int32_t m_glyph = 0;
  DWORD m_color = KVS_GRIP_NO_COLOR;
  KvGeVector3d m_xDirection;
  KvGeVector3d m_normal;
  KvGePoint3d m_movedPoint;

  KvGripData() = default;
  KvGripData(const KvGripData&) = delete;
  KvGripData& operator=(const KvGripData&) = delete;

  // The grip's current position (the grip point here).
  virtual KvGePoint3d getPosition() { return m_gripPoint; }
  // The grip's menu; none here (S_FALSE).
  virtual HRESULT GetMenu(KvsArray<KvGripMenuItem>& /*items*/) { return S_FALSE; }
  // Runs the command of a menu item (0: the trigger's action); nothing here.
  virtual void runCommand(std::int32_t /*commandId*/) {}
  // The input point while the grip is dragged; nothing here.
  virtual void onInputPoint(const EM_Entity& /*input*/) {}
  // The host's grip status (0-9); nothing here.
  virtual void onGripStatus(std::int32_t /*status*/) {}
  // The grip's modes; none here (false).
  virtual bool getModes(KvsArray<KvGripMode>& /*modes*/) { return false; }
  // The record of a mode; a default record here.
  virtual KvGripMode getModeRecord(std::uint32_t /*mode*/) { return KvGripMode(); }
  virtual std::uint32_t currentMode() { return 0; }
  virtual bool setMode(std::uint32_t /*mode*/) { return false; }
  // Geometry drawn after the glyph (flag 0x80); none here.
  virtual kvsGeomEntArray* getExtraGeometry() { return nullptr; }
  virtual ~KvGripData() = default;

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }
};

// What an entity part answers for the grip-data slots of its entity base (IKvDbEntity 35 and 36): the
// base asks its part through this interface when the part has it, else answers E_NOTIMPL.
class KvGripSource {
 public:
  virtual HRESULT getGripData(KvsArray<KvGripData*>& grips, double viewUnitSize, std::int32_t gripSize,
                              const KvGeVector3d& viewDirection, std::int32_t flags) = 0;
  virtual HRESULT moveGripData(const KvsArray<KvGripData*>& grips, const KvGeVector3d& offset,
                               std::int32_t flags) = 0;

 protected:
  ~KvGripSource() = default;
};
