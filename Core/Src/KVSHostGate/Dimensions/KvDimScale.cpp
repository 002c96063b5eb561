// The effective dimension scale of a host dimension and its write.
#include "Dimensions/KvDimScale.h"

#include <KvTyp/KvTyp.h>
#include <KvsDebug.h>

#include <Host/AcDbDimensions.h>
#include <Host/AcDbSymbolTables.h>

#include <cstdint>

namespace {

constexpr std::int32_t kStandard = 0x8000;
constexpr std::int32_t kParamDimensionScale = 1035;  // a DIMSCALE of 0 follows the current drawing scale

// The DIMSCALE of the dimension's style record; 0 when it does not open or is no dimension style.
double StyleScale(const AcDbDimension* pDim) {
  AcDbObject* object = nullptr;
  if (acdbOpenObject(object, pDim->dimensionStyle(), AcDb::kForRead) != Acad::eOk) return 0.0;
  const auto* style = AcDbDimStyleTableRecord::cast(object);
  const double scale = style ? style->dimscale() : 0.0;
  object->close();
  return scale;
}

// What a DIMSCALE of 0 stands for.
double ResolveZeroScale(const AcDbDimension* pDim) {
  double scale = 0.0;
  if (gpKvDefParamManager && gpKvDefParamManager->GetDefParam(kParamDimensionScale, kStandard, 0))
    scale = gpKvStyleManager ? gpKvStyleManager->GetCurrentScale(true) : 0.0;
  else
    scale = StyleScale(pDim);
  if (scale == 0.0 && pDim->database()) scale = pDim->database()->dimscale();
  return scale;
}

}  // namespace

double KvGetDimScale(const AcDbDimension* pDim) {
  RETERRIF3(!pDim, E_POINTER, 1.0);
  const double scale = pDim->dimscale();
  return scale == 0.0 ? ResolveZeroScale(pDim) : scale;
}

Acad::ErrorStatus KvSetDimScale(AcDbDimension* pDim, double scale) {
  // Reported with the texts of the void forms, as for a setter without an answer.
  if (!pDim) {
    ReportError(E_POINTER, u"RETERRIF3VOID marco, expr: !pDim ", __FILE__, __LINE__);
    return Acad::eNullEntityPointer;
  }
  if (scale == 0.0) scale = ResolveZeroScale(pDim);
  if (pDim->dimscale() == scale) return Acad::eOk;
  const Acad::ErrorStatus status = pDim->setDimscale(scale);
  if (status != Acad::eOk)
    ReportError(E_FAIL, u"RETERRIF3VOID marco, expr: status != Acad::eOk ", __FILE__, __LINE__);
  return status;
}
