// The database's symbol tables, named-objects dictionary, spaces and current records.
#include <Host/AcDb.h>

#include "db/DatabaseEvents.h"
#include "db/ObjectAccess.h"
#include "tables/DefaultDrawing.h"

#include <Host/AcDbDictionary.h>
#include <Host/AcDbSymbolTables.h>

using kvs::standin::host::DefaultDrawing;
using kvs::standin::host::DrawingIds;
using kvs::standin::host::ObjectAccess;

namespace {

// The live table behind the id, for the current-record checks; null when gone.
const AcDbSymbolTable* TableOf(AcDbObjectId id) {
  // The existence check guards the stub dereference below it; the cast then gives null for an
  // object that is not a symbol table.
  if (ObjectAccess::CheckExists(id, false) != Acad::eOk) return nullptr;
  return AcDbSymbolTable::cast(ObjectAccess::Stub(id)->object);
}

// A missing table simply holds nothing. The table's has also turns down null and erased ids, so
// neither can become current.
bool HoldsRecord(AcDbObjectId tableId, AcDbObjectId id) {
  const AcDbSymbolTable* table = TableOf(tableId);
  return table && table->has(id);
}

// The record becomes the current one of its table; eInvalidInput, nothing changed, when the table does
// not hold it.
Acad::ErrorStatus SetCurrent(kvs::standin::host::DrawingIds& ids, AcDbObjectId kvs::standin::host::DrawingIds::*table,
                             AcDbObjectId kvs::standin::host::DrawingIds::*current, AcDbObjectId id) {
  // The two member pointers pick which table is searched and which current id is replaced, so one
  // routine serves several kinds of record. For setCeltype they are linetypeTable and celtype: the
  // id must be in the linetype table before celtype is overwritten.
  if (!HoldsRecord(ids.*table, id)) return Acad::eInvalidInput;
  ids.*current = id;
  return Acad::eOk;
}

}  // namespace

// The table getters share one path: the matching id method finds the table through DefaultDrawing,
// and acdbOpenObject opens it in the requested mode and supplies the status. As usual in
// ObjectARX, the caller closes what was opened.
Acad::ErrorStatus AcDbDatabase::getLayerTable(AcDbLayerTable*& table, AcDb::OpenMode mode) {
  return acdbOpenObject(table, layerTableId(), mode);
}
Acad::ErrorStatus AcDbDatabase::getLinetypeTable(AcDbLinetypeTable*& table, AcDb::OpenMode mode) {
  return acdbOpenObject(table, linetypeTableId(), mode);
}
Acad::ErrorStatus AcDbDatabase::getTextStyleTable(AcDbTextStyleTable*& table, AcDb::OpenMode mode) {
  return acdbOpenObject(table, textStyleTableId(), mode);
}
Acad::ErrorStatus AcDbDatabase::getDimStyleTable(AcDbDimStyleTable*& table, AcDb::OpenMode mode) {
  return acdbOpenObject(table, dimStyleTableId(), mode);
}
Acad::ErrorStatus AcDbDatabase::getRegAppTable(AcDbRegAppTable*& table, AcDb::OpenMode mode) {
  return acdbOpenObject(table, regAppTableId(), mode);
}
Acad::ErrorStatus AcDbDatabase::getBlockTable(AcDbBlockTable*& table, AcDb::OpenMode mode) {
  return acdbOpenObject(table, blockTableId(), mode);
}
Acad::ErrorStatus AcDbDatabase::getNamedObjectsDictionary(AcDbDictionary*& dictionary, AcDb::OpenMode mode) {
  return acdbOpenObject(dictionary, namedObjectsDictionaryId(), mode);
}

AcDbObjectId AcDbDatabase::layerTableId() { return DefaultDrawing::Of(*this).layerTable; }
AcDbObjectId AcDbDatabase::linetypeTableId() { return DefaultDrawing::Of(*this).linetypeTable; }
AcDbObjectId AcDbDatabase::textStyleTableId() { return DefaultDrawing::Of(*this).textStyleTable; }
// Dimension styles are reached through WithDimStyles instead of Of. The dimstyle getter and setter
// use the same entry, so the table and its current record come from the same preparation.
AcDbObjectId AcDbDatabase::dimStyleTableId() { return DefaultDrawing::WithDimStyles(*this).dimStyleTable; }
AcDbObjectId AcDbDatabase::regAppTableId() { return DefaultDrawing::Of(*this).regAppTable; }
AcDbObjectId AcDbDatabase::blockTableId() { return DefaultDrawing::Of(*this).blockTable; }
AcDbObjectId AcDbDatabase::namedObjectsDictionaryId() { return DefaultDrawing::Of(*this).namedObjects; }

