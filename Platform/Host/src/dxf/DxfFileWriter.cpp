// The DXF file writer (AcDbDatabase::dxfOut).
#include <Host/AcDb.h>

Acad::ErrorStatus AcDbDatabase::dxfOut(const ACHAR* /*fileName*/) { return Acad::eNotImplementedYet; }
