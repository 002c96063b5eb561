// Whether a host object is one of the module's pseudo-primitives.
#pragma once

class AcDbObject;

// True when the object's class is exactly one of the seven pseudo-primitive classes (kvsPseudoLine,
// kvsPseudoCircle, kvsPseudoArc, kvsPseudoPolyline, kvsPseudoEllipse, kvsPseudoHatch, kvsPseudoSpline);
// false for a class derived from one of them and for null.
bool IsKvsPseudoEntity(const AcDbObject* object);
