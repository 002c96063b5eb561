// Making the module's pseudo-primitives (host lines, circles, arcs, lightweight polylines, ellipses,
// splines and hatches that also carry a platform object) and giving them their platform object, through
// replaceable hooks whose defaults make and bind the classes of kvsBaseObject/kvsPseudoPrimitives.h.
#pragma once

#include <IKvObjects.h>
#include <Windows/Types.h>

#include <Host/AcDb.h>

class CKVSEntity2;

enum class PseudoKind { Line, Circle, Arc, Polyline, Ellipse, Spline, Hatch };

// The registered class name of a kind ("kvsPseudoLine" ...), and its host base ("AcDbLine" ...).
const ACHAR* PseudoClassName(PseudoKind kind);
const ACHAR* PseudoBaseClassName(PseudoKind kind);

// ---- Making a pseudo-primitive ----
// A new empty entity of the kind on the host heap (not resident), readable as its host base class;
// null when it cannot be made. The caller deletes an entity it does not use.
using MakePseudoPrimitiveHook = AcDbEntity* (*)(PseudoKind kind);
AcDbEntity* MakePseudoPrimitive(PseudoKind kind);
// The default: an empty entity of the kind's class (kvsPseudoLine ...), the class registered here when
// the host does not know it yet; null when the host base class is not registered.
AcDbEntity* MakePseudoPrimitiveDefault(PseudoKind kind);
MakePseudoPrimitiveHook SetMakePseudoPrimitiveHook(MakePseudoPrimitiveHook hook);

// ---- Binding the platform object ----
// Stores the platform object in the pseudo entity's platform-object part, one reference added.
using BindPseudoObjectHook = HRESULT (*)(AcDbEntity* pseudo, IKvDbObject* object);
HRESULT BindPseudoObject(AcDbEntity* pseudo, IKvDbObject* object);
// The default: E_INVALIDARG for a null entity, E_NOINTERFACE for one without a CKVSEntity2 part; S_OK.
HRESULT BindPseudoObjectDefault(AcDbEntity* pseudo, IKvDbObject* object);
BindPseudoObjectHook SetBindPseudoObjectHook(BindPseudoObjectHook hook);

// The platform-object part of an entity, or null when it has none.
CKVSEntity2* PseudoObjectPart(AcDbEntity* entity);

// Removes the seven pseudo-primitive classes from the host and clears their descriptor caches.
void UnregisterPseudoClasses();
