// Small helpers of the gate: GUID text, an entity's plot style name, angle arithmetic in degrees and
// the run-time binding of the vector exports of the outside module ZEVove.
#pragma once

#include <KVSTypes.h>
#include <KvMVGlobal.h>
#include <KvsStrings.h>
#include <Windows/Types.h>

#include <Host/AcDb.h>
#include <Host/AcGe.h>

#include <cstdint>

// Empties text, then writes the GUID's registry text form (braces included, upper case). False, with
// text empty, when the GUID cannot be formatted.
bool KvGuidToString(const GUID& guid, KvsStringW& text);

// The entity's plot style name; empty for a null entity.
KvsStringW KvGetPlotStyleName(const AcDbEntity* entity);

// Degrees to radians.
double KvDegToRad(double degrees);
// One normalising step with a tolerance of 1e-5: a value below -1e-5 gets +360, then a value at or
// above 360 - 1e-5 gets -360. Values further out stay outside [0, 360).
double KvNormalizeAngleDeg(double degrees);
// The direction from p to q in degrees, normalised by KvNormalizeAngleDeg.
double KvAngleDeg(const AcGePoint2d& p, const AcGePoint2d& q);
// Whether angle a lies between start s and end e (degrees, counter-clockwise, both ends included
// within 1e-5); a range whose start is above its end passes through 0.
bool KvIsAngleBetween(double a, double s, double e);

// The exports of ZEVove are looked up among the loaded modules at every call; the module is never
// loaded here.
// A new vector of the module in *vector and the export's answer; -1 with *vector null when the module
// or the export is missing.
std::int32_t KvMvCreateVector(CVector** vector);
// The module's handle of a platform id; 0 when the module or the export is missing.
std::int64_t KvMvGetHandleByID(const kvsWorkID& id);
// Gives the vector a text; the export's answer, or -1 when the module or the export is missing.
std::int32_t KvMvSetVectorText(CVector* vector, const WCHAR* text);
