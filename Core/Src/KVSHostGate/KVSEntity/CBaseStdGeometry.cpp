// The standard geometry object: its kind ids, the query that hands out typed views, and the entity
// slots it fills (stream, transform, invalidate).
#include "KVSEntity/CBaseStdGeometry.h"

#include "KVSEntity/CKvCurveViews.h"
#include "KVSEntity/CKvGeometry.h"
#include "KVSEntity/CKvItemViews.h"

#include <KvsDebug.h>
#include <KvTyp/KvTypStream.h>

namespace kvs::gate {

using Kind = KvsEntityGeometry::EntityGeometryTypeEnum;

// Only the first item decides. The reference answered is to a global id, so it stays valid after
// the geometry list changes.
const IID& CBaseStdGeometry::KindId(const kvsGeomEntArray& geometry) {
  if (geometry.GetSize() == 0) return IID_IKvGeometry;
  const KvsEntityGeometry& item = geometry[0];
  switch (item.geometryType()) {
    case KvsEntityGeometry::kPoint:
      return IID_IKvPoint;
    case KvsEntityGeometry::kLine:
      return IID_IKvLine;
    case KvsEntityGeometry::kCircArc:
      return item.circarc().isClosed() ? IID_IKvCircle : IID_IKvArc;
    case KvsEntityGeometry::kEllipArc:
      return IID_IKvEllipticArc;
    case KvsEntityGeometry::kSpline:
      return IID_IKvSpline;
    case KvsEntityGeometry::kPolyline:
      return IID_IKvPolyline;
    case KvsEntityGeometry::kXline:
      return IID_IKvXLine;
    case KvsEntityGeometry::kRay:
      return IID_IKvRay;
    case KvsEntityGeometry::kText:
      return IID_IKvText;
    case KvsEntityGeometry::kHatch:
      return item.hatch().kind == 2 ? CLSID_KvsWipeout : IID_IKvHatch;
    default:
      return IID_IKvGeometry;
  }
}

template <class View, class Interface>
HRESULT CBaseStdGeometry::NewView(void** ppv) {
  View* view = new View(this);
  if (!view) return E_OUTOFMEMORY;
  view->AddRef();  // the caller's reference: the view is handed over without a further AddRef
  *ppv = static_cast<Interface*>(view);
  return S_OK;
}

// The order of the tests matters: the class id and the typed views are settled here, and only what
// is left goes to the bases. Since a view is made anew for each request, two queries for the same
// interface give different pointers, which therefore can't be compared to tell whether the object
// is the same.
HRESULT CBaseStdGeometry::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  // Hands out the object itself and not a view, as a plain pointer to this class; the caller must
  // cast the void pointer back to exactly this type.
  if (riid == CLSID_CBaseStdGeometry) {
    *ppv = this;
    AddRef();
    return S_OK;
  }
  // Guards item(), which needs an element to refer to. With an empty list the kind becomes kNull,
  // so no typed view below matches, while IKvGeometry is still answered.
  const bool hasItem = m_2dOriginalCache.GetSize() > 0;
  if (riid == IID_IKvCurve && hasItem && item().asCurve()) return NewView<CKvCurve, IKvCurve>(ppv);
  if (riid == IID_IKvGeometry) return NewView<CKvGeometry, IKvGeometry>(ppv);
  const std::int32_t kind = hasItem ? item().geometryType() : KvsEntityGeometry::kNull;
  if (riid == IID_IKvLine && kind == KvsEntityGeometry::kLine) return NewView<CKvLine, IKvLine>(ppv);
  if (riid == IID_IKvXLine && kind == KvsEntityGeometry::kXline) return NewView<CKvXLine, IKvXLine>(ppv);
  if (riid == IID_IKvRay && kind == KvsEntityGeometry::kRay) return NewView<CKvRay, IKvRay>(ppv);
  // A closed circular arc answers both this id and IKvCircle; an open one answers only this id.
  // KindId, by contrast, names just one of the two.
  if (riid == IID_IKvArc && kind == KvsEntityGeometry::kCircArc) return NewView<CKvArc, IKvArc>(ppv);
  if (riid == IID_IKvCircle && kind == KvsEntityGeometry::kCircArc && item().circarc().isClosed())
    return NewView<CKvCircle, IKvCircle>(ppv);
  if (riid == IID_IKvPolyline && kind == KvsEntityGeometry::kPolyline)
    return NewView<CKvPolyline, IKvPolyline>(ppv);
  if (riid == IID_IKvPoint && kind == KvsEntityGeometry::kPoint) return NewView<CKvPoint, IKvPoint>(ppv);
  if (riid == IID_IKvHatch && kind == KvsEntityGeometry::kHatch) return NewView<CKvHatch, IKvHatch>(ppv);
  if (riid == IID_IKvText && kind == KvsEntityGeometry::kText) return NewView<CKvText, IKvText>(ppv);
  if (riid == IID_IKvEllipticArc && kind == KvsEntityGeometry::kEllipArc)
    return NewView<CKvEllipticArc, IKvEllipticArc>(ppv);
  if (riid == IID_IKvSpline && kind == KvsEntityGeometry::kSpline) return NewView<CKvSpline, IKvSpline>(ppv);
  // Ids of a kind that does not match, such as IKvLine asked of an arc, also get this far and are
  // left to the base's query.
  if (curveLike()) return IKvCdEntity::QueryInterface(riid, ppv);
  // The entity step alone. The object's interface table holds the IKvCdEntity part's entry, but only a
  // curve-like object answers as one: that id may still be answered by the owner object.
  if (riid == IID_IKvCdEntity) return QueryOwner(owner(), riid, ppv);
  return IKvEntity::QueryInterface(riid, ppv);
}

