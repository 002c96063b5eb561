// The KvTyp module's text outline export: the strokes of a text in a font-file (SHX) style, as a
// geometry list of lines, circular arcs, elliptical arcs and polylines in the text's own units.
#pragma once

#include <KvTyp/KvTypGeometry.h>
#include <Windows/Types.h>

#ifndef KVS_KVTYP_API
#define KVS_KVTYP_API __attribute__((visibility("default")))
#endif

// The export's name in the module table of "KvTyp.dll".
inline constexpr const char* KVS_SHX_TEXT_GEOMETRY_EXPORT = "KvGetShxTextGeometry";

// Fills the list with the outlines of the text (its string, position, direction, height, width factor
// and oblique angle) drawn vertically, backwards or upside down as asked. E_POINTER for a null list or
// text. The stand-in answers what a test scripted (KvTyp/Testing/KvTypShxTesting.h); without a script
// it answers E_FAIL and an empty list.
extern "C" KVS_KVTYP_API HRESULT KvGetShxTextGeometry(kvsGeomEntArray* list, const kvsText* text, BOOL vertical,
                                                      BOOL backward, BOOL upsideDown);
using KvGetShxTextGeometryProc = HRESULT (*)(kvsGeomEntArray*, const kvsText*, BOOL, BOOL, BOOL);
