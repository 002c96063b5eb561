// Plain values of a host entity read through its own accessors (no platform cache in between).
#pragma once

#include <Host/AcBase.h>

class AcDbEntity;

// The entity's linetype name as a new host string (freed with acutDelString), or null.
ACHAR* GetEntityLinetypeName(const AcDbEntity* entity);
// The thickness of a line, arc, circle, point, lightweight polyline or text; 0.0 for any other entity.
double GetEntityThickness(const AcDbEntity* entity);
