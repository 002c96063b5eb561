// The host's grip session (Host/AcDbGrip.h).
#include <Host/AcDbGrip.h>

#include <Host/AcEd.h>
#include <Host/AcEdInputPointManager.h>
#include <Host/AcGi.h>
#include <Windows/GdiPlus.h>
#include <Windows/Menus.h>
#include <Windows/Testing/Journal.h>

#include <string>

namespace kvs::testing::host {

namespace {

// Plays the host's side of grip editing: it asks an entity for its grips, keeps them in m_entries,
// and passes drags, clicks, menus, input points and drawing on to the entity or the grip's own
// callbacks. An entity has to go through select first, since the other methods look its entry up
// and give a failure, an empty value or a count of 0 without one. An entry holds either grip data,
// which the session owns, or plain points. Release tells the entity and deletes the data. What
// happens on the way is written to the journal through Note.
void Note(const char* kind, const std::string& text) { kvs::testing::record("host.grips", kind, text); }

std::string Vector(const AcGeVector3d& v) {
  return kvs::testing::num(v.x) + "," + kvs::testing::num(v.y) + "," + kvs::testing::num(v.z);
}

// GRIPSIZE (5 when it cannot be read).
int GripSize() {
  resbuf value{};
  // The value is read from the result union only after the type check, because rint holds the
  // answer only for a short.
  if (acedGetVar(u"GRIPSIZE", &value) != RTNORM || value.restype != RTSHORT) return 5;
  return value.resval.rint;
}

// The host's grip colour of a draw type.
Adesk::UInt16 GripColor(AcDbGripOperations::DrawType type) {
  switch (type) {
    case AcDbGripOperations::kWarmGrip: return 150;
    case AcDbGripOperations::kHoverGrip: return 11;
    default: return 12;
  }
}

// Deletes the GDI+ bitmaps of the menu's owner-drawn items, its sub-menus' included.
void DeleteItemBitmaps(HMENU menu) {
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    MENUITEMINFOW item{};
    item.cbSize = sizeof item;
    item.fMask = MIIM_FTYPE | MIIM_SUBMENU | MIIM_BITMAP;
    if (!GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &item)) continue;
    if (item.hSubMenu) DeleteItemBitmaps(item.hSubMenu);
    if ((item.fType & MFT_OWNERDRAW) && item.hbmpItem) delete static_cast<Gdiplus::Bitmap*>(item.hbmpItem);
  }
}

}  // namespace

GripSession::GripSession() = default;

GripSession::GripSession(View view) : m_view(view) {}

// Release takes the entry out of m_entries, which is what ends the loop. It also calls gripStatus
// on the stored pointer, so entities still selected must outlive the session.
GripSession::~GripSession() {
  closeMenu();
  while (!m_entries.empty()) release(m_entries.back().entity);
}

// Resets all three menu members, so calling it again, or with no menu open, does nothing.
void GripSession::closeMenu() {
  if (m_menu) {
    DeleteItemBitmaps(m_menu);
    DestroyMenu(m_menu);
  }
  m_menu = nullptr;
  m_menuName = nullptr;
  m_menuCallback = nullptr;
}

// The result points into m_entries, so it must not be kept across select or release, which add and
// remove entries.
GripSession::Entry* GripSession::find(const AcDbEntity* entity) {
  for (Entry& entry : m_entries)
    if (entry.entity == entity) return &entry;
  return nullptr;
}

const GripSession::Entry* GripSession::find(const AcDbEntity* entity) const {
  for (const Entry& entry : m_entries)
    if (entry.entity == entity) return &entry;
  return nullptr;
}

// Selecting an entity again first releases its old entry, so there is one entry per entity and
// earlier grip pointers become invalid. The grip data form is asked first; the points form is used
// when that fails or gives no grips.
int GripSession::select(AcDbEntity* entity) {
  if (!entity) return 0;
  release(entity);
  Entry entry;
  entry.entity = entity;
  const Acad::ErrorStatus answer =
      entity->getGripPoints(entry.grips, m_view.unitSize, GripSize(), m_view.direction, m_view.flags);
  if (answer == Acad::eOk && entry.grips.length() > 0) {
    entry.data = true;
  } else {
    // A class that answers 1 may not append anything; anything it did append stays the host's.
    for (int i = 0; i < entry.grips.length(); ++i) delete entry.grips[i];
    // Emptied after the deletes so that release does not delete the same grips a second time.
    entry.grips.setLogicalLength(0);
    AcDbIntArray osnapModes;
    AcDbIntArray geomIds;
    entity->getGripPoints(entry.points, osnapModes, geomIds);
  }
  const int count = entry.data ? entry.grips.length() : entry.points.length();
  // Three grips from the data form give "data 3"; an entity with neither form gives "none 0".
  Note("select", std::string(entry.data ? "data " : count ? "points " : "none ") + std::to_string(count));
  // An entry without any grips is kept too, so its entity still gets its gripStatus call on
  // release.
  m_entries.push_back(std::move(entry));
  return count;
}

