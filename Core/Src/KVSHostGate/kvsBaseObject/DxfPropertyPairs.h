// The property pairs that close the DXF records of the custom objects carrying a platform object: each
// property of the platform object as its name (group 301) and its value (90 integer, 40 real, 290
// boolean, 300 string).
#pragma once

#include <Host/AcDb.h>

class AcDbDxfFiler;
class IKvDbObject;

// The property family the DXF records list, read and set.
inline constexpr DWORD KVS_DXF_PROPERTIES = 0x2000;

// Writes one pair per property of the object; a property whose value has no group of its own is
// written as its name alone, one that cannot be read not at all. Answers the filer's status.
Acad::ErrorStatus WriteDxfPropertyPairs(AcDbDxfFiler* filer, IKvDbObject* object);

// The platform object a custom object's DXF reader fills: object itself, or null with the reader's
// trace when the carrier has none (the reader then answers eRecordNotReadable).
IKvDbObject* DxfReadTarget(IKvDbObject* object);

// Reads the pairs up to the end of the object's groups. A bad item is reported and skipped; a name
// followed at once by another name had no value: the second is pushed back and starts the next pair,
// the valueless one is not set. The pairs are set only once the whole record has read: when the filer
// is left in error nothing is set and eRecordNotReadable (301) is answered.
Acad::ErrorStatus ReadDxfPropertyPairs(AcDbDxfFiler* filer, IKvDbObject* object);
