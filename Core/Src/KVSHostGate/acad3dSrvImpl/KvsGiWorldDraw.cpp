// The capture's world drawing: its images by selection marker, its deviation and the entity it starts on.
#include "acad3dSrvImpl/KvsGiWorldDraw.h"

#include "kvsBaseObject/ModuleClasses.h"

#include <IKvDocuments.h>
#include <KvTyp/KvTyp.h>
#include <KvsHostBridge.h>
#include <ikavrix.h>

#include <Host/AcDb.h>

#include <cmath>

namespace {

// The extents' diagonal is split into this many steps to give an entity's deviation.
constexpr double kExtentsSteps = 500.0;

}  // namespace

AcRxClass* KvsGiWorldDraw::desc() {
  return ModuleClassDesc(ModuleClass::KvsGiWorldDraw);
}
AcRxClass* KvsGiWorldDraw::isA() const {
  return desc();
}

KvsGiWorldDraw::KvsGiWorldDraw(const kvsWorkID& bodyId, AcDbDatabase* database, CxImage* image,
                               double deviation, std::uint32_t flags)
    : m_geometry(this),
      m_context(database),
      m_pImage(image),
      m_deviation(deviation),
      m_flags(flags),
      m_bodyId(bodyId) {}

KvsGiWorldDraw::~KvsGiWorldDraw() = default;

double KvsGiWorldDraw::deviation(const AcGiDeviationType, const AcGePoint3d& point) const {
  if (!(m_deviation < 0.0)) return m_deviation;
  if (!gpKvDocManager) return m_deviation;
  IKvDocumentPtr document = gpKvDocManager->GetCurrentDocument();
  if (!document.p) return m_deviation;
  IKvsNativeViewPtr view;
  document->CreateView(view);
  if (!view.p) return m_deviation;
  return view->getPixelSize(ac2kv(point));
}

void KvsGiWorldDraw::beginEntity(const AcDbEntity* entity) {
  if (!entity) return;
  m_traits.setLayer(entity->layerId());
  m_traits.setColor(entity->colorIndex());
  m_traits.setLineType(entity->linetypeId());
  m_traits.setLineWeight(entity->lineWeight());
  if (!(m_deviation < 0.0)) return;
  AcDbExtents extents;
  if (entity->getGeomExtents(extents) != Acad::eOk) return;
  const double diagonal = extents.minPoint().distanceTo(extents.maxPoint());
  if (diagonal > 0.0 && std::isfinite(diagonal)) m_deviation = diagonal / kExtentsSteps;
}

Kv3dImagePtr KvsGiWorldDraw::imageForMarker(Adesk::LongPtr marker, bool create) {
  if (const Kv3dImagePtr* known = m_markerImages.PLookup(marker)) return *known;
  Kv3dImagePtr image;
  const bool perMarker = (m_flags & kImagePerMarker) != 0;
  if (!perMarker && m_pImage && m_pImage->get3dImagesCount() > 0) image = m_pImage->get3dImage(0);
  if (create && !image.p && m_pImage) {
    image = m_pImage->add3dImage();
    if (image.p) {
      image->setFaceColor(kNewImageColor);
      image->setEdgeColor(kNewImageColor);
      if (perMarker && marker > 0) {
        m_markerImages.SetAt(marker, image.p);
        m_markerCodes.SetAt(marker, 4 * static_cast<std::int64_t>(m_pImage->get3dImagesCount()) + marker % 4);
      }
    }
  }
  return image;
}

std::int64_t KvsGiWorldDraw::codeOfMarker(Adesk::LongPtr marker) const {
  std::int64_t code = -1;
  return m_markerCodes.Lookup(marker, code) ? code : -1;
}
