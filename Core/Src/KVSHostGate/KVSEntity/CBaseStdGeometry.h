// CBaseStdGeometry: the entity object of a plain host entity (line, arc, circle, point, polyline,
// spline, ellipse, hatch, text, ...). It carries exactly one geometry item, taken from the host entity
// by its database entity (the owner object), and hands out typed views of that item (IKvGeometry,
// IKvCurve, IKvLine, IKvArc, ...): small new objects that read and write the item in place. Writes set
// the modified flag and tell the owner object first; the owner writes the item back to its host entity.
//
// Implementation notes: the property operations, updateCovering, the construction values and the
// modified flag are the control library's standard geometry base (::CBaseStdGeometry, the class this
// derives from), so each exists once; this class adds the query, the kind ids and the entity slots.
// Nothing here opens a host object.
#pragma once

#include <IKvEntities.h>
#include <IKvGeometry.h>
#include <KvsIds.h>
#include <KvxCtl/CBaseStdGeometry.h>

namespace kvs::gate {

class CBaseStdGeometry : public ::CBaseStdGeometry {
 public:
  // Enters IID_IKvGeometry, then keyId unless it is IID_IUnknown (the base's construction). The count
  // starts at 0: the creator takes the first reference.
  explicit CBaseStdGeometry(REFIID keyId = IID_IUnknown) : ::CBaseStdGeometry(keyId) {}
  ~CBaseStdGeometry() override = default;

  // The class id slot's answer for the item: its kind's interface id (circle or arc by the closed
  // test), the wipeout id for a hatch of hatch kind 2, IKvGeometry's id for an empty list or any other
  // kind.
  static const IID& KindId(const kvsGeomEntArray& geometry);
  // The one curve-like rule (the base's): the item is of kind 0 (no geometry yet), line, circular arc,
  // elliptical arc, spline, polyline or hatch. It decides whether the object answers IKvCdEntity and the
  // curve-like kind id, and whether its covering list is a copy of its geometry.
  bool curveLike() { return isCurveLike(); }

  // ---- IKvObject ----
  // In order: the class id gives this object; IKvCurve (item with a curve), IKvGeometry and the kind's
  // typed view give a new view object each time (handed over with its first reference); then for a
  // curve-like kind IKvCdEntity's step, and the entity step (IKvObject, IKvEntity, the owner object
  // under the re-entry guard).
  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  const IID* getTypeID() override { return &KindId(m_2dOriginalCache); }
  bool isKindOf(REFIID id) override;
  // Empties the entity's lists, then makes the geometry list one (null) item long again.
  void invalidate() override;

  // ---- IKvEntity ----
  const CLSID* getDbClassID() override { return &IID_IKvDbEntity; }  // 0
  // 4: version 1.0 and nothing else.
  HRESULT write(IKvsStream* pStream) override;
  // 5: reads the version (its answer ignored); a kind that is not curve-like takes the first covering
  // item as its item. Sets the modified flag.
  HRESULT read(IKvsStream* pStream) override;
  // 8: tells the owner (writeEnabled 0), sets the modified flag and transforms the item and the whole
  // covering list.
  HRESULT transformBy(const KvGeMatrix3d& matrix) override;
  // 27-30: the base's item properties.

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }

 private:
  // A new view of type View over this object, handed out as Interface with its first reference.
  template <class View, class Interface>
  HRESULT NewView(void** ppv);
};

}  // namespace kvs::gate
