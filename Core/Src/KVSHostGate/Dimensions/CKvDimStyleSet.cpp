// Giving a host dimension its dimension style by name.
#include <Host/AcDbDimensions.h>
#include <Host/AcDbSymbolTables.h>
#include <KvsDebug.h>

#include "Dimensions/CKvDimStyle.h"

namespace {

// Closes an open table when the scope ends, on every path.
class TableCloser {
 public:
  explicit TableCloser(AcDbSymbolTable*& table) : m_table(table) {}
  ~TableCloser() {
    if (m_table) m_table->close();
  }
  TableCloser(const TableCloser&) = delete;
  TableCloser& operator=(const TableCloser&) = delete;

 private:
  AcDbSymbolTable*& m_table;
};

}  // namespace

HRESULT SetDimStyle(AcDbDimension* pDim, const WCHAR* name, AcDbDatabase* database, bool copyValues) {
  RETERRIF(!pDim, E_INVALIDARG);
  AcDbDatabase* pDB = database ? database : pDim->database();
  RETERRIF(!pDB, E_FAIL);
  AcDbDimStyleTable* pDST = nullptr;
  AcDbSymbolTable* pTable = nullptr;
  TableCloser closer(pTable);
  RETERRIF(Acad::eOk != pDB->getDimStyleTable(pDST, AcDb::kForRead), E_FAIL);
  pTable = pDST;
  KvsStringW stStyle(name);
  if (!pDST->has(stStyle)) {
    const int dollar = stStyle.ReverseFind(u'$');
    if (dollar > 0) stStyle = stStyle.Left(dollar);
  }
  AcDbObjectId idStyle;
  RETERRIF(Acad::eOk != pDST->getAt(stStyle, idStyle), E_FAIL);
  // The dimension's own refusals are failures too, not a silent success; a refused copy puts the
  // earlier style back.
  const AcDbObjectId idPrevious = pDim->dimensionStyle();
  RETERRIF(Acad::eOk != pDim->setDimensionStyle(idStyle), E_FAIL);
  const Acad::ErrorStatus esCopy = copyValues ? pDim->setDimstyleData(idStyle) : Acad::eOk;
  if (Acad::eOk != esCopy) (void)pDim->setDimensionStyle(idPrevious);  // the style the host held
  RETERRIF(Acad::eOk != esCopy, E_FAIL);
  return S_OK;
}
