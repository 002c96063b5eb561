// Answers the host gives about an object or a database, kept outside the classes' own headers: a curve's
// enclosed area and a database's angle settings (ANGBASE, ANGDIR). Each stands for the member of that
// name (getArea, angbase, angdir).
#pragma once

#include <Host/AcDb.h>

class AcDbCurve;

// The area the curve encloses: a circle's pi r squared (the circle must be readable: open, or not
// resident); eNotApplicable for every other curve and for null, area untouched.
KVS_HOST_API Acad::ErrorStatus kvsCurveArea(const AcDbCurve* curve, double& area);
// ANGBASE, the direction of angle 0 in radians (0 at first), and ANGDIR, angles measured clockwise when
// set (off at first), of the database; set through acedSetVar. A null database answers the defaults.
KVS_HOST_API double kvsAngbase(const AcDbDatabase* database);
KVS_HOST_API bool kvsAngdir(const AcDbDatabase* database);
