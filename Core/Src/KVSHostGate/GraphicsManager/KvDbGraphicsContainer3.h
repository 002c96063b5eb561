// The host entity that shows a document's transient graphics: an array of items (geometry lists,
// displayed objects, graphics clients) drawn on top of the drawing and never added to a database.
#pragma once

#include <IKvDisplayedObject.h>
#include <KvTyp/KvTypGeometry.h>
#include <KvsPtr.h>

#include <Host/AcDb.h>
#include <Host/AcDbFiler.h>
#include <Host/AcGi.h>

#include <cstdint>
#include <vector>

class CKvsGraphics3;

// One item of a container. The object and client references count towards their lifetime.
struct KvGraphicsItem {
  enum Kind : std::uint32_t { kGeometry = 1, kObject = 2, kClient = 3 };

  std::uint32_t id = 0;
  std::uint32_t kind = kGeometry;
  kvsGeomEntArray geometry;
  MObjPtr<IKvDisplayedObject> object;
  MObjPtr<CKvsGraphics3> client;

  // True when the payload of its kind is empty (no geometry, no object, no client).
  bool IsEmpty() const;
};

// Implementation notes: items keep the order they were set in; a set replaces the last item with its
// id, so ids stay unique in practice. The container is made and deleted on the host heap by the
// module's container manager, shown only as a host transient.
class KvDbGraphicsContainer3 : public AcDbEntity {
 public:
  ACRX_DECLARE_MEMBERS(KvDbGraphicsContainer3)
  KvDbGraphicsContainer3() = default;
  ~KvDbGraphicsContainer3() override;

  // Registers the class through the module's routine and rebuilds the hierarchy (once); deletes it.
  static void rxInit();
  static void rxUninit();
  static AcRxObject* pseudoConstructor();

  // The index of the last item with the id; -1 when none has it.
  int FindLast(std::uint32_t id) const;
  std::vector<KvGraphicsItem>& Items() { return m_items; }
  const std::vector<KvGraphicsItem>& Items() const { return m_items; }
  // Removes every item (the references they hold are released).
  void RemoveAllItems();

  // Filing: the entity's base fields and version 1. Reading drops every item (they are not filed) and
  // refuses a later version with 301; DXF input is always refused with 301.
  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
  Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
  Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;

  // The container has no geometry of its own to measure, snap to, grip or copy: eNotApplicable.
  Acad::ErrorStatus getOsnapPoints(AcDb::OsnapMode mode, Adesk::IntPtr gsSelectionMark, const AcGePoint3d& pickPoint,
                                   const AcGePoint3d& lastPoint, const AcGeMatrix3d& viewXform,
                                   AcGePoint3dArray& snapPoints, AcGeIntArray& geomIds) const override;
  Acad::ErrorStatus getGripPoints(AcGePoint3dArray& gripPoints, AcDbIntArray& osnapModes,
                                  AcDbIntArray& geomIds) const override;
  // Never cloned for dragging.
  bool cloneMeForDragging() const override { return false; }

 protected:
  // Items from the last to the first (geometry lists, displayed objects), then every client's markers;
  // true (no viewport drawing).
  Adesk::Boolean subWorldDraw(AcGiWorldDraw* draw) override;
  Acad::ErrorStatus subGetGeomExtents(AcDbExtents& extents) const override;
  // No transformed copy: eNotApplicable, copy null.
  Acad::ErrorStatus subGetTransformedCopy(const AcGeMatrix3d& xform, AcDbEntity*& copy) const override;
  // Nothing moves: eOk.
  Acad::ErrorStatus subTransformBy(const AcGeMatrix3d& xform) override;

 private:
  std::vector<KvGraphicsItem> m_items;
};
