// The module's class table, registration routines and descriptor caches.
#include "kvsBaseObject/ModuleClasses.h"

#include "Dimensions/KvDbContainer2.h"
#include "GateObjects/kvsDbDataContainer.h"
#include "GraphicsManager/KvDbGraphicsContainer3.h"
#include "GateUtils/ProductDxfPrefix.h"
#include "IGate/GateBuild.h"
#include "GateObjects/kvsDbNoGraphicObject.h"
#include "kvsBaseObject/AcDbKvxParams.h"
#include "kvsBaseObject/KVSHLPrimitive.h"
#include "kvsBaseObject/LegacyClasses.h"
#include "kvsBaseObject/kvsDbObject.h"
#include "kvsBaseObject/kvsDbObject3dSolid.h"
#include "kvsBaseObject/kvsDbObjectKvIfcEntity.h"
#include "kvsBaseObject/kvsPseudoPrimitives.h"
#include "Dimensions/KvArcDimension.h"
#include "Dimensions/KvDbMarker.h"
#include "Dimensions/KvHugeRadius.h"
#include "Dimensions/KvOffsetDimension.h"

#include <KvTyp/KvTyp.h>

#include <array>

namespace {

// This sets all twelve low bits. In the table only KvDbContainer2 takes it in place of
// kModuleProxyFlags.
constexpr int kAllProxyFlags = 0xFFF;

// The DXF name given here is only a suffix: ModuleClassDxfName puts the product prefix before it
// and turns the whole into capitals.
constexpr ModuleClassRow Full(const ACHAR* name, const ACHAR* parent, const ACHAR* dxfSuffix,
                              AcRxPseudoConstructor constructor = nullptr, int proxyFlags = kModuleProxyFlags) {
  return {name, parent, dxfSuffix, false, proxyFlags, ClassForm::Full, constructor};
}
// The DXF name is used exactly as spelled. This keeps the names that older drawings hold, such as
// AcDbTable, free of the prefix and capitals.
constexpr ModuleClassRow AsIs(const ACHAR* name, const ACHAR* parent, const ACHAR* dxfName,
                              AcRxPseudoConstructor constructor = nullptr) {
  return {name, parent, dxfName, true, kModuleProxyFlags, ClassForm::Full, constructor};
}
// Such a row has no DXF name, no proxy flags and no constructor. The form then decides whether
// Register makes the class or, for Extension, it is only looked up by name.
constexpr ModuleClassRow Plain(const ACHAR* name, const ACHAR* parent, ClassForm form = ClassForm::Short) {
  return {name, parent, nullptr, false, 0, form, nullptr};
}

const std::array<ModuleClassRow, kModuleClassCount>& Rows() {
  // A row is found by the number of its ModuleClass value, so its place in the list is its
  // identity: adding, removing or moving a row must go together with the same change in that
  // enumeration. Rows for old names may share a constructor with the present class;
  // AcDbHugeRadius, for one, builds through KvHugeRadius.
  static const std::array<ModuleClassRow, kModuleClassCount> rows = {
      Full(u"KvArcDimension", u"AcDb3PointAngularDimension", u"ArcDimension", &KvArcDimension::pseudoConstructor),
      Full(u"KvHugeRadius", u"AcDbRadialDimension", u"HugeRadius", &KvHugeRadius::pseudoConstructor),
      Full(u"KvOffsetDimension", u"AcDbAlignedDimension", u"OffsetDimension", &KvOffsetDimension::pseudoConstructor),
      Full(u"KvDbMarker", u"AcDbMText", u"DimMarker", &KvDbMarker::pseudoConstructor),
      Full(u"KVSHLPrimitive", u"AcDbEntity", u"HLPrimitive", &KVSHLPrimitive::pseudoConstructor),
      Full(u"kvsPseudoLine", u"AcDbLine", u"PseudoLine", &kvsPseudoLine::pseudoConstructor),
      Full(u"kvsPseudoCircle", u"AcDbCircle", u"PseudoCircle", &kvsPseudoCircle::pseudoConstructor),
      Full(u"kvsPseudoArc", u"AcDbArc", u"PseudoArc", &kvsPseudoArc::pseudoConstructor),
      Full(u"kvsPseudoPolyline", u"AcDbPolyline", u"PseudoPolyline", &kvsPseudoPolyline::pseudoConstructor),
      Full(u"kvsPseudoEllipse", u"AcDbEllipse", u"PseudoEllipse", &kvsPseudoEllipse::pseudoConstructor),
      Full(u"kvsPseudoHatch", u"AcDbHatch", u"PseudoHatch", &kvsPseudoHatch::pseudoConstructor),
      Full(u"kvsPseudoSpline", u"AcDbSpline", u"PseudoSpline", &kvsPseudoSpline::pseudoConstructor),
      {u"kvsDbObject", u"AcDbCurve", u"kvsDbObject", true, kModuleProxyFlags, ClassForm::Full,
       &kvsDbObject::pseudoConstructor},
      Full(u"KvDbContainer2", u"AcDbObject", u"DimContainer2", &KvDbContainer2::pseudoConstructor, kAllProxyFlags),
      Full(u"KvDbGraphicsContainer3", u"AcDbEntity", u"GraphicsContainer3", &KvDbGraphicsContainer3::pseudoConstructor),
      Plain(u"KvRxObjectExtension", u"AcRxObject", ClassForm::Extension),
      Full(u"kvsDbNoGraphicObject", u"AcDbObject", u"NoGraphicObject", &kvsDbNoGraphicObject::pseudoConstructor),
      Full(u"kvsDbObject3dSolid", u"AcDb3dSolid", u"Object3dSolid", &kvsDbObject3dSolid::pseudoConstructor),
      Full(u"kvsDbDataContainer", u"AcDbObject", u"DataContainer", &kvsDbDataContainer::pseudoConstructor),
      AsIs(u"kvsDbObjectKvIfcEntity", u"AcDbEntity", u"KvIfcEntity", &KvIfcEntityPseudoConstructor),
      Full(u"AcDbKvxParams", u"AcDbObject", u"KvxParams", &AcDbKvxParams::pseudoConstructor, 0),
      AsIs(u"AcDbHugeRadius", u"AcDbRadialDimension", u"AcDbHugeRadius", &KvHugeRadius::pseudoConstructor),
      AsIs(u"AcDbMarker", u"AcDbMText", u"AcDbMarker", &NewLegacyMarker),
      AsIs(u"KvDbContainer", u"AcDbObject", u"KvDbContainer", &KvDbContainer2::oldFormatPseudoConstructor),
      Plain(u"KvsGiContext", u"AcGiContext"),
      Plain(u"KvsGiSubEntityTraits", u"AcGiSubEntityTraits"),
      Plain(u"KvsGiWorldGeometry", u"AcGiWorldGeometry"),
      Plain(u"KvsGiWorldDraw", u"AcGiWorldDraw"),
      AsIs(u"AcDbTable", u"AcDbEntity", u"AcDbTable", &NewLegacyTable),
      AsIs(u"AcDbArcDimension", u"AcDb3PointAngularDimension", u"AcDbArcDimension",
           &KvArcDimension::pseudoConstructor),
      Plain(u"CKvMultiModesGripPE", u"AcDbMultiModesGripPE", ClassForm::Extension),
  };
  return rows;
}

// One descriptor cache per class.
std::array<AcRxClass*, kModuleClassCount> gCaches{};

AcRxClass* Register(const ModuleClassRow& row) {
  // The short form registers the name and parent alone, so none of the row's other values are
  // used.
  if (row.form == ClassForm::Short) return newAcRxClass(row.name, row.parent);
  const KvsStringW dxfName = ModuleClassDxfName(row);
  // Without a platform context the class is still registered, with an empty application name.
  const KvsStringW appName = gpKvContext ? gpKvContext->GetName(kModuleAppNameKind) : KvsStringW();
  return newAcRxClass(row.name, row.parent, kModuleDrawingVersion, gGateMaintenanceRelease, row.proxyFlags,
                      row.constructor, dxfName, appName);
}

}  // namespace

