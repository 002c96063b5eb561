// Matching properties onto a kvsDbObject.
#include "kvsBaseObject/CBaseMatchProperties.h"

#include "Managers/CHeldOpenObject.h"
#include "Managers/IdLinkMap.h"

#include <IKvObjects.h>
#include <KvTyp/KvTyp.h>
#include <KvsDebug.h>
#include <KvsPtr.h>

#include <Host/AcDbXdata.h>

namespace {

using DbEntityPtr = MComQIPtr<IKvDbEntity, &IID_IKvDbEntity>;

// The platform entity of a host object: its work id (made when missing) through the object manager.
DbEntityPtr PlatformEntityOf(const AcDbObject* object) {
  if (!gpKvObjManager) return {};
  const kvsWorkID& id = gIdsManager.getKvsIdByAcadId(object->objectId(), true);
  if (id.isNull()) return {};
  IKvObject* found = nullptr;
  if (gpKvObjManager->GetObjectByID(id, &found) != S_OK || !found) return {};
  DbEntityPtr entity(found);
  found->Release();
  return entity;
}

// The properties of the flags copied; false when the host refused one (another drawing's layer,
// linetype or material), which the target then keeps as it was.
bool CopyHostProperties(const AcDbEntity* source, AcDbEntity* target, unsigned int flags) {
  using M = AcDbMatchProperties;
  bool taken = true;
  const auto take = [&taken](Acad::ErrorStatus answer) { taken = answer == Acad::eOk && taken; };
  if (flags & M::kColorFlag) take(target->setColor(source->color(), true));
  if (flags & M::kLweightFlag) take(target->setLineWeight(source->lineWeight(), true));
  if (flags & M::kLayerFlag) take(target->setLayer(source->layerId(), true));
  if (flags & M::kLtypeFlag) take(target->setLinetype(source->linetypeId(), true));
  if (flags & M::kLtscaleFlag) take(target->setLinetypeScale(source->linetypeScale(), true));
  if (flags & M::kPlotstylenameFlag) {
    ACHAR* name = source->plotStyleName();
    take(target->setPlotStyleName(name, true));
    acutDelString(name);
  }
  if (flags & M::kMaterialFlag) take(target->setMaterial(source->materialId(), true));
  if (flags & M::kTransparencyFlag) take(target->setTransparency(source->transparency(), true));
  return taken;
}

}  // namespace

void CBaseMatchProperties::copyProperties(AcDbEntity* source, AcDbEntity* target, unsigned int flags) const {
  if (!source || !target) return;
  LOGERRIF(!CopyHostProperties(source, target, flags), E_FAIL);

  const CHeldOpenObject heldSource(source);
  const CHeldOpenObject heldTarget(target);
  const DbEntityPtr from = PlatformEntityOf(source);
  const DbEntityPtr to = PlatformEntityOf(target);
  if (!from || !to || !from->m_pSink.p || !to->m_pSink.p) return;
  to->m_pSink->matchProperties(from->m_pSink.p, flags);
  to->update();
}

CBaseMatchProperties& BaseMatchPropertiesObject() {
  static CBaseMatchProperties object;
  return object;
}
