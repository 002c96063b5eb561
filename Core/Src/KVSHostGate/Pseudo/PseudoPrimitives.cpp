// The pseudo-primitives' hooks and the minimal holders that serve them by default.
#include "Pseudo/PseudoPrimitives.h"

#include "KVSEntity/CKVSEntity2.h"
#include "kvsBaseObject/ModuleClasses.h"

#include <Host/AcDbCurves.h>
#include <Host/AcDbHatch.h>
#include <Host/AcDbPolyline.h>

#include <iterator>

namespace {

struct KindNames {
  const ACHAR* name;
  const ACHAR* base;
  ModuleClass row;
};

constexpr KindNames kNames[] = {
    {u"kvsPseudoLine", u"AcDbLine", ModuleClass::kvsPseudoLine},
    {u"kvsPseudoCircle", u"AcDbCircle", ModuleClass::kvsPseudoCircle},
    {u"kvsPseudoArc", u"AcDbArc", ModuleClass::kvsPseudoArc},
    {u"kvsPseudoPolyline", u"AcDbPolyline", ModuleClass::kvsPseudoPolyline},
    {u"kvsPseudoEllipse", u"AcDbEllipse", ModuleClass::kvsPseudoEllipse},
    {u"kvsPseudoSpline", u"AcDbSpline", ModuleClass::kvsPseudoSpline},
    {u"kvsPseudoHatch", u"AcDbHatch", ModuleClass::kvsPseudoHatch},
};

const KindNames& NamesOf(PseudoKind kind) { return kNames[static_cast<int>(kind)]; }

// A host entity of the base class that carries one platform object and reports the pseudo class. It
// keeps no data of its own, so its record files and reads as its base class's.
template <class Base, PseudoKind Kind>
class PseudoHolder final : public Base, public CKVSEntity2 {
 public:
  KVS_ENTITY2_HOST_ANSWERS(Base)
  AcRxClass* isA() const override { return ModuleClassDesc(NamesOf(Kind).row); }
  static AcRxObject* Construct() { return new PseudoHolder; }
};

template <class Base, PseudoKind Kind>
AcDbEntity* MakeHolder() {
  const KindNames& names = NamesOf(Kind);
  if (!ModuleClassDesc(names.row)) {
    if (!acrxFindAcRxClass(names.base)) return nullptr;
    RegisterModuleClass(names.row);
    acrxBuildClassHierarchy();
  }
  return new PseudoHolder<Base, Kind>;
}

}  // namespace

AcRxPseudoConstructor PseudoHolderConstructor(PseudoKind kind) {
  switch (kind) {
    case PseudoKind::Line: return &PseudoHolder<AcDbLine, PseudoKind::Line>::Construct;
    case PseudoKind::Circle: return &PseudoHolder<AcDbCircle, PseudoKind::Circle>::Construct;
    case PseudoKind::Arc: return &PseudoHolder<AcDbArc, PseudoKind::Arc>::Construct;
    case PseudoKind::Polyline: return &PseudoHolder<AcDbPolyline, PseudoKind::Polyline>::Construct;
    case PseudoKind::Ellipse: return &PseudoHolder<AcDbEllipse, PseudoKind::Ellipse>::Construct;
    case PseudoKind::Spline: return &PseudoHolder<AcDbSpline, PseudoKind::Spline>::Construct;
    case PseudoKind::Hatch: return &PseudoHolder<AcDbHatch, PseudoKind::Hatch>::Construct;
  }
  return nullptr;
}

namespace {

MakePseudoPrimitiveHook gMakeHook = &MakePseudoPrimitiveDefault;
BindPseudoObjectHook gBindHook = &BindPseudoObjectDefault;

}  // namespace

const ACHAR* PseudoClassName(PseudoKind kind) { return NamesOf(kind).name; }
const ACHAR* PseudoBaseClassName(PseudoKind kind) { return NamesOf(kind).base; }

AcDbEntity* MakePseudoPrimitive(PseudoKind kind) { return gMakeHook(kind); }

AcDbEntity* MakePseudoPrimitiveDefault(PseudoKind kind) {
  switch (kind) {
    case PseudoKind::Line: return MakeHolder<AcDbLine, PseudoKind::Line>();
    case PseudoKind::Circle: return MakeHolder<AcDbCircle, PseudoKind::Circle>();
    case PseudoKind::Arc: return MakeHolder<AcDbArc, PseudoKind::Arc>();
    case PseudoKind::Polyline: return MakeHolder<AcDbPolyline, PseudoKind::Polyline>();
    case PseudoKind::Ellipse: return MakeHolder<AcDbEllipse, PseudoKind::Ellipse>();
    case PseudoKind::Spline: return MakeHolder<AcDbSpline, PseudoKind::Spline>();
    case PseudoKind::Hatch: return MakeHolder<AcDbHatch, PseudoKind::Hatch>();
  }
  return nullptr;
}

MakePseudoPrimitiveHook SetMakePseudoPrimitiveHook(MakePseudoPrimitiveHook hook) {
  const MakePseudoPrimitiveHook previous = gMakeHook;
  gMakeHook = hook ? hook : &MakePseudoPrimitiveDefault;
  return previous;
}

HRESULT BindPseudoObject(AcDbEntity* pseudo, IKvDbObject* object) { return gBindHook(pseudo, object); }

HRESULT BindPseudoObjectDefault(AcDbEntity* pseudo, IKvDbObject* object) {
  if (!pseudo) return E_INVALIDARG;
  CKVSEntity2* part = PseudoObjectPart(pseudo);
  if (!part) return E_NOINTERFACE;
  part->setDbObject(object);
  return S_OK;
}

BindPseudoObjectHook SetBindPseudoObjectHook(BindPseudoObjectHook hook) {
  const BindPseudoObjectHook previous = gBindHook;
  gBindHook = hook ? hook : &BindPseudoObjectDefault;
  return previous;
}

CKVSEntity2* PseudoObjectPart(AcDbEntity* entity) { return dynamic_cast<CKVSEntity2*>(entity); }

void UnregisterDefaultPseudoClasses() {
  for (int i = 0; i < static_cast<int>(std::size(kNames)); ++i) {
    AcRxClass* made = acrxFindAcRxClass(kNames[i].name);
    if (made && made->constructor() == PseudoHolderConstructor(static_cast<PseudoKind>(i)))
      DeleteModuleClass(kNames[i].row);
  }
}
