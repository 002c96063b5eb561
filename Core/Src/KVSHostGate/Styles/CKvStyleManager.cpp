// The style manager: construction, text styles and dimension styles.
#include "Styles/CKvStyleManager.h"

#include "Dimensions/CKvDimStyle.h"
#include "Documents/CKvDocument.h"
#include "Documents/CKvDocumentManager.h"
#include "EntCvt/EntCvtStyleNames.h"
#include "Styles/CKvTextStyle.h"
#include "Styles/StandardStyles.h"
#include "Styles/StyleTables.h"

#include <KvsDebug.h>

#include <Host/AcAp.h>
#include <Host/AcDbSymbolTables.h>

#include <string_view>

using kvs::gate::TraceStyleTable;

namespace {

// Answers the text and dimension style slots straight from the host's symbol tables, with no list
// kept between calls. Lookups turn a name into a style object, and the name lists come from one
// walk over a table with a filter that decides which records a user may see. CreateTextStyle is
// the one method here that adds to the drawing: it checks the name, adds a record under a document
// lock, and reads the result back through GetTextStyle. Each table is opened and closed within a
// single call.
constexpr double kStandardObliquing = 0.2617993877991494;  // 15 degrees

// Whether a text style table of the database holds the name; false when it cannot be read.
bool HasTextStyle(AcDbDatabase* database, const WCHAR* name) {
  AcDbTextStyleTable* table = nullptr;
  if (database->getTextStyleTable(table, AcDb::kForRead) != Acad::eOk) return false;
  const bool has = table->has(name);
  table->close();
  return has;
}

// A host child dimension style: the tail after the last "$" is exactly one of 0, 2, 3, 4, 6, 7.
bool IsChildDimStyleName(std::u16string_view name) {
  // "ISO$2" has its last "$" at 3 and a size of 5, so the tail is one character, 2, and the name
  // is a child. "ISO$1" fails on the digit and "ISO$10" on the length.
  const std::size_t dollar = name.rfind(u'$');
  if (dollar == std::u16string_view::npos || name.size() - dollar != 2) return false;
  return std::u16string_view(u"023467").find(name[dollar + 1]) != std::u16string_view::npos;
}

// A snapshot of the named dimension style of the working database; empty when the read fails.
IKvStyleManager::DimStylePtr ReadDimStyle(const KvsStringW& name) {
  MObjPtr<CKvDimStyle> style(new CKvDimStyle);
  if (FAILED(style->ReadDimStyle(name))) return IKvStyleManager::DimStylePtr();
  return IKvStyleManager::DimStylePtr(static_cast<IKvDimStyle*>(style.p));
}

}  // namespace

// The old pointer is saved in the initialiser list, before the body overwrites it.
CKvStyleManager::CKvStyleManager() : m_previous(gpKvStyleManager) {
  gpKvStyleManager = this;
}

CKvStyleManager::~CKvStyleManager() {
  // When a later manager has installed itself meanwhile, the global pointer is left to that one.
  if (gpKvStyleManager == this) gpKvStyleManager = m_previous;
}

AcDbDatabase* CKvStyleManager::CurrentDatabase() {
  return gKvDocManager.GetCurrentDatabase();
}

AcDbDatabase* CKvStyleManager::DocumentDatabase(IKvDocument* document) {
  const CKvDocument* implementation = document ? AsDocument(document) : nullptr;
  return implementation ? implementation->m_pDbBase : nullptr;
}

// ---- Text styles ------------------------------------------------------------------------------------

IKvStyleManager::TextStylePtr CKvStyleManager::GetTextStyle(const WCHAR* name) {
  AcDbDatabase* pDb = CurrentDatabase();
  RETERRIF3(!pDb, E_FAIL, TextStylePtr());
  // A null or empty name means the standard style, not the one current in the drawing.
  const KvsStringW stName = name && *name ? KvsStringW(name) : CurrentTextStyle(true);
  return TextStylePtr(CKvTextStyle::Make(stName, pDb, true));
}

KvsStringW CKvStyleManager::CurrentTextStyle(bool standard) {
  if (standard) return KvsStringW(kvs::gate::GetStandardNames()[kvs::gate::kStdLocalStandard].c_str());
  AcDbDatabase* pDb = CurrentDatabase();
  return pDb ? kvs::gate::SymbolRecordName(pDb->textstyle()) : KvsStringW();
}

