// DXF groups of the dimensions: "DIMENSION" (ARC_DIMENSION for the arc length class) with the common
// part, then each class's subclass markers and defining points. The block's name (2) is the dimension's
// own block; a dimension without a live block leaves it empty, and the file writer gives it an empty
// block of its own. The style is written by its record's name (3), left out without a style; a name
// the drawing does not hold reads back as no style. The dimension's own values of the dimension
// variables have no groups here and are not written; a read drops them, as it starts from a new
// dimension's values.
#include <Host/AcDbDimensions.h>

#include "dxf/DxfForm.h"
#include "dxf/EntityGroups.h"
#include "entities/EntitySupport.h"

#include <Host/AcDbSymbolTables.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace dxf = kvs::standin::host::dxf;
using kvs::standin::host::Finite;
using kvs::standin::host::PlaneAxes;
using kvs::standin::host::Resident;
using kvs::standin::host::UsableDirection;

KVS_HOST_DXF_FORM(AcDbRotatedDimension)
KVS_HOST_DXF_FORM(AcDbAlignedDimension)
KVS_HOST_DXF_FORM(AcDbRadialDimension)
KVS_HOST_DXF_FORM(AcDbDiametricDimension)
KVS_HOST_DXF_FORM(AcDb2LineAngularDimension)
KVS_HOST_DXF_FORM(AcDb3PointAngularDimension)
KVS_HOST_DXF_FORM(AcDbOrdinateDimension)
KVS_HOST_DXF_FORM(AcDbArcDimension)

namespace {

// The format's dimension type: the kind in the low bits, 32 for a block that is this dimension's alone,
// 64 for an ordinate dimension on the X axis, 128 for text at a position of the user's.
constexpr Adesk::Int16 kOwnBlock = 32;
constexpr Adesk::Int16 kOrdinateX = 64;
constexpr Adesk::Int16 kUserTextPosition = 128;

// How a class's defining points and values map to groups: the point the common part's group 10 holds,
// then the class's subclass markers (the first holds the groups) with point and value groups by slot.
struct ClassGroups {
  AcRxClass* (*desc)();
  Adesk::Int16 kind;
  int pointAt10;
  const ACHAR* markers[2];
  struct Slot {
    int code, slot;
  };
  std::vector<Slot> points, values;
};

const std::vector<ClassGroups>& Classes() {
  static const std::vector<ClassGroups> classes = {
      {&AcDbArcDimension::desc, 8, 2, {u"AcDbArcDimension", nullptr}, {{13, 0}, {14, 1}, {15, 3}}, {}},
      {&AcDbRotatedDimension::desc, 0, 2, {u"AcDbAlignedDimension", u"AcDbRotatedDimension"}, {{13, 0}, {14, 1}},
       {{50, 0}, {52, 1}}},
      {&AcDbAlignedDimension::desc, 1, 2, {u"AcDbAlignedDimension", nullptr}, {{13, 0}, {14, 1}}, {{52, 1}}},
      {&AcDb2LineAngularDimension::desc, 2, 3, {u"AcDb2LineAngularDimension", nullptr},
       {{13, 0}, {14, 1}, {15, 2}, {16, 4}}, {}},
      {&AcDbDiametricDimension::desc, 3, 1, {u"AcDbDiametricDimension", nullptr}, {{15, 0}}, {{40, 0}}},
      {&AcDbRadialDimension::desc, 4, 0, {u"AcDbRadialDimension", nullptr}, {{15, 1}}, {{40, 0}}},
      {&AcDb3PointAngularDimension::desc, 5, 3, {u"AcDb3PointAngularDimension", nullptr},
       {{13, 1}, {14, 2}, {15, 0}}, {}},
      {&AcDbOrdinateDimension::desc, 6, 0, {u"AcDbOrdinateDimension", nullptr}, {{13, 1}, {14, 2}}, {}},
  };
  return classes;
}

const ClassGroups* GroupsOf(const AcDbDimension& dimension) {
  for (const ClassGroups& c : Classes())
    if (dimension.isKindOf(c.desc())) return &c;
  return nullptr;
}

std::u16string BlockName(const AcDbObjectId& block) {
  const AcDbObject* record = Resident(block);
  return record && !record->isErased() ? dxf::RecordName(block) : std::u16string();
}

}  // namespace