// The test against getTypeID() follows the current item, so the answer changes when the item's
// kind does. The curve-like ids are decided here for good, without asking the base.
bool CBaseStdGeometry::isKindOf(REFIID id) {
  if (id == IID_IKvGeometry || id == *getTypeID() || id == CLSID_CBaseStdGeometry) return true;
  if (id == IID_IKvCurve && m_2dOriginalCache.GetSize() > 0 && item().asCurve()) return true;
  if (id == IID_IKvCdEntity || id == IID_KvsCurveLikeEntity) return curveLike();
  return IKvEntity::isKindOf(id);
}

void CBaseStdGeometry::invalidate() {
  // The base call has to come first: it empties the lists, and in the reverse order the item just
  // made would be lost and the list left with no element.
  IKvCdEntity::invalidate();
  m_2dOriginalCache.SetSize(1);
}

HRESULT CBaseStdGeometry::write(IKvsStream* pStream) {
  if (!pStream) return E_POINTER;
  ERRRET2(pStream->putVersion(1, 0));
  return S_OK;
}

// A null stream is accepted here, unlike in write, and the steps after the version still run. No
// geometry comes from the stream, because write puts none there.
HRESULT CBaseStdGeometry::read(IKvsStream* pStream) {
  if (pStream) {
    std::int32_t major = 0;
    (void)pStream->getVersion(&major);
  }
  if (!curveLike() && covering().GetSize() > 0) {
    // Element 0 must exist before it is assigned; a list of none or of three items becomes one
    // item long. With an empty covering list the present item stays as it is.
    if (m_2dOriginalCache.GetSize() != 1) m_2dOriginalCache.SetSize(1);
    m_2dOriginalCache[0] = covering()[0];
  }
  m_modified = true;
  return S_OK;
}

HRESULT CBaseStdGeometry::transformBy(const KvGeMatrix3d& matrix) {
  // The owner is told before anything changes, while the item still has its old position.
  writeEnabled(0);
  m_modified = true;
  m_2dOriginalCache.transformBy(matrix);
  // The covering list gets the same matrix as the item, otherwise it would stay behind at the old
  // place.
  covering().transformBy(matrix);
  return S_OK;
}

}  // namespace kvs::gate
