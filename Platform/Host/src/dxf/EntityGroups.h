// Pieces the entity classes' DXF groups share: the write and read of one class after its parent, the
// groups of one subclass read into a list, the object coordinate system (the arbitrary-axis frame of a
// normal) that planar entities write their points in, angles in degrees, and the symbol-table names
// that stand for style, block and dimension style ids.
#pragma once

#include "db/ObjectFiling.h"
#include "dxf/DxfFiling.h"

#include <Host/AcDb.h>
#include <Host/AcDbFiler.h>

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace kvs::standin::host::dxf {

// One group as a class's reader sees it: the code and the field its value type uses.
struct Group {
  int code = 0;
  double real = 0.0;           // reals
  AcGePoint3d point;           // points (2D points with z 0)
  Adesk::Int64 integer = 0;    // 16-, 32- and 64-bit integers, booleans (0 or 1)
  std::u16string text;         // text and handles
  AcDbObjectId id;             // ids
};

// A class's write and read after its parent's part (DxfFiling.h): a read that fails puts the whole
// object back as it was.
template <class Parent, class Own>
Acad::ErrorStatus WriteAfterParent(AcDbDxfFiler* filer, Parent&& parent, Own&& own) {
  return WriteDxfAfterParent(*filer, std::forward<Parent>(parent), std::forward<Own>(own));
}
template <class Parent, class Own>
Acad::ErrorStatus ReadAfterParent(AcDbObject& object, AcDbDxfFiler* filer, Parent&& parent, Own&& own) {
  return ReadDxfAfterParent(object, *filer, std::forward<Parent>(parent), std::forward<Own>(own));
}

// Reads one subclass: its marker (100) must come next, else eMissingSubclass and nothing is read. Then
// every group up to the next marker, the xdata or the end of the object's groups goes into groups; what
// stops the walk stays for the next reader. A filer error answers that error.
Acad::ErrorStatus ReadSubclass(AcDbDxfFiler& filer, const ACHAR* marker, std::vector<Group>& groups);

// Marks the groups unreadable: the filer stops and the caller answers eRecordNotReadable.
inline Acad::ErrorStatus Unreadable(AcDbDxfFiler& filer) { return DxfUnreadable(filer); }

// A walk over a subclass's groups in the order written, for classes whose groups repeat (vertices,
// loops, edges). Each take answers false, consuming nothing, when the next group has another code.
class GroupCursor {
 public:
  explicit GroupCursor(const std::vector<Group>& groups) : m_groups(groups) {}
  bool atEnd() const { return m_pos >= m_groups.size(); }
  std::size_t left() const { return m_groups.size() - m_pos; }
  // The next group's code; -1 at the end.
  int peek() const { return atEnd() ? -1 : m_groups[m_pos].code; }
  // The next group when it has the code, consumed; null otherwise.
  const Group* take(int code);
  bool takeReal(int code, double& value);
  bool takeInt(int code, Adesk::Int64& value);
  bool takePoint(int code, AcGePoint3d& value);
  bool takePoint2d(int code, AcGePoint2d& value);
  // A count that the groups left can hold (at least itemsEach groups per entry); false otherwise.
  bool takeCount(int code, std::size_t& count, std::size_t itemsEach = 1);
  // Skips groups up to the next one with the code (or the end).
  void skipTo(int code);

 private:
  const std::vector<Group>& m_groups;
  std::size_t m_pos = 0;
};

// Radians to the degrees DXF angles are written in, and back.
double Degrees(double radians);
double Radians(double degrees);

// The normal's object coordinate system: a world point in it, and back.
AcGePoint3d WorldToOcs(const AcGePoint3d& point, const AcGeVector3d& normal);
AcGePoint3d OcsToWorld(const AcGePoint3d& point, const AcGeVector3d& normal);

// The name of the symbol table record behind the id ("" for a null id or one that is gone).
std::u16string RecordName(const AcDbObjectId& id);
// The record of that name in the table of the database (the filer's, else the entity's); null for an
// empty name, no database or a name the table does not hold.
AcDbObjectId RecordByName(const AcDbDxfFiler& filer, const AcDbObject& object,
                          AcDbObjectId (AcDbDatabase::*table)(), const std::u16string& name);

}  // namespace kvs::standin::host::dxf