// 2 the block's name, 10 the class's definition point, 11 the text's middle point, 70 the type, 71 the
// text attachment (middle centre), 1 the user text, 53 the text rotation, 51 the horizontal direction,
// 3 the style, 210 the normal; then the class's part.
Acad::ErrorStatus AcDbDimension::dxfOutFields(AcDbDxfFiler* filer) const {
  return dxf::WriteAfterParent(filer, [&] { return AcDbEntity::dxfOutFields(filer); }, [&] {
    const ClassGroups* groups = GroupsOf(*this);
    Adesk::Int16 type = kOwnBlock;
    if (groups) type |= groups->kind;
    if (const auto* ordinate = AcDbOrdinateDimension::cast(this); ordinate && ordinate->isUsingXAxis())
      type |= kOrdinateX;
    if (!m_common.defaultTextPosition) type |= kUserTextPosition;
    filer->writeString(AcDb::kDxfSubclass, u"AcDbDimension");
    filer->writeInt16(280, 0);
    filer->writeString(2, BlockName(m_common.block).c_str());
    filer->writePoint3d(10, groups ? kvsPoint(groups->pointAt10) : AcGePoint3d::kOrigin);
    filer->writePoint3d(11, m_common.textPosition);
    filer->writeInt16(70, type);
    filer->writeInt16(71, 5);
    if (!m_common.text.empty()) filer->writeString(1, m_common.text.c_str());
    if (m_common.textRotation != 0.0) filer->writeDouble(53, m_common.textRotation * 180.0 / std::numbers::pi);
    if (m_common.horizontalRotation != 0.0)
      filer->writeDouble(51, m_common.horizontalRotation * 180.0 / std::numbers::pi);
    if (const std::u16string style = dxf::RecordName(m_data.style); !style.empty())
      filer->writeString(3, style.c_str());
    filer->writeVector3d(AcDb::kDxfNormalX, m_common.normal);
    if (!groups) return;
    filer->writeString(AcDb::kDxfSubclass, groups->markers[0]);
    for (const ClassGroups::Slot& s : groups->points) filer->writePoint3d(s.code, kvsPoint(s.slot));
    for (const ClassGroups::Slot& s : groups->values)
      filer->writeDouble(s.code, s.code == 40 ? kvsValue(s.slot) : kvsValue(s.slot) * 180.0 / std::numbers::pi);
    if (AcDbArcDimension::cast(this)) {
      // The arc's start and end angles about its centre, not partial, no leader.
      AcGeVector3d x, y;
      PlaneAxes(m_common.normal, x, y);
      const auto angle = [&](int slot) {
        const AcGeVector3d v = kvsPoint(slot) - kvsPoint(3);
        return std::atan2(v.dotProduct(y), v.dotProduct(x));
      };
      filer->writeDouble(40, angle(0));
      filer->writeDouble(41, angle(1));
      filer->writeInt16(70, 0);
      filer->writeInt16(71, 0);
    }
    if (groups->markers[1]) filer->writeString(AcDb::kDxfSubclass, groups->markers[1]);
  });
}

Acad::ErrorStatus AcDbDimension::dxfInFields(AcDbDxfFiler* filer) {
  return dxf::ReadAfterParent(*this, filer, [&] { return AcDbEntity::dxfInFields(filer); }, [&] {
    std::vector<dxf::Group> groups;
    if (Acad::ErrorStatus status = dxf::ReadSubclass(*filer, u"AcDbDimension", groups); status != Acad::eOk)
      return status;
    const ClassGroups* own = GroupsOf(*this);
    Data data;
    Common common;
    Adesk::Int64 type = 0;
    for (const dxf::Group& g : groups) {
      switch (g.code) {
        case 2: common.block = dxf::RecordByName(*filer, *this, &AcDbDatabase::blockTableId, g.text); break;
        case 3: data.style = dxf::RecordByName(*filer, *this, &AcDbDatabase::dimStyleTableId, g.text); break;
        case 10:
          if (own) common.points[static_cast<std::size_t>(own->pointAt10)] = g.point;
          break;
        case 11: common.textPosition = g.point; break;
        case 70: type = g.integer; break;
        case 1: common.text = g.text; break;
        case 53: common.textRotation = g.real * std::numbers::pi / 180.0; break;
        case 51: common.horizontalRotation = g.real * std::numbers::pi / 180.0; break;
        case 210: common.normal = g.point.asVector(); break;
      }
    }
    if (own) {
      std::vector<dxf::Group> classGroups, more;
      for (const ACHAR* marker : own->markers) {
        if (!marker) continue;
        if (Acad::ErrorStatus status = dxf::ReadSubclass(*filer, marker, more); status != Acad::eOk) return status;
        classGroups.insert(classGroups.end(), more.begin(), more.end());
      }
      for (const dxf::Group& g : classGroups) {
        for (const ClassGroups::Slot& s : own->points)
          if (g.code == s.code) common.points[static_cast<std::size_t>(s.slot)] = g.point;
        for (const ClassGroups::Slot& s : own->values)
          if (g.code == s.code)
            common.values[static_cast<std::size_t>(s.slot)] = s.code == 40 ? g.real : g.real * std::numbers::pi / 180.0;
      }
      if (AcDbOrdinateDimension::cast(this)) common.values[0] = (type & kOrdinateX) ? 0.0 : 1.0;
    }
    common.defaultTextPosition = (type & kUserTextPosition) == 0;
    bool finite = Finite(common.textPosition) && Finite(common.textRotation) &&
                  Finite(common.horizontalRotation) && UsableDirection(common.normal);
    for (const AcGePoint3d& point : common.points) finite = finite && Finite(point);
    for (double value : common.values) finite = finite && Finite(value);
    if (!finite) return dxf::Unreadable(*filer);
    common.normal = common.normal.normal();
    m_data = std::move(data);
    m_common = std::move(common);
    return Acad::eOk;
  });
}