HRESULT CKvStyleManager::GetTextStyleNames(KvsArray<KvsStringW>& names) {
  // Emptied before anything can fail, so an error leaves an empty list rather than the names of an
  // earlier call.
  names.RemoveAll();
  AcDbDatabase* pDb = CurrentDatabase();
  RETERRIF(!pDb, E_FAIL);
  AcDbTextStyleTable* pTST = nullptr;
  if (pDb->getTextStyleTable(pTST, AcDb::kForRead) != Acad::eOk) {
    TraceStyleTable(u"Cant get AcDbTextStyleTable", __FILE__, __LINE__);
    return E_FAIL;
  }
  // The text style table also holds records for shape files, which are no text styles to choose
  // from; they are left out together with the records of external references.
  kvs::gate::AppendRecordNames(*pTST, names, [](const AcDbSymbolTableRecord& record) {
    const auto* style = AcDbTextStyleTableRecord::cast(&record);
    return !record.isDependent() && style && !style->isShapeFile();
  });
  pTST->close();
  return S_OK;
}

// S_OK means the style was made, S_FALSE that the name was already there and its record was left
// untouched. In both cases a requested style object is read back from the drawing, and *style is
// null after any failure.
HRESULT CKvStyleManager::CreateTextStyle(const WCHAR* name, IKvTextStyle** style) {
  if (style) *style = nullptr;
  if (!name || !*name) return E_INVALIDARG;
  const KvsStringW stName(name);
  RETERRIF(RTNORM != acdbSNValid(stName, TRUE), E_INVALIDARG);
  AcDbDatabase* pDb = CurrentDatabase();
  RETERRIF(!pDb, E_FAIL);
  HRESULT hr = S_FALSE;
  // Looked up with a read first, so an existing style needs neither the document lock nor the
  // table open for write.
  if (!HasTextStyle(pDb, stName)) {
    AcAxDocLock lock(pDb);
    AcDbTextStyleTable* pTST = nullptr;
    RETERRIF(Acad::eOk != pDb->getTextStyleTable(pTST, AcDb::kForWrite), E_FAIL);
    auto* pRecord = new AcDbTextStyleTableRecord;
    if (pRecord->setName(stName) != Acad::eOk) {
      // The record is not in the database yet, so it is deleted, not closed.
      delete pRecord;
      pTST->close();
      RETERR(E_FAIL);
    }
    FillStandardTextStyleRecord(pDb, pRecord, kStandardObliquing);
    const Acad::ErrorStatus es = pTST->add(pRecord);
    pTST->close();
    // Until add succeeds this method owns the record and must delete it; afterwards the database
    // owns it and it may only be closed.
    if (es != Acad::eOk) delete pRecord;
    RETERRIF(Acad::eOk != es, E_FAIL);
    pRecord->close();
    hr = S_OK;
  }
  if (style) {
    // stName is known not to be empty, so this cannot fall back to the standard style.
    TextStylePtr made = GetTextStyle(stName);
    RETERRIF(!made, E_FAIL);
    *style = made.Detach();
  }
  return hr;
}

// ---- Dimension styles -------------------------------------------------------------------------------

IKvStyleManager::DimStylePtr CKvStyleManager::GetDimStyle(const WCHAR* name) {
  AcDbDatabase* pDb = KVS_WORKDB;
  // The database is only tested here; ReadDimStyle finds the working one by itself.
  if (!pDb) return DimStylePtr();
  return ReadDimStyle(name && *name ? KvsStringW(name) : CurrentDimStyle(true));
}

KvsStringW CKvStyleManager::CurrentDimStyle(bool standard) {
  if (standard) return KvStyleManagerPrototype::CurrentDimStyle(true);
  AcDbDatabase* pDb = KVS_WORKDB;
  return pDb ? kvs::gate::SymbolRecordName(pDb->dimstyle()) : KvsStringW();
}

HRESULT CKvStyleManager::GetDimStyleNames(KvsArray<KvsStringW>& names) {
  names.RemoveAll();
  AcDbDatabase* pDb = KVS_WORKDB;
  RETERRIF(!pDb, E_FAIL);
  AcDbDimStyleTable* pDimStyleTable = nullptr;
  if (pDb->getDimStyleTable(pDimStyleTable, AcDb::kForRead) != Acad::eOk) {
    TraceStyleTable(u"Cant get pDimStyleTable", __FILE__, __LINE__);
    return E_FAIL;
  }
  kvs::gate::AppendRecordNames(*pDimStyleTable, names, [](const AcDbSymbolTableRecord& record) {
    const ACHAR* name = nullptr;
    // The name is tested for null before the child check, because a string_view must not be built
    // from a null pointer.
    return !record.isDependent() && record.getName(name) == Acad::eOk && name && !IsChildDimStyleName(name);
  });
  pDimStyleTable->close();
  return S_OK;
}
