// Linetype codes: standard codes through the style manager's names, other host linetypes through codes
// handed out by the module from 1001 upward.
#include "EntCvt/CEntCvt.h"

#include "EntCvt/EntCvtStyleNames.h"

#include <KvTyp/KvTyp.h>

#include <Host/AcAp.h>
#include <Host/AcDbSymbolTables.h>

#include <map>
#include <string>

namespace {

// The codes handed out so far, both ways; emptied at every command end, and with the counter when the
// module attaches and detaches.
struct HandedOutCodes {
  // The two maps are written and cleared together. byId gives a linetype the same code when it is
  // asked for again; byCode leads from the code back to the linetype.
  std::map<Adesk::IntPtr, std::int32_t> byId;
  std::map<std::int32_t, AcDbObjectId> byCode;
  // Raised before use, so the first code handed out is 1001.
  std::int32_t counter = 1000;
};
HandedOutCodes& Codes() {
  static HandedOutCodes codes;
  return codes;
}

// These codes all resolve to the database's continuous linetype, without a name look-up.
bool IsContinuousCode(std::int32_t code) {
  switch (code) {
    case 1: case 2: case 7: case 101: case 102: case 107:
      return true;
    default:
      return false;
  }
}

// The working database can be null too, so callers test the result.
AcDbDatabase* OrWorking(AcDbDatabase* database) {
  return database ? database : acdbHostApplicationServices()->workingDatabase();
}

// A standard name looked up in an external reference's database carries the reference's block name.
std::u16string NameInDatabase(AcDbDatabase* database, const std::u16string& standardName) {
  // Continuous is looked up without a prefix in every database.
  if (kvs::gate::EqualNoCase(standardName, kvs::gate::kContinuous)) return standardName;
  const std::u16string prefix = kvs::gate::XrefNamePrefix(database);
  // With the prefix "PLAN", "DASHED" becomes "PLAN|DASHED".
  return prefix.empty() ? standardName : prefix + u"|" + standardName;
}

}  // namespace

// Resolves by-layer, by-block and continuous codes from the database itself, then standard codes
// by name, and takes any other code as a handed-out one. Nothing is loaded here: a linetype the
// drawing lacks gives a null id.
AcDbObjectId CEntCvt::GetLinetypeId(std::int32_t code, AcDbDatabase* database) {
  database = OrWorking(database);
  if (!database) return {};
  if (code == KVS_LT_BYLAYER) return database->byLayerLinetype();
  if (code == KVS_LT_BYBLOCK) return database->byBlockLinetype();
  if (IsContinuousCode(code)) return database->continuousLinetype();

  AcDbLinetypeTable* table = nullptr;
  if (database->getLinetypeTable(table, AcDb::kForRead) != Acad::eOk) return {};
  AcDbObjectId id;
  std::u16string name;
  if (!kvs::gate::StandardLinetypeName(code, name)) {
    auto found = Codes().byCode.find(code);
    // A code may have been handed out for a linetype of another drawing, or for one erased since;
    // has() and the erased test turn both into a null id.
    if (found != Codes().byCode.end() && table->has(found->second) && !found->second.isErased())
      id = found->second;
  } else if (table->getAt(NameInDatabase(database, name).c_str(), id) != Acad::eOk) {
    id.setNull();
  }
  table->close();
  return id;
}

// Returns 0 for an id that cannot be opened, is no linetype or has no name. Standard names are
// tried before the handed-out codes, so a code from the counter is given only to linetypes the
// standard does not know.
std::int32_t CEntCvt::GetLinetypeCode(const AcDbObjectId& linetypeId) {
  AcDbObject* object = nullptr;
  if (acdbOpenObject(object, linetypeId, AcDb::kForRead) != Acad::eOk) return 0;
  std::u16string name;
  if (auto* record = AcDbLinetypeTableRecord::cast(object)) {
    const ACHAR* text = nullptr;
    // Copied into a string of its own while the record is open, because the name is used after the
    // close.
    if (record->getName(text) == Acad::eOk && text) name = text;
  }
  object->close();
  if (name.empty()) return 0;

  AcDbDatabase* database = linetypeId.database();
  if (database && linetypeId == database->byLayerLinetype()) return KVS_LT_BYLAYER;
  if (database && linetypeId == database->byBlockLinetype()) return KVS_LT_BYBLOCK;
  std::int32_t code = 0;
  if (kvs::gate::StandardLinetypeCode(name, code)) return code;

  HandedOutCodes& codes = Codes();
  auto found = codes.byId.find(linetypeId.asOldId());
  if (found != codes.byId.end()) return found->second;
  // The first unknown linetype gets 1001 and the next 1002; asking for the first again returns
  // 1001 from byId.
  code = ++codes.counter;
  codes.byId[linetypeId.asOldId()] = code;
  codes.byCode[code] = linetypeId;
  return code;
}

// Looks in the drawing first and searches the support folders only when load is set, since that
// search can add a linetype to the drawing.
AcDbObjectId CEntCvt::GetLinetypeIdByName(const WCHAR* name, AcDbDatabase* database, bool load) {
  database = OrWorking(database);
  if (!database || !name || !*name) return {};
  if (kvs::gate::EqualNoCase(name, kvs::gate::kByBlock)) return database->byBlockLinetype();
  if (kvs::gate::EqualNoCase(name, kvs::gate::kByLayer)) return database->byLayerLinetype();

  AcDbObjectId id;
  AcDbLinetypeTable* table = nullptr;
  if (database->getLinetypeTable(table, AcDb::kForRead) == Acad::eOk) {
    if (table->getAt(name, id, true) != Acad::eOk) id.setNull();
    // Closed before the folder search, because loading a linetype writes to this table.
    table->close();
  }
  if (!id.isNull() || !load) return id;

  std::vector<std::u16string> folders;
  GetSupportFolders(folders);
  AcApDocument* document = acDocManager->document(database);
  // A database without a document needs no lock, and a refused lock does not stop the search; the
  // flag records whether there is a lock to release.
  const bool locked = document && acDocManager->lockDocument(document) == Acad::eOk;
  for (const auto& folder : folders) {
    id = FindLinetypeInFolder(folder.c_str(), name, database);
    // Leaves the loop rather than the method, so the unlock below still runs.
    if (!id.isNull()) break;
  }
  if (locked) acDocManager->unlockDocument(document);
  return id;
}

// The counter keeps running, so a code held from before finds nothing instead of another linetype.
void CEntCvt::ForgetLinetypeCodes() {
  Codes().byId.clear();
  Codes().byCode.clear();
}

// Numbering starts over at 1001, so codes kept from before the reset may come to stand for other
// linetypes and must not be used.
void kvs::gate::ResetLinetypeCodes() {
  Codes().byId.clear();
  Codes().byCode.clear();
  Codes().counter = 1000;
}
