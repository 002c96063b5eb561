// Layers and symbol names of a drawing: making and finding layers, the name of a symbol table record and
// the list of a drawing's own layers.
#pragma once

#include <KvsArray.h>
#include <KvsStrings.h>
#include <Windows/Types.h>

#include <Host/AcDb.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbXdata.h>

// Makes the named layer under the document lock; id (may be null) receives the layer's id. Answers:
// 0 made; 1 for an existing layer (unchanged) and for an empty name (the current layer); E_POINTER
// for a null name or database; E_INVALIDARG for a name the host refuses; E_FAIL when the layer table
// does not open for write or refuses the record. A new layer gets its properties by name: the
// unplotted layer does not plot and has colour 254, "QX_INVISIBLE" is off, any other takes the
// definition the drawing's platform document gives for it.
HRESULT KvCreateLayer(const WCHAR* name, AcDbObjectId* id, AcDbDatabase* database);

// The id of the named layer (the current layer for a null or empty name), made when missing and
// create is set; id receives it too. Null without a database, when the layer table does not open,
// or when the layer is missing and not made (each reported).
AcDbObjectId KvGetLayerId(AcDbObjectId& id, const WCHAR* name, bool create, AcDbDatabase* database);

// The name of a symbol table record as a new host-heap text (free it with acutDelString); null when
// the object does not open, is not a symbol table record or has no name.
ACHAR* KvGetSymbolName(const AcDbObjectId& id);
// The same for a record of one class: null also when the object is of another class.
template <class Record>
ACHAR* KvGetSymbolName(const AcDbObjectId& id) {
  AcDbObject* object = nullptr;
  if (acdbOpenObject(object, id, AcDb::kForRead) != Acad::eOk) return nullptr;
  ACHAR* copy = nullptr;
  const ACHAR* name = nullptr;
  if (auto* record = Record::cast(object); record && record->getName(name) == Acad::eOk && name && *name)
    copy = acutNewString(name);
  object->close();
  return copy;
}

// The names of every layer of the database that does not come from an external reference, in table
// order; the list is emptied first. E_FAIL (traced) when the layer table does not open; when the table
// gives no iterator the list stays empty (traced) and the answer is 0.
HRESULT KvGetLayerNames(KvsArray<KvsStringW>& names, AcDbDatabase* database);
