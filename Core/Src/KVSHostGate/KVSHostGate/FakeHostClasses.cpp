// Stand-in registrations of the module's custom host classes.
#include "KVSHostGate/FakeHostClasses.h"

#include <string_view>

namespace {

struct ClassRow {
  const ACHAR* name;
  const ACHAR* parent;
};

// The module's custom host classes and their parents.
constexpr ClassRow kClasses[] = {
    {u"KvArcDimension", u"AcDb3PointAngularDimension"},
    {u"KvHugeRadius", u"AcDbRadialDimension"},
    {u"KvOffsetDimension", u"AcDbAlignedDimension"},
    {u"KvDbMarker", u"AcDbMText"},
    {u"KVSHLPrimitive", u"AcDbEntity"},
    {u"kvsPseudoLine", u"AcDbLine"},
    {u"kvsPseudoCircle", u"AcDbCircle"},
    {u"kvsPseudoArc", u"AcDbArc"},
    {u"kvsPseudoPolyline", u"AcDbPolyline"},
    {u"kvsPseudoEllipse", u"AcDbEllipse"},
    {u"kvsPseudoHatch", u"AcDbHatch"},
    {u"kvsPseudoSpline", u"AcDbSpline"},
    {u"kvsDbObject", u"AcDbCurve"},
    {u"KvDbContainer2", u"AcDbObject"},
    {u"KvDbGraphicsContainer3", u"AcDbEntity"},
    {u"KvRxObjectExtension", u"AcRxObject"},
    {u"kvsDbNoGraphicObject", u"AcDbObject"},
    {u"kvsDbObject3dSolid", u"AcDb3dSolid"},
    {u"kvsDbDataContainer", u"AcDbObject"},
    {u"kvsDbObjectKvIfcEntity", u"AcDbEntity"},
    {u"AcDbKvxParams", u"AcDbObject"},
    {u"AcDbHugeRadius", u"AcDbRadialDimension"},
    {u"AcDbMarker", u"AcDbMText"},
    {u"KvDbContainer", u"AcDbObject"},
    {u"KvsGiContext", u"AcGiContext"},
    {u"KvsGiSubEntityTraits", u"AcGiSubEntityTraits"},
    {u"KvsGiWorldGeometry", u"AcGiWorldGeometry"},
    {u"KvsGiWorldDraw", u"AcGiWorldDraw"},
    {u"AcDbTable", u"AcDbEntity"},
    {u"AcDbArcDimension", u"AcDb3PointAngularDimension"},
    {u"CKvMultiModesGripPE", u"AcDbMultiModesGripPE"},
};

}  // namespace

const ACHAR* CustomClassParent(const ACHAR* className) {
  if (!className) return nullptr;
  for (const ClassRow& row : kClasses)
    if (std::u16string_view(row.name) == className) return row.parent;
  return nullptr;
}

void RegisterFakeHostClass(const ACHAR* className) {
  const ACHAR* parent = CustomClassParent(className);
  if (!parent || acrxFindAcRxClass(className)) return;
  newAcRxClass(className, acrxFindAcRxClass(parent) ? parent : u"AcRxObject");
}

void DeleteFakeHostClass(const ACHAR* className) {
  if (AcRxClass* known = className ? acrxFindAcRxClass(className) : nullptr) deleteAcRxClass(known);
}