// The answer is a reference to the slot itself, so the functions below both read and set the cache
// through it.
AcRxClass*& ModuleClassCache(ModuleClass which) { return gCaches[static_cast<std::size_t>(which)]; }

const ModuleClassRow& ModuleClassRowOf(ModuleClass which) { return Rows()[static_cast<std::size_t>(which)]; }

KvsStringW ModuleClassDxfName(const ModuleClassRow& row) {
  if (!row.dxfName) return KvsStringW();
  if (row.dxfAsIs) return KvsStringW(row.dxfName);
  // With a prefix of "x_", for example, the suffix "ArcDimension" becomes "X_ARCDIMENSION".
  KvsStringW name(ProductDxfPrefix().c_str());
  name += row.dxfName;
  name.MakeUpper();
  return name;
}

AcRxClass* RegisterModuleClass(ModuleClass which) {
  const ModuleClassRow& row = ModuleClassRowOf(which);
  AcRxClass*& cache = ModuleClassCache(which);
  // A filled cache makes a second call harmless: the class is not registered again. An Extension
  // row is never created here, so it answers null until ModuleClassDesc has found its class.
  if (!cache && row.form != ClassForm::Extension) cache = Register(row);
  return cache;
}

AcRxClass* RegisterModuleEntityClass(ModuleClass which) {
  // The lookup also finds a class that the host already has under the name, not just one
  // registered through this cache, and the hierarchy is then not built again.
  if (AcRxClass* known = ModuleClassDesc(which)) return known;
  AcRxClass* made = RegisterModuleClass(which);
  // A new class takes its place in the host's class tree only through this call.
  // RegisterModuleClass leaves it out, so whoever uses that one directly has to make the call
  // afterwards.
  acrxBuildClassHierarchy();
  return made;
}

AcRxClass* ModuleClassDesc(ModuleClass which) {
  AcRxClass*& cache = ModuleClassCache(which);
  // A failed search is not remembered: the slot stays null and the next call asks the host again,
  // so a class registered later is still found.
  if (!cache) cache = acrxFindAcRxClass(ModuleClassRowOf(which).name);
  return cache;
}

void DeleteModuleClass(ModuleClass which) {
  AcRxClass*& cache = ModuleClassCache(which);
  // The host is asked by name even when the cache is filled. If the name now belongs to a
  // different descriptor than the cached one, that class is left alone and only the cache is
  // cleared.
  AcRxClass* known = acrxFindAcRxClass(ModuleClassRowOf(which).name);
  // A cached class the host no longer holds under the name was deleted already.
  if (known && (!cache || cache == known)) deleteAcRxClass(known);
  cache = nullptr;
}

// This empties the slots and deletes nothing in the host. A class still registered there is found
// again by name at the next ModuleClassDesc.
void ForgetModuleClasses() { gCaches.fill(nullptr); }
