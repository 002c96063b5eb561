// Dimension styles and the standard styles of a drawing.
#include "KVSHostGate/KvDimStyles.h"

#include "Dimensions/CKvDimStyle.h"
#include "Managers/UndoRecordingGuard.h"
#include "Styles/StandardStyles.h"
#include "Styles/StyleTables.h"

#include <KvTyp/KvTyp.h>
#include <KvsStrings.h>

#include <Host/AcAp.h>
#include <Host/AcDbSymbolTables.h>

namespace {

// The answer of RefreshDrawingStyles when there is no database at all.
constexpr HRESULT kNoDatabase = 124;

}  // namespace

// The id is written in two cases: the style was found, or the table lacks the name and the
// database's current style stands in. The second still answers eKeyNotFound, so a caller that
// accepts the substitute must not test for eOk alone.
Acad::ErrorStatus KvGetDimStyleId(AcDbObjectId& id, const WCHAR* name, AcDbDatabase* database) {
  AcDbDatabase* pDb = database;
  if (!pDb) return Acad::eInvalidInput;
  KvsStringW stName(name ? name : u"");
  // The style manager's current dimension style stands for an empty name.
  if (stName.IsEmpty() && gpKvStyleManager) stName = gpKvStyleManager->CurrentDimStyle(true);
  AcDbDimStyleTable* pDST = nullptr;
  const Acad::ErrorStatus opened = pDb->getDimStyleTable(pDST, AcDb::kForRead);
  if (opened != Acad::eOk) return opened;
  AcDbObjectId found;
  const Acad::ErrorStatus es = pDST->getAt(stName, found, true);
  // Closed before the status is looked at, so no outcome of getAt leaves the table open.
  pDST->close();
  if (es == Acad::eOk) id = found;
  if (es == Acad::eKeyNotFound) id = pDb->dimstyle();
  return es;
}

AcDbObjectId KvGetDimStyleIdByName(AcDbObjectId& id, const WCHAR* name, AcDbDatabase* database) {
  id = AcDbObjectId();
  // The status is dropped: an unknown name gives the database's current style, while other
  // failures leave the id null from the line above.
  KvGetDimStyleId(id, name, database);
  return id;
}

void KvSetCurrentDimStyle(const WCHAR* name) {
  AcDbDatabase* pDb = KVS_WORKDB;
  if (!name || !*name || !pDb) return;
  AcAxDocLock lock(pDb);
  // Declared after the lock and so destroyed before it: the guard ends while the document is still
  // locked.
  UndoRecordingGuard undo(pDb);
  AcDbDimStyleTable* pDST = nullptr;
  if (pDb->getDimStyleTable(pDST, AcDb::kForRead) != Acad::eOk) return;
  AcDbObjectId id;
  const Acad::ErrorStatus es = pDST->getAt(name, id);
  pDST->close();
  if (es != Acad::eOk || id.isNull()) return;
  // The variables are copied only once the style is accepted as current, so a refused style does
  // not overwrite them.
  if (pDb->setDimstyle(id) == Acad::eOk) (void)pDb->setDimstyleData(id);  // the style the drawing just took
}

HRESULT RefreshDrawingStyles(AcDbDatabase* database, bool refill, bool makeCurrent) {
  AcDbDatabase* pDb = database ? database : KVS_WORKDB;
  // 124 is a positive HRESULT, which FAILED does not catch; compare with S_OK.
  if (!pDb) return kNoDatabase;
  AcAxDocLock lock(pDb);
  LoadStandardLinetypes(pDb, 0);
  AcDbObjectId textStyleId;
  // Runs before the dimension styles because it supplies the text style id they are given.
  EnsureStandardTextStyle(pDb, refill, textStyleId, makeCurrent);
  EnsureStandardDimStyle(pDb, refill, textStyleId, makeCurrent);
  return S_OK;
}
