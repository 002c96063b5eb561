// The draw style of a host entity.
#include "KVSHostGate/KvGetEntityStyle.h"

#include "EntCvt/CEntCvt.h"

#include <KvTyp/KvTypGeometry.h>

namespace {

// Reads an entity's geometry and draw properties into one record through a replaceable function
// pointer, which is never null. The default converts the host's colour, lineweight and linetype
// with CEntCvt.
KvGetEntityStyleHook gEntityStyle = &KvGetEntityStyleDefault;

}  // namespace

HRESULT KvGetEntityStyle(KvsEntityGeometry& style, AcDbEntity* entity) { return gEntityStyle(style, entity); }

HRESULT KvGetEntityStyleDefault(KvsEntityGeometry& style, AcDbEntity* entity) {
  if (!entity) return E_FAIL;
  // Filled apart and assigned at the end, so a failed conversion leaves the caller's record as it
  // was.
  KvsEntityGeometry geometry;
  if (FAILED(CEntCvt::GetEntityGeometry(geometry, entity))) return E_FAIL;
  geometry.setColor(CEntCvt::ColorFromAc(entity->color()));
  geometry.setLineWeight(CEntCvt::LineWeightFromAc(entity->lineWeight()));
  geometry.setLinetypeCode(CEntCvt::GetLinetypeCode(entity->linetypeId()));
  style = geometry;
  return S_OK;
}

KvGetEntityStyleHook SetKvGetEntityStyleHook(KvGetEntityStyleHook hook) {
  const KvGetEntityStyleHook previous = gEntityStyle;
  gEntityStyle = hook ? hook : &KvGetEntityStyleDefault;
  return previous;
}
