// The host's grip session: what the host does with the grips of the entities the user selects. Tests
// drive every grip path of an entity through it.
//
// Implementation notes:
// - select asks the entity's grip-data form first (with the session's view unit size and direction,
//   GRIPSIZE and flags) and its plain form when that answers eNotImplementedYet (1). The grip data are
//   kept until release, which tells the entity kGripsToBeDeleted and then deletes them (each with its
//   alternate base point).
// - drag moves grips: by grip data (their application data, the offset and the session's flags), and
//   by index (moveGripPointsAt, or moveStretchPointsAt for a stretch) when that answers 1 or the entity
//   has plain grips. The grip data's operation status callback hears kGripStart before and kGripEnd
//   after, and the entity kGripsDone.
// - The callbacks are called with the arguments a test scripts (status, click context flags, the
//   right-click's hot grips and entities, the chosen menu item, an input point) and the viewport draw
//   callback with the draw type, GRIPSIZE and the traits' colour set to the host's grip colour for the
//   draw type (warm 150, hover 11, hot and drag image 12).
// - Journaled to "host.grips": "select <data|points|none> <count>", "move data <n> <x,y,z> <flags>
//   <answer>", "move index <n> <x,y,z> <answer>", "move stretch <n> <x,y,z> <answer>", "status <s>",
//   "hot <flags> <answer>", "rtclick <grips> <entities> <answer>", "menu <id>", "input <answer>",
//   "draw <type> <size>", "release <count>".
// - The menu a right-click handler hands back belongs to the host: it is closed (the GDI+ bitmaps of its
//   owner-drawn items deleted, sub-menus included, then the menu destroyed) after the chosen item's
//   callback, at the next right-click and when the session ends.
#pragma once

#include <Host/AcBase.h>
#include <Host/AcDb.h>
#include <Host/AcDbGripData.h>
#include <Host/AcGe.h>

#include <string>
#include <vector>

class AcEdInputPoint;
class AcGiViewportDraw;

namespace kvs::testing::host {

class KVS_HOST_API GripSession {
 public:
  struct View {
    double unitSize = 1.0;
    AcGeVector3d direction = AcGeVector3d::kZAxis;
    int flags = 0;
  };
  GripSession();
  explicit GripSession(View view);
  // Releases every entity still selected.
  ~GripSession();
  GripSession(const GripSession&) = delete;
  GripSession& operator=(const GripSession&) = delete;

  // Asks the entity (kept open by the caller until it is released) for its grips; the number of grips.
  int select(AcDbEntity* entity);
  // Whether the entity's grips are grip data (false: plain points or none).
  bool hasGripData(const AcDbEntity* entity) const;
  int gripCount(const AcDbEntity* entity) const;
  // The grip data of a grip (null for plain points or a wrong index) and the grip's point.
  AcDbGripData* gripData(const AcDbEntity* entity, int index) const;
  AcGePoint3d gripPoint(const AcDbEntity* entity, int index) const;

  // Drags the grips with the indices by the offset (see above); the answer of the move that acted.
  Acad::ErrorStatus drag(AcDbEntity* entity, const std::vector<int>& indices, const AcGeVector3d& offset,
                         bool stretch = false);
  // The operation status callback of a grip with the status (0-9); false without a callback.
  bool status(AcDbEntity* entity, int index, AcDbGripOperations::GripStatus status);
  // The tooltip of a grip; empty without a callback.
  std::u16string toolTip(AcDbEntity* entity, int index);
  // A click on a grip: the hot grip callback's answer (eFailure without one). On eGetNewGripPoints the
  // entity is released and selected again.
  AcDbGripOperations::ReturnValue click(AcDbEntity* entity, int index, int contextFlags = 0);
  // A right-click with hot grips (entity, index) on the entities: the first hot grip's handler with all
  // of them; its answer (eFailure without a handler). The menu name, menu and item callback it handed
  // back are kept.
  struct Hot {
    AcDbEntity* entity;
    int index;
  };
  AcDbGripOperations::ReturnValue rightClick(const std::vector<Hot>& hotGrips, const std::vector<AcDbEntity*>& entities);
  const ACHAR* menuName() const { return m_menuName; }
  HMENU menu() const { return m_menu; }
  // The user picks a menu item: the item callback of the last right-click with the id, then the menu
  // closes; false without one.
  bool chooseMenuItem(unsigned itemId);
  // An input point while a grip is dragged: its input point callback with the point's fields (viewport
  // context from the draw given, null viewport id); eFailure without a callback. changedPoint and
  // newPoint as the callback left them.
  AcDbGripOperations::ReturnValue inputPoint(AcDbEntity* entity, int index, const AcEdInputPoint& input,
                                             const AcGiViewport& viewport, bool& changedPoint,
                                             AcGePoint3d& newPoint);
  // Draws a grip through its viewport draw callback; false without one.
  bool draw(AcDbEntity* entity, int index, AcDbGripOperations::DrawType type, AcGiViewportDraw& draw,
            AcGePoint3d* imageGripPoint = nullptr);
  // Tells the entity kGripsToBeDeleted and deletes its grip data; nothing for an entity not selected.
  void release(AcDbEntity* entity);

 private:
  struct Entry {
    AcDbEntity* entity = nullptr;
    bool data = false;
    AcDbGripDataPtrArray grips;
    AcGePoint3dArray points;
  };
  void closeMenu();
  Entry* find(const AcDbEntity* entity);
  const Entry* find(const AcDbEntity* entity) const;

  View m_view;
  std::vector<Entry> m_entries;
  ACHAR* m_menuName = nullptr;
  HMENU m_menu = nullptr;
  ContextMenuItemIndexPtr m_menuCallback = nullptr;
};

}  // namespace kvs::testing::host
