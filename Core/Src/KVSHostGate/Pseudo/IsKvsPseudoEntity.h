// Whether a host object is one of the module's pseudo-primitives, through a replaceable hook.
#pragma once

class AcDbObject;

using IsKvsPseudoEntityHook = bool (*)(const AcDbObject* object);

// True for a pseudo-primitive, through the installed hook; false for null.
bool IsKvsPseudoEntity(const AcDbObject* object);
// The default: the object's class is exactly one of the seven pseudo-primitive classes (kvsPseudoLine,
// kvsPseudoCircle, kvsPseudoArc, kvsPseudoPolyline, kvsPseudoEllipse, kvsPseudoSpline, kvsPseudoHatch);
// a class derived from one of them is not.
bool IsKvsPseudoEntityDefault(const AcDbObject* object);
// Installs a body (null: the default); answers the body installed before.
IsKvsPseudoEntityHook SetIsKvsPseudoEntityHook(IsKvsPseudoEntityHook hook);
