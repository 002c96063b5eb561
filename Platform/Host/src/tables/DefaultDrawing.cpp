// A database's default drawing, built on first need, and the database's table and current-id calls.
#include "tables/DefaultDrawing.h"

#include "db/ObjectAccess.h"

#include <Host/AcDbDictionary.h>
#include <Host/AcDbLayout.h>
#include <Windows/Strings.h>

#include <unordered_map>

namespace kvs::standin::host {

namespace {

// Never destroyed: databases may be deleted at process exit. An entry whose ids went stale (its
// database was deleted, another took the address) is rebuilt.
std::unordered_map<const AcDbDatabase*, DrawingIds>& Drawings() {
  // An unordered_map keeps references to its elements valid when it grows, so the DrawingIds&
  // handed out by Of and Entry survive entries added for other databases.
  static auto* drawings = new std::unordered_map<const AcDbDatabase*, DrawingIds>;
  return *drawings;
}

}  // namespace

DrawingIds& DefaultDrawing::Of(AcDbDatabase& database) {
  DrawingIds& ids = Drawings()[&database];
  // One test covers both a new entry, whose ids are still null, and a stale one.
  if (ids.blockTable.database() != &database) {
    // Build fills only part of the struct. Without this reset a leftover dimStyleTable or
    // viewportTable id would make WithDimStyles or WithLayouts return early with ids of the former
    // database.
    ids = DrawingIds{};
    Build(database, ids);
  }
  return ids;
}

// When there is no entry yet, operator[] adds one with null ids. Of will build the drawing over it
// later unless blockTable has by then been set to an id of this database.
DrawingIds& DefaultDrawing::Entry(AcDbDatabase& database) { return Drawings()[&database]; }

// Puts the object straight into the database's object table, without going through a symbol
// table's or dictionary's own add call. It ends up closed and marked unmodified, so callers go on
// with the returned id. Only the owner id is set here; listing the object in its owner is the
// caller's part.
AcDbObjectId DefaultDrawing::AddSilently(AcDbDatabase& database, AcDbObject* object, AcDbObjectId owner) {
  object->setOwnerId(owner);
  AcDbStub* stub = ObjectAccess::Table(database).Add(object);
  ObjectAccess::MakeResident(*object, stub);
  ObjectAccess::SetModified(*object, false);
  ObjectAccess::Close(*object);
  return ObjectAccess::Id(stub);
}

AcDbObjectId DefaultDrawing::AddRecord(AcDbDatabase& database, AcDbObjectId tableId, AcDbSymbolTableRecord* record,
                                       const ACHAR* name) {
  record->setName(name);
  const AcDbObjectId id = AddSilently(database, record, tableId);
  // AddSilently told the record its owner but not the owner its record. Without this line the
  // record would be in the database yet absent from its table's m_records. No check for a record
  // of the same name is made.
  static_cast<AcDbSymbolTable*>(ObjectAccess::Stub(tableId)->object)->m_records.push_back(id);
  return id;
}

// Tables come before their records, because AddRecord reaches the table through its stub. Handles
// depend on the order in which objects are added, so a new object belongs after the present ones.
void DefaultDrawing::Build(AcDbDatabase& database, DrawingIds& ids) {
  const AcDbObjectId none;
  ids.blockTable = AddSilently(database, new AcDbBlockTable, none);
  ids.layerTable = AddSilently(database, new AcDbLayerTable, none);
  ids.linetypeTable = AddSilently(database, new AcDbLinetypeTable, none);
  ids.textStyleTable = AddSilently(database, new AcDbTextStyleTable, none);
  ids.regAppTable = AddSilently(database, new AcDbRegAppTable, none);
  ids.namedObjects = AddSilently(database, new AcDbDictionary, none);

  ids.modelSpace = AddRecord(database, ids.blockTable, new AcDbBlockTableRecord, ACDB_MODEL_SPACE);
  ids.paperSpace = AddRecord(database, ids.blockTable, new AcDbBlockTableRecord, ACDB_PAPER_SPACE);

  ids.byBlock = AddRecord(database, ids.linetypeTable, new AcDbLinetypeTableRecord, u"ByBlock");
  ids.byLayer = AddRecord(database, ids.linetypeTable, new AcDbLinetypeTableRecord, u"ByLayer");
  auto* continuous = new AcDbLinetypeTableRecord;
  continuous->setComments(u"Solid line");
  ids.continuous = AddRecord(database, ids.linetypeTable, continuous, u"Continuous");

  auto* layer = new AcDbLayerTableRecord;
  AcCmColor white;
  white.setColorIndex(7);
  layer->setColor(white);
  // The id must exist by now, which is why the linetypes are added before the layer.
  layer->setLinetypeObjectId(ids.continuous);
  ids.layerZero = AddRecord(database, ids.layerTable, layer, u"0");

  auto* standard = new AcDbTextStyleTableRecord;
  standard->setFileName(u"txt");
  ids.standardStyle = AddRecord(database, ids.textStyleTable, standard, u"Standard");

  AddRecord(database, ids.regAppTable, new AcDbRegAppTableRecord, u"ACAD");

  // The current ids start out as the standard records: layer "0", linetype ByLayer and text style
  // "Standard".
  ids.clayer = ids.layerZero;
  ids.celtype = ids.byLayer;
  ids.textstyle = ids.standardStyle;
}

DrawingIds& DefaultDrawing::WithDimStyles(AcDbDatabase& database) {
  DrawingIds& ids = Of(database);
  // The table's id doubles as the sign that this part was built, so a second call adds nothing.
  if (!ids.dimStyleTable.isNull()) return ids;
  ids.dimStyleTable = AddSilently(database, new AcDbDimStyleTable, AcDbObjectId());
  ids.standardDimStyle = AddRecord(database, ids.dimStyleTable, new AcDbDimStyleTableRecord, u"Standard");
  ids.dimstyle = ids.standardDimStyle;
  return ids;
}

DrawingIds& DefaultDrawing::WithLayouts(AcDbDatabase& database) {
  DrawingIds& ids = Of(database);
  if (!ids.viewportTable.isNull()) return ids;
  ids.viewportTable = AddSilently(database, new AcDbViewportTable, AcDbObjectId());
  ids.activeViewport = AddRecord(database, ids.viewportTable, new AcDbViewportTableRecord, u"*Active");
  // The dictionary must exist before AddLayout runs, since that owns its layouts by
  // ids.layoutDictionary and lists them there. Its own entry in the named objects is pushed by
  // hand, as AddSilently sets only the owner.
  ids.layoutDictionary = AddSilently(database, new AcDbDictionary, ids.namedObjects);
  static_cast<AcDbDictionary*>(ObjectAccess::Stub(ids.namedObjects)->object)
      ->m_entries.push_back({u"ACAD_LAYOUT", ids.layoutDictionary});
  ids.modelLayout = AddLayout(database, ids, u"Model", ids.modelSpace, 0);
  ids.paperLayout = AddLayout(database, ids, u"Layout1", ids.paperSpace, 1);
  return ids;
}

// Ties a layout and its space together in both directions: the layout names the block record, and
// the block record's m_layoutId names the layout. The second link can only be made once
// AddSilently has given the layout its id.
AcDbObjectId DefaultDrawing::AddLayout(AcDbDatabase& database, DrawingIds& ids, const ACHAR* name, AcDbObjectId space,
                                       int tabOrder) {
  auto* layout = new AcDbLayout;
  layout->setLayoutName(name);
  layout->setBlockTableRecordId(space);
  layout->setTabOrder(tabOrder);
  const AcDbObjectId id = AddSilently(database, layout, ids.layoutDictionary);
  static_cast<AcDbDictionary*>(ObjectAccess::Stub(ids.layoutDictionary)->object)->m_entries.push_back({name, id});
  static_cast<AcDbBlockTableRecord*>(ObjectAccess::Stub(space)->object)->m_layoutId = id;
  return id;
}

AcDbObjectId DefaultDrawing::AddPaperLayout(AcDbDatabase& database, const ACHAR* name) {
  DrawingIds& ids = WithLayouts(database);
  auto* dictionary = static_cast<AcDbDictionary*>(ObjectAccess::Stub(ids.layoutDictionary)->object);
  // The number of entries is the next tab order: with "Model" at 0 and "Layout1" at 1, the next
  // layout gets 2.
  const int tabOrder = static_cast<int>(dictionary->m_entries.size());
  // The first free number from the count of paper layouts on: a deleted layout's record may hold the
  // count's own.
  const auto* table = static_cast<const AcDbSymbolTable*>(ObjectAccess::Stub(ids.blockTable)->object);
  std::u16string spaceName;
  AcDbObjectId holder;
  // Two entries are discounted for "Model" and "Layout1". With two entries the first name tried is
  // "*Paper_Space0", with three "*Paper_Space1"; a name already held moves the search on by one.
  for (int n = tabOrder - 2;; ++n) {
    spaceName = u"*Paper_Space" + kvs::standin::FromUtf8(std::to_string(n));
    if (table->getAt(spaceName.c_str(), holder, true) != Acad::eOk) break;
  }
  const AcDbObjectId space = AddRecord(database, ids.blockTable, new AcDbBlockTableRecord, spaceName.c_str());
  return AddLayout(database, ids, name, space, tabOrder);
}

}  // namespace kvs::standin::host