bool GripSession::hasGripData(const AcDbEntity* entity) const {
  const Entry* entry = find(entity);
  return entry && entry->data;
}

int GripSession::gripCount(const AcDbEntity* entity) const {
  const Entry* entry = find(entity);
  if (!entry) return 0;
  return entry->data ? entry->grips.length() : entry->points.length();
}

// The grip stays owned by the session and lives until the entity is released or selected again.
// Null for an entry of plain points, which is how the callback methods below turn such entries
// away.
AcDbGripData* GripSession::gripData(const AcDbEntity* entity, int index) const {
  const Entry* entry = find(entity);
  if (!entry || !entry->data || index < 0 || index >= entry->grips.length()) return nullptr;
  return entry->grips[index];
}

AcGePoint3d GripSession::gripPoint(const AcDbEntity* entity, int index) const {
  const Entry* entry = find(entity);
  if (!entry || index < 0) return AcGePoint3d();
  if (entry->data) return index < entry->grips.length() ? entry->grips[index]->gripPoint() : AcGePoint3d();
  return index < entry->points.length() ? entry->points[index] : AcGePoint3d();
}

// Tries the grip data form of the move first and falls back to the index form. The stretch flag
// matters only in the index form.
Acad::ErrorStatus GripSession::drag(AcDbEntity* entity, const std::vector<int>& indices, const AcGeVector3d& offset,
                                    bool stretch) {
  Entry* entry = find(entity);
  if (!entry) return Acad::eInvalidInput;
  Acad::ErrorStatus answer = Acad::eNotImplementedYet;
  if (entry->data) {
    AcDbVoidPtrArray appData;
    for (const int index : indices) {
      AcDbGripData* grip = gripData(entity, index);
      // Indices without a grip are left out here, while the index form below passes them to the
      // entity unchanged.
      if (!grip) continue;
      if (grip->gripOpStatFunc()) grip->gripOpStatFunc()(grip, entity->objectId(), AcDbGripOperations::kGripStart);
      appData.append(grip->appData());
    }
    answer = entity->moveGripPointsAt(appData, offset, m_view.flags);
    Note("move", "data " + std::to_string(appData.length()) + " " + Vector(offset) + " " +
                     std::to_string(m_view.flags) + " " + std::to_string(answer));
  }
  // Reached by entries of plain points, whose answer is still the initial value, and by entities
  // that do not implement the data form. Another error from the data form is final and is not
  // retried.
  if (answer == Acad::eNotImplementedYet) {
    AcDbIntArray intIndices;
    for (const int index : indices) intIndices.append(index);
    answer = stretch ? entity->moveStretchPointsAt(intIndices, offset) : entity->moveGripPointsAt(intIndices, offset);
    Note("move", std::string(stretch ? "stretch " : "index ") + std::to_string(intIndices.length()) + " " +
                     Vector(offset) + " " + std::to_string(answer));
  }
  // Each grip that was sent kGripStart is sent kGripEnd whatever the move answered, and the entity
  // hears kGripsDone after that.
  if (entry->data) {
    for (const int index : indices) {
      AcDbGripData* grip = gripData(entity, index);
      if (grip && grip->gripOpStatFunc()) grip->gripOpStatFunc()(grip, entity->objectId(), AcDbGripOperations::kGripEnd);
    }
  }
  entity->gripStatus(AcDb::kGripsDone);
  return answer;
}

bool GripSession::status(AcDbEntity* entity, int index, AcDbGripOperations::GripStatus status) {
  AcDbGripData* grip = gripData(entity, index);
  if (!grip || !grip->gripOpStatFunc()) return false;
  Note("status", std::to_string(status));
  grip->gripOpStatFunc()(grip, entity->objectId(), status);
  return true;
}

std::u16string GripSession::toolTip(AcDbEntity* entity, int index) {
  AcDbGripData* grip = gripData(entity, index);
  if (!grip || !grip->toolTipFunc()) return {};
  const ACHAR* text = grip->toolTipFunc()(grip);
  return text ? std::u16string(text) : std::u16string();
}

