// Queries of block references and insertion units.
#include "PropManager2/BlockUnitQueries.h"

#include "PropManager2/PropertyState.h"
#include "PropManager2/StdListLookup.h"

#include <Host/AcDbBlockReference.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbXdata.h>
#include <KvsDebug.h>

#include <iterator>

namespace {

// Metres per insertion unit, indexed by the host's code: unitless, inches, feet, miles, millimetres,
// centimetres, metres, kilometres, microinches, mils, yards, angstroms, nanometres, microns, decimetres,
// decametres, hectometres, gigametres, astronomical units, light years, parsecs.
constexpr double kMetresPerUnit[] = {
    0.0,    0.0254, 0.3048, 1609.344, 0.001, 0.01,  1.0,   1000.0,       2.54e-08,           2.54e-05, 0.9144,
    1e-10,  1e-09,  1e-06,  0.1,      10.0,  100.0, 1e9,   149597870000.0, 9460530000000000.0, 3.085677e16};
static_assert(std::size(kMetresPerUnit) == 21);

// The xdata in which a dynamic block's definition keeps the block's true name: the item after the
// application is the name as a text (RTSTR).
constexpr const ACHAR* kTrueNameApp = u"AcDbDynamicBlockTrueName";

// The size of a code's unit; 0 for a code the table does not size (unitless, or past its end).
double MetresPerUnit(int code) {
  if (code <= 0 || code >= static_cast<int>(std::size(kMetresPerUnit))) return 0.0;
  return kMetresPerUnit[code];
}

// The true name the definition's xdata keeps; false when it keeps none.
bool TrueName(const AcDbBlockTableRecord* definition, KvsStringW& name) {
  resbuf* chain = definition->xData(kTrueNameApp);
  const resbuf* item = chain && chain->restype == kXdRegAppName ? chain->rbnext : nullptr;
  const bool found = item && item->restype == RTSTR && item->resval.rstring;
  if (found) name = item->resval.rstring;
  acutRelRb(chain);
  return found;
}

KvsStringW RecordName(const AcDbSymbolTableRecord* record) {
  const ACHAR* name = nullptr;
  return record->getName(name) == Acad::eOk ? KvsStringW(name) : KvsStringW();
}

}  // namespace

double GetInsertUnitsFactor(int from, int to) {
  const double metresFrom = MetresPerUnit(from);
  const double metresTo = MetresPerUnit(to);
  if (metresFrom <= 0.0 || metresTo <= 0.0) return 1.0;
  return metresFrom / metresTo;
}

KvsStringW GetBlockName(const AcDbBlockReference* p) {
  AcDbBlockTableRecord* pBTR = nullptr;
  RETERRIF3(Acad::eOk != acdbOpenObject(pBTR, p->blockTableRecord(), AcDb::kForRead), E_FAIL, KvsStringW());
  KvsStringW name = RecordName(pBTR);
  pBTR->close();

  AcDbDynBlockReference dynblk(p->objectId());
  if (!dynblk.isDynamicBlock()) return name;
  AcDbBlockTableRecord* pDynBTR = nullptr;
  RETERRIF3(Acad::eOk != acdbOpenObject(pDynBTR, dynblk.dynamicBlockTableRecord(), AcDb::kForRead), E_FAIL, name);
  TrueName(pDynBTR, name);
  pDynBTR->close();
  return name;
}

KvsStringW GetXrefPath(const AcDbBlockReference* p) {
  AcDbBlockTableRecord* pBTR = nullptr;
  RETERRIF3(Acad::eOk != acdbOpenObject(pBTR, p->blockTableRecord(), AcDb::kForRead), E_FAIL, KvsStringW());
  KvsStringW path;
  const ACHAR* text = nullptr;
  if (pBTR->isFromExternalReference() && pBTR->pathName(text) == Acad::eOk && text) path = text;
  pBTR->close();
  return path;
}

KvsStringW GetBlockUnitName(const AcDbBlockReference* p) {
  const StdPropertyNameList& names = gPropertyState.stdMaps.insertUnitNames;
  if (names.GetSize() == 0) return KvsStringW();
  AcDbBlockTableRecord* pBTR = nullptr;
  RETERRIF3(Acad::eOk != acdbOpenObject(pBTR, p->blockTableRecord(), AcDb::kForRead), E_FAIL, KvsStringW());
  int index = pBTR->blockInsertUnits();
  pBTR->close();
  if (index < 0 || index >= names.GetSize()) index = 0;
  return StdListText(names, index);
}

double GetBlockUnitFactor(const AcDbBlockReference* p) {
  AcDbBlockTableRecord* pBTR = nullptr;
  RETERRIF3(Acad::eOk != acdbOpenObject(pBTR, p->blockTableRecord(), AcDb::kForRead), E_FAIL, 0.0);
  const int units = pBTR->blockInsertUnits();
  pBTR->close();
  AcDbDatabase* database = p->database() ? p->database() : acdbHostApplicationServices()->workingDatabase();
  return GetInsertUnitsFactor(units, database ? database->insunits() : 0);
}
