// The pseudo-primitives' hooks and their defaults.
#include "Pseudo/PseudoPrimitives.h"

#include "KVSEntity/CKVSEntity2.h"
#include "kvsBaseObject/ModuleClasses.h"
#include "kvsBaseObject/kvsPseudoPrimitives.h"

#include <iterator>

namespace {

struct KindNames {
  const ACHAR* name;
  const ACHAR* base;
  ModuleClass row;
};

// Indexed by the enum value, so the rows must keep the order of PseudoKind: Spline is 5 and Hatch
// is 6 in both. A kind inserted in only one of them shifts the names of those after it.
constexpr KindNames kNames[] = {
    {u"kvsPseudoLine", u"AcDbLine", ModuleClass::kvsPseudoLine},
    {u"kvsPseudoCircle", u"AcDbCircle", ModuleClass::kvsPseudoCircle},
    {u"kvsPseudoArc", u"AcDbArc", ModuleClass::kvsPseudoArc},
    {u"kvsPseudoPolyline", u"AcDbPolyline", ModuleClass::kvsPseudoPolyline},
    {u"kvsPseudoEllipse", u"AcDbEllipse", ModuleClass::kvsPseudoEllipse},
    {u"kvsPseudoSpline", u"AcDbSpline", ModuleClass::kvsPseudoSpline},
    {u"kvsPseudoHatch", u"AcDbHatch", ModuleClass::kvsPseudoHatch},
};

// There is no range check; the kind must be one of the declared enumerators.
const KindNames& NamesOf(PseudoKind kind) { return kNames[static_cast<int>(kind)]; }

template <class Pseudo>
AcDbEntity* Make(PseudoKind kind) {
  // The base is looked up first, and when the host lacks it the short circuit skips rxInit, so no
  // class is registered under a missing parent.
  if (!acrxFindAcRxClass(NamesOf(kind).base) || !Pseudo::rxInit()) return nullptr;
  return new Pseudo;
}

// Neither hook is ever null: both start at their defaults and the setters turn null back into the
// default, so the callers need no check.
MakePseudoPrimitiveHook gMakeHook = &MakePseudoPrimitiveDefault;
BindPseudoObjectHook gBindHook = &BindPseudoObjectDefault;

}  // namespace

const ACHAR* PseudoClassName(PseudoKind kind) { return NamesOf(kind).name; }
const ACHAR* PseudoBaseClassName(PseudoKind kind) { return NamesOf(kind).base; }

AcDbEntity* MakePseudoPrimitive(PseudoKind kind) { return gMakeHook(kind); }

AcDbEntity* MakePseudoPrimitiveDefault(PseudoKind kind) {
  switch (kind) {
    case PseudoKind::Line: return Make<kvsPseudoLine>(kind);
    case PseudoKind::Circle: return Make<kvsPseudoCircle>(kind);
    case PseudoKind::Arc: return Make<kvsPseudoArc>(kind);
    case PseudoKind::Polyline: return Make<kvsPseudoPolyline>(kind);
    case PseudoKind::Ellipse: return Make<kvsPseudoEllipse>(kind);
    case PseudoKind::Spline: return Make<kvsPseudoSpline>(kind);
    case PseudoKind::Hatch: return Make<kvsPseudoHatch>(kind);
  }
  // Reached only by a value cast from outside the enumerators.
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
  // A null object is accepted too and leaves the entity carrying nothing.
  part->setDbObject(object);
  return S_OK;
}

BindPseudoObjectHook SetBindPseudoObjectHook(BindPseudoObjectHook hook) {
  const BindPseudoObjectHook previous = gBindHook;
  gBindHook = hook ? hook : &BindPseudoObjectDefault;
  return previous;
}

// The cast goes sideways from the host base to the sibling CKVSEntity2 base, which needs the
// run-time check; a null entity gives null.
CKVSEntity2* PseudoObjectPart(AcDbEntity* entity) { return dynamic_cast<CKVSEntity2*>(entity); }

void UnregisterPseudoClasses() {
  // Driven by the same table as the names, so a row added there is also removed here.
  for (const KindNames& names : kNames) DeleteModuleClass(names.row);
}
