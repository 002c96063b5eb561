// The entity classes' shared DXF pieces (see EntityGroups.h).
#include "dxf/EntityGroups.h"

#include "entities/EntitySupport.h"

#include <Host/AcDbSymbolTables.h>

#include <cmath>
#include <numbers>

namespace kvs::standin::host::dxf {

namespace {

// The group the item holds, by its code's value type; false for a type entity groups never use.
bool ToGroup(const resbuf& item, Group& group) {
  // The reset gives every field its default, so a caller that reads a field the code's type does
  // not fill gets 0, an empty text or a default id, not the previous item's value.
  group = Group();
  group.code = item.restype;
  switch (kvsDxfValueType(item.restype)) {
    case KvsDxfValueType::kText:
    case KvsDxfValueType::kHandle:
      // A null string stays an empty text; assigning a null pointer to a u16string would be
      // undefined.
      if (item.resval.rstring) group.text = item.resval.rstring;
      return true;
    case KvsDxfValueType::kPoint:
      group.point.set(item.resval.rpoint[0], item.resval.rpoint[1], item.resval.rpoint[2]);
      return true;
    case KvsDxfValueType::kReal:
      group.real = item.resval.rreal;
      return true;
    case KvsDxfValueType::kInt16:
    case KvsDxfValueType::kBool:
      group.integer = item.resval.rint;
      return true;
    case KvsDxfValueType::kInt32:
      group.integer = item.resval.rlong;
      return true;
    case KvsDxfValueType::kInt64:
      group.integer = item.resval.mnInt64;
      return true;
    case KvsDxfValueType::kSoftPointerId:
    case KvsDxfValueType::kHardPointerId:
    case KvsDxfValueType::kSoftOwnershipId:
    case KvsDxfValueType::kHardOwnershipId:
      group.id.setFromOldId(item.resval.rlname[0]);
      return true;
    case KvsDxfValueType::kBinary:
    case KvsDxfValueType::kNone:
      return false;
  }
  return false;
}

}  // namespace

// groups is cleared before the first check, so an early error leaves it empty. An error in
// mid-subclass leaves the groups read up to then, so the status has to be checked before they are
// used.
Acad::ErrorStatus ReadSubclass(AcDbDxfFiler& filer, const ACHAR* marker, std::vector<Group>& groups) {
  groups.clear();
  if (filer.filerStatus() != Acad::eOk) return filer.filerStatus();
  if (!filer.atSubclassData(marker)) return Acad::eMissingSubclass;
  for (;;) {
    resbuf item{};
    const Acad::ErrorStatus status = filer.readItem(&item);
    // The last subclass of an object has no marker after it, so the end of the data is its normal
    // end.
    if (status == Acad::eEndOfFile) return Acad::eOk;
    if (status != Acad::eOk) return status;
    // This marker opens the next class's part. It goes back to the filer so that the next
    // ReadSubclass finds it with atSubclassData.
    if (item.restype == AcDb::kDxfSubclass) return filer.pushBackItem();
    Group group;
    // Binary groups belong to no entity class's own groups: skipped as unknown groups are.
    if (ToGroup(item, group)) groups.push_back(std::move(group));
  }
}

// At the end peek() gives -1, which no real group code equals, so the index is never out of range.
// The pointer leads into the caller's vector and holds only while that vector is unchanged.
const Group* GroupCursor::take(int code) {
  if (peek() != code) return nullptr;
  return &m_groups[m_pos++];
}

// A missing group leaves value as it was, so what the caller put there serves as the default. The
// other typed takes keep the same rule.
bool GroupCursor::takeReal(int code, double& value) {
  const Group* group = take(code);
  if (group) value = group->real;
  return group != nullptr;
}

bool GroupCursor::takeInt(int code, Adesk::Int64& value) {
  const Group* group = take(code);
  if (group) value = group->integer;
  return group != nullptr;
}

bool GroupCursor::takePoint(int code, AcGePoint3d& value) {
  const Group* group = take(code);
  if (group) value = group->point;
  return group != nullptr;
}

bool GroupCursor::takePoint2d(int code, AcGePoint2d& value) {
  const Group* group = take(code);
  if (group) value.set(group->point.x, group->point.y);
  return group != nullptr;
}

// Dividing, not multiplying, keeps a huge count from overflowing: with 7 groups left and 2 per
// item, at most 3 pass. A count that is refused has already been consumed, unlike a group with
// another code.
bool GroupCursor::takeCount(int code, std::size_t& count, std::size_t itemsEach) {
  Adesk::Int64 value = 0;
  if (!takeInt(code, value)) return false;
  if (value < 0 || static_cast<std::size_t>(value) > left() / (itemsEach ? itemsEach : 1)) return false;
  count = static_cast<std::size_t>(value);
  return true;
}

void GroupCursor::skipTo(int code) {
  while (!atEnd() && peek() != code) ++m_pos;
}

double Degrees(double radians) { return radians * (180.0 / std::numbers::pi); }
double Radians(double degrees) { return degrees * (std::numbers::pi / 180.0); }

// The dot products with the plane's axes give x and y, and z is the height along the normal, which
// is normalised first so that its length does not scale z.
AcGePoint3d WorldToOcs(const AcGePoint3d& point, const AcGeVector3d& normal) {
  AcGeVector3d xAxis, yAxis;
  PlaneAxes(normal, xAxis, yAxis);
  const AcGeVector3d v = point - AcGePoint3d::kOrigin;
  return AcGePoint3d(v.dotProduct(xAxis), v.dotProduct(yAxis), v.dotProduct(normal.normal()));
}

AcGePoint3d OcsToWorld(const AcGePoint3d& point, const AcGeVector3d& normal) {
  return PlaneToWorld(point.x, point.y, point.z, normal);
}

std::u16string RecordName(const AcDbObjectId& id) {
  const auto* record = AcDbSymbolTableRecord::cast(Resident(id));
  const ACHAR* name = nullptr;
  if (!record || record->getName(name) != Acad::eOk || !name) return {};
  return name;
}

// The table argument is the database's member function that answers the wanted table's id, so one
// lookup serves each kind of record.
AcDbObjectId RecordByName(const AcDbDxfFiler& filer, const AcDbObject& object,
                          AcDbObjectId (AcDbDatabase::*table)(), const std::u16string& name) {
  AcDbDatabase* database = filer.database() ? filer.database() : object.database();
  if (name.empty() || !database) return AcDbObjectId::kNull;
  const auto* symbols = AcDbSymbolTable::cast(Resident((database->*table)()));
  AcDbObjectId id;
  if (!symbols || symbols->getAt(name.c_str(), id) != Acad::eOk) return AcDbObjectId::kNull;
  return id;
}

}  // namespace kvs::standin::host::dxf
