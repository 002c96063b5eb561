// The pseudo-primitives' hooks and the minimal holders that serve them by default.
#include "Pseudo/PseudoPrimitives.h"

#include "GateUtils/ProductDxfPrefix.h"
#include "Pseudo/CKVSEntity2.h"

#include <Host/AcDbCurves.h>
#include <Host/AcDbHatch.h>
#include <Host/AcDbPolyline.h>

#include <iterator>
#include <string>

namespace {

struct KindNames {
  const ACHAR* name;
  const ACHAR* base;
  const ACHAR* dxfSuffix;
};

constexpr KindNames kNames[] = {
    {u"kvsPseudoLine", u"AcDbLine", u"PseudoLine"},
    {u"kvsPseudoCircle", u"AcDbCircle", u"PseudoCircle"},
    {u"kvsPseudoArc", u"AcDbArc", u"PseudoArc"},
    {u"kvsPseudoPolyline", u"AcDbPolyline", u"PseudoPolyline"},
    {u"kvsPseudoEllipse", u"AcDbEllipse", u"PseudoEllipse"},
    {u"kvsPseudoSpline", u"AcDbSpline", u"PseudoSpline"},
    {u"kvsPseudoHatch", u"AcDbHatch", u"PseudoHatch"},
};

// Every capability except transforming (the host's proxy flags of the module's classes).
constexpr int kProxyFlags = 893;

const KindNames& NamesOf(PseudoKind kind) { return kNames[static_cast<int>(kind)]; }

// A host entity of the base class that carries one platform object and reports the pseudo class. It
// keeps no data of its own, so its record files and reads as its base class's.
template <class Base, PseudoKind Kind>
class PseudoHolder final : public Base, public CKVSEntity2 {
 public:
  AcRxClass* isA() const override { return acrxFindAcRxClass(NamesOf(Kind).name); }
  static AcRxObject* Construct() { return new PseudoHolder; }
};

template <class Base, PseudoKind Kind>
AcDbEntity* MakeHolder() {
  const KindNames& names = NamesOf(Kind);
  if (!acrxFindAcRxClass(names.name)) {
    if (!acrxFindAcRxClass(names.base)) return nullptr;
    std::u16string dxfName = ProductDxfPrefix() + names.dxfSuffix;
    for (char16_t& c : dxfName)
      if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    newAcRxClass(names.name, names.base, kProxyFlags, &PseudoHolder<Base, Kind>::Construct, dxfName.c_str());
    acrxBuildClassHierarchy();
  }
  return new PseudoHolder<Base, Kind>;
}

AcRxPseudoConstructor HolderConstructor(PseudoKind kind) {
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
    if (made && made->constructor() == HolderConstructor(static_cast<PseudoKind>(i))) deleteAcRxClass(made);
  }
}