// A grip without a hot grip function is journaled as eFailure.
AcDbGripOperations::ReturnValue GripSession::click(AcDbEntity* entity, int index, int contextFlags) {
  AcDbGripData* grip = gripData(entity, index);
  AcDbGripOperations::ReturnValue answer = AcDbGripOperations::eFailure;
  if (grip && grip->hotGripFunc()) answer = grip->hotGripFunc()(grip, entity->objectId(), contextFlags);
  Note("hot", std::to_string(contextFlags) + " " + std::to_string(answer));
  // The new selection deletes the old grips, so grip must not be used past this point.
  if (answer == AcDbGripOperations::eGetNewGripPoints) select(entity);
  return answer;
}

// The first grip's callback answers for all hot grips. It fills the menu members, which stay set
// until an item is chosen, another right click comes or the session ends; the old menu is closed
// first because its handle would otherwise be overwritten and lost.
AcDbGripOperations::ReturnValue GripSession::rightClick(const std::vector<Hot>& hotGrips,
                                                        const std::vector<AcDbEntity*>& entities) {
  closeMenu();
  AcDbGripDataArray grips;
  for (const Hot& hot : hotGrips)
    if (AcDbGripData* grip = gripData(hot.entity, hot.index)) grips.append(grip);
  AcDbObjectIdArray ids;
  for (AcDbEntity* entity : entities) ids.append(entity->objectId());
  AcDbGripOperations::ReturnValue answer = AcDbGripOperations::eFailure;
  if (grips.length() > 0 && grips[0]->rtClk())
    answer = grips[0]->rtClk()(grips, ids, m_menuName, m_menu, m_menuCallback);
  Note("rtclick", std::to_string(grips.length()) + " " + std::to_string(ids.length()) + " " + std::to_string(answer));
  return answer;
}

bool GripSession::chooseMenuItem(unsigned itemId) {
  if (!m_menuCallback) return false;
  Note("menu", std::to_string(itemId));
  // The callback runs before closeMenu, while the menu and its item data still exist.
  m_menuCallback(itemId);
  closeMenu();
  return true;
}

// Unpacks the input point into the callback's long argument list, with a null id and an empty
// override list where the session has nothing to give. Without a callback, changedPoint and
// newPoint stay as the caller set them.
AcDbGripOperations::ReturnValue GripSession::inputPoint(AcDbEntity* entity, int index, const AcEdInputPoint& input,
                                                        const AcGiViewport& viewport, bool& changedPoint,
                                                        AcGePoint3d& newPoint) {
  AcDbGripData* grip = gripData(entity, index);
  if (!grip || !grip->inputPointFunc()) return AcDbGripOperations::eFailure;
  const AcArray<AcDbCustomOsnapMode*> noOverrides;
  const AcDbGripOperations::ReturnValue answer = grip->inputPointFunc()(
      grip, entity->objectId(), changedPoint, newPoint, viewport, AcDbObjectId::kNull, input.pointComputed(),
      input.history(), input.lastPoint(), input.rawPoint(), input.grippedPoint(), input.cartesianSnappedPoint(),
      input.osnappedPoint(), input.osnapMask(), input.customOsnapModes(), 0, noOverrides, input.pickedEntities(),
      input.nestedPickedEntities(), input.gsSelectionMark(), input.keyPointEntities(), input.nestedKeyPointEntities(),
      input.keyPointGsSelectionMark(), input.alignmentPaths(), input.computedPoint());
  Note("input", std::to_string(answer));
  return answer;
}

bool GripSession::draw(AcDbEntity* entity, int index, AcDbGripOperations::DrawType type, AcGiViewportDraw& draw,
                       AcGePoint3d* imageGripPoint) {
  AcDbGripData* grip = gripData(entity, index);
  if (!grip || !grip->viewportDraw()) return false;
  const int size = GripSize();
  Note("draw", std::to_string(type) + " " + std::to_string(size));
  // Set before the callback, so a grip that picks no colour of its own is drawn in the host's.
  draw.subEntityTraits().setColor(GripColor(type));
  grip->viewportDraw()(grip, &draw, entity->objectId(), type, imageGripPoint, size);
  return true;
}

void GripSession::release(AcDbEntity* entity) {
  for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
    if (it->entity != entity) continue;
    // The entry leaves the list before the entity is called, so a call back into the session no
    // longer finds it. The grips are deleted only after gripStatus returns.
    Entry entry = std::move(*it);
    m_entries.erase(it);
    const int count = entry.data ? entry.grips.length() : entry.points.length();
    entry.entity->gripStatus(AcDb::kGripsToBeDeleted);
    for (int i = 0; i < entry.grips.length(); ++i) delete entry.grips[i];
    Note("release", std::to_string(count));
    return;
  }
}

}  // namespace kvs::testing::host