AcDbObjectId AcDbDatabase::clayer() { return DefaultDrawing::Of(*this).clayer; }

// Does not go through SetCurrent because a layer has one more condition: a frozen layer cannot be
// made current, even though its table holds it.
Acad::ErrorStatus AcDbDatabase::setClayer(AcDbObjectId id) {
  // Bound by reference, since the assignment to clayer below must reach the drawing's stored ids
  // and not a copy.
  auto& ids = DefaultDrawing::Of(*this);
  if (!HoldsRecord(ids.layerTable, id)) return Acad::eInvalidInput;
  // Reached only for an id the layer table holds and that is not erased, which is what allows the
  // stub to be dereferenced.
  const auto* layer = AcDbLayerTableRecord::cast(ObjectAccess::Stub(id)->object);
  if (!layer || layer->isFrozen()) return Acad::eInvalidInput;
  ids.clayer = id;
  return Acad::eOk;
}

AcDbObjectId AcDbDatabase::celtype() { return DefaultDrawing::Of(*this).celtype; }

Acad::ErrorStatus AcDbDatabase::setCeltype(AcDbObjectId id) {
  return SetCurrent(DefaultDrawing::Of(*this), &DrawingIds::linetypeTable, &DrawingIds::celtype, id);
}

AcDbObjectId AcDbDatabase::textstyle() { return DefaultDrawing::Of(*this).textstyle; }

Acad::ErrorStatus AcDbDatabase::setTextstyle(AcDbObjectId id) {
  const Acad::ErrorStatus status =
      SetCurrent(DefaultDrawing::Of(*this), &DrawingIds::textStyleTable, &DrawingIds::textstyle, id);
  // Announced after the id has been stored, so a listener that reads the current style sees the
  // new one. A refused id announces nothing. Setting the style that is already current still
  // counts as a change.
  if (status == Acad::eOk) kvs::standin::host::HeaderVariableChanged(*this, u"TEXTSTYLE");
  return status;
}

AcDbObjectId AcDbDatabase::dimstyle() { return DefaultDrawing::WithDimStyles(*this).dimstyle; }

// Works as setTextstyle does, but on the ids from WithDimStyles, so the dimension style table is
// looked up the same way as in dimStyleTableId.
Acad::ErrorStatus AcDbDatabase::setDimstyle(AcDbObjectId id) {
  const Acad::ErrorStatus status =
      SetCurrent(DefaultDrawing::WithDimStyles(*this), &DrawingIds::dimStyleTable, &DrawingIds::dimstyle, id);
  if (status == Acad::eOk) kvs::standin::host::HeaderVariableChanged(*this, u"DIMSTYLE");
  return status;
}

AcDbObjectId AcDbDatabase::byLayerLinetype() { return DefaultDrawing::Of(*this).byLayer; }
AcDbObjectId AcDbDatabase::byBlockLinetype() { return DefaultDrawing::Of(*this).byBlock; }
AcDbObjectId AcDbDatabase::continuousLinetype() { return DefaultDrawing::Of(*this).continuous; }

// Follows the tilemode setting at the moment of the call: on gives model space, off gives paper
// space. The answer is not stored, so callers should ask again after tilemode changes.
AcDbObjectId AcDbDatabase::currentSpaceId() { return tilemode() ? modelSpaceId() : paperSpaceId(); }
AcDbObjectId AcDbDatabase::modelSpaceId() { return DefaultDrawing::Of(*this).modelSpace; }
AcDbObjectId AcDbDatabase::paperSpaceId() { return DefaultDrawing::Of(*this).paperSpace; }

Acad::ErrorStatus AcDbDatabase::getViewportTable(AcDbViewportTable*& table, AcDb::OpenMode mode) {
  return acdbOpenObject(table, viewportTableId(), mode);
}

// The viewport table and the layout dictionary both come from WithLayouts, whereas the two space
// ids above need only Of. Asking for either can therefore cause the layouts to be made.
AcDbObjectId AcDbDatabase::viewportTableId() { return DefaultDrawing::WithLayouts(*this).viewportTable; }

Acad::ErrorStatus AcDbDatabase::getLayoutDictionary(AcDbDictionary*& dictionary, AcDb::OpenMode mode) {
  return acdbOpenObject(dictionary, layoutDictionaryId(), mode);
}

AcDbObjectId AcDbDatabase::layoutDictionaryId() { return DefaultDrawing::WithLayouts(*this).layoutDictionary; }
