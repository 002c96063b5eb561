// The display names of a drawing's linetypes.
#include "Styles/CKvLinetypeList.h"

#include "EntCvt/EntCvtStyleNames.h"

#include <KvsDebug.h>

#include <Host/AcDb.h>
#include <Host/AcDbSymbolTables.h>

#include <memory>

// Keeps the display names of one database's linetypes and rebuilds them only when needed. Init
// compares the database, the flag and the shared generation value with those of the last build; on
// a difference it puts the fixed entries first, through LinetypeDisplayName, and the record names
// behind them. The combo box uses the same function when drawing an item.
KvsStringW kvs::gate::LinetypeDisplayName(const WCHAR* name) {
  if (!name || !*name) {
    const std::u16string& byObject = GetStandardNames()[kStdLocalByObject];
    return KvsStringW(byObject.empty() ? u"ByObject" : byObject.c_str());
  }
  return KvsStringW(ToLocalStandardName(name).c_str());
}

HRESULT CKvLinetypeList::Init(AcDbDatabase* pDb, bool useByObject) {
  RETERRIF(!pDb, E_FAIL);
  const std::int32_t stamp = kvs::gate::GenerationValue();
  if (pDb == m_pDb && useByObject == m_useByObject && stamp == m_stamp) return 1;

  m_pDb = pDb;
  m_useByObject = useByObject;
  m_stamp = stamp;
  m_names.RemoveAll();

  AcDbLinetypeTable* pLTT = nullptr;
  RETERRIF(Acad::eOk != pDb->getLinetypeTable(pLTT, AcDb::kForRead), E_FAIL);
  AcDbSymbolTableIterator* made = nullptr;
  const Acad::ErrorStatus status = pLTT->newIterator(made);
  pLTT->close();
  RETERRIF(Acad::eOk != status, E_FAIL);
  std::unique_ptr<AcDbSymbolTableIterator> pLTI(made);

  if (useByObject) m_names.Add(kvs::gate::LinetypeDisplayName(u""));
  for (const char16_t* name : {kvs::gate::kByLayer, kvs::gate::kByBlock, kvs::gate::kContinuous})
    m_names.Add(kvs::gate::LinetypeDisplayName(name));
  // Index of the first record name, 3 or with useByObject 4; sorting from here leaves the fixed
  // entries at the top in their own order.
  const int first = m_names.GetSize();

  for (; !pLTI->done(); pLTI->step()) {
    AcDbLinetypeTableRecord* pLTR = nullptr;
    CONTINUEERRIF(Acad::eOk != pLTI->getRecord(pLTR, AcDb::kForRead), E_FAIL);
    const ACHAR* name = nullptr;
    if (!pLTR->isDependent() && pLTR->getName(name) == Acad::eOk) m_names.Add(KvsStringW(name));
    pLTR->close();
  }
  if (m_names.GetSize() > first) m_names.Sort(first);
  return S_OK;
}
