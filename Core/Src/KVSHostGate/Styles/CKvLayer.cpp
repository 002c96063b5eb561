// One layer of a drawing: read from and written back to its host record.
#include "Styles/CKvLayer.h"

#include "EntCvt/CEntCvt.h"
#include "Styles/StyleTables.h"

#include <KvsDebug.h>

#include <Host/AcAp.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbXdata.h>

// Carries a layer's values between the host's layer table and this object. Load fills the members
// from the named record of the working database and leaves them untouched when the record cannot
// be opened. Setters such as SetColor change just the members; update then locks the drawing and
// stores them through Write, creating the record when the table has none of that name.
bool CKvLayer::Load(const WCHAR* name) {
  AcDbDatabase* pDb = KVS_WORKDB;
  if (!name || !*name || !pDb) return false;
  AcDbLayerTable* table = nullptr;
  if (pDb->getLayerTable(table, AcDb::kForRead) != Acad::eOk) return false;
  AcDbLayerTableRecord* record = nullptr;
  const Acad::ErrorStatus es = table->getAt(name, record, AcDb::kForRead);
  table->close();
  if (es != Acad::eOk) return false;
  const ACHAR* recordName = nullptr;
  // The record's own spelling of the name is preferred; the requested one is the fallback.
  m_stName = record->getName(recordName) == Acad::eOk && recordName && *recordName ? recordName : name;
  m_color = CEntCvt::ColorFromAc(record->color());
  m_lineWeight = CEntCvt::LineWeightFromAc(record->lineWeight());
  m_bFrozen = record->isFrozen();
  m_bLocked = record->isLocked();
  m_bPlottable = record->isPlottable();
  m_bOff = record->isOff();
  // The host hands over an allocated string, so it is copied and then freed with acutDelString.
  ACHAR* description = record->description();
  m_stDescription = description ? description : u"";
  acutDelString(description);
  m_stLinetype = kvs::gate::SymbolRecordName(record->linetypeObjectId());
  record->close();
  return true;
}

HRESULT CKvLayer::QueryInterface(REFIID riid, void** ppv) {
  if (ppv && riid == IID_IKvLayer) {
    *ppv = static_cast<IKvLayer*>(this);
    // The pointer handed out counts as a new reference, which the caller must release.
    AddRef();
    return S_OK;
  }
  return IKvLayer::QueryInterface(riid, ppv);
}

// The four listed values are ignored and the earlier colour stays; any other value is stored as it
// is.
void CKvLayer::SetColor(DWORD colour) {
  switch (colour) {
    case 0xFC000000:
    case 0xFD000000:
    case 0xFE000000:
    case 0xFF000000:
      return;
    default:
      m_color = colour;
  }
}

// Stops at the first value the host refuses, so the record may then be partly changed. An unset
// colour or a null linetype leaves the record's own in place.
Acad::ErrorStatus CKvLayer::Write(AcDbLayerTableRecord* record, const AcDbObjectId& linetype) const {
  if (const Acad::ErrorStatus es = record->setName(m_stName); es != Acad::eOk) return es;
  if (m_color != kNoColor) record->setColor(CEntCvt::ColorToAc(m_color));
  if (const Acad::ErrorStatus es = record->setLineWeight(CEntCvt::LineWeightToAc(m_lineWeight)); es != Acad::eOk)
    return es;
  record->setIsFrozen(m_bFrozen);
  record->setIsLocked(m_bLocked);
  record->setIsPlottable(m_bPlottable);
  record->setIsOff(m_bOff);
  if (const Acad::ErrorStatus es = record->setDescription(m_stDescription); es != Acad::eOk) return es;
  if (linetype.isNull()) return Acad::eOk;
  return record->setLinetypeObjectId(linetype);
}

HRESULT CKvLayer::update() {
  AcDbDatabase* pDb = KVS_WORKDB;
  RETERRIF(m_stName.IsEmpty() || !pDb, E_INVALIDARG);
  AcAxDocLock lock(pDb);
  // eNoDocument is accepted because a database without a document has nothing to lock.
  RETERRIF(lock.lockStatus() != Acad::eOk && lock.lockStatus() != Acad::eNoDocument, E_FAIL);
  AcDbLayerTable* pLT = nullptr;
  RETERRIF(Acad::eOk != pDb->getLayerTable(pLT, AcDb::kForWrite), E_FAIL);
  const AcDbObjectId linetype = CEntCvt::GetLinetypeIdByName(m_stLinetype, pDb, true);
  // The values are tried on a scratch record first, so a value the host refuses leaves an existing
  // record as it was and adds no new one.
  AcDbLayerTableRecord scratch;
  // The table is open for writing, so this early exit has to close it too.
  if (Write(&scratch, linetype) != Acad::eOk) {
    pLT->close();
    RETERR(E_FAIL);
  }
  AcDbLayerTableRecord* pLTR = nullptr;
  const bool existing = pLT->getAt(m_stName, pLTR, AcDb::kForWrite) == Acad::eOk;
  if (!existing) pLTR = new AcDbLayerTableRecord;
  HRESULT hr = S_OK;
  // The real record can still refuse what the scratch one took, for instance a name that clashes
  // within the table.
  if (Write(pLTR, linetype) != Acad::eOk) {
    LOGERR(E_FAIL);
    hr = E_FAIL;
    if (!existing) {
      // Until the table takes it, a new record belongs to this method and is deleted; the null
      // pointer then skips the close below.
      delete pLTR;
      pLTR = nullptr;
    }
  } else if (!existing) {
    AcDbObjectId id;
    if (pLT->add(id, pLTR) != Acad::eOk) {
      LOGERR(E_FAIL);
      hr = E_FAIL;
      delete pLTR;
      pLTR = nullptr;
    }
  }
  // Reached by an existing record, even after a failed write, and by a newly added one, which the
  // database now owns.
  if (pLTR) pLTR->close();
  pLT->close();
  return hr;
}
