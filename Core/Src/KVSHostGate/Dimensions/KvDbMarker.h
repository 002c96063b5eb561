// The dimension marker: a multiline text that follows one host object. Under a dimension it sits below
// the dimension's text; on a curve it sits at a fixed curve parameter, turned along the curve. It is a
// persistent reactor of the object it follows, so it moves when that object changes and is erased and
// unerased with it.
#pragma once

#include <Host/AcDb.h>
#include <Host/AcDbText.h>
#include <KT/KT.h>

class AcDbCurve;
class AcDbDimension;

// Raised by the dimension adapter while it erases a marker itself, so that the erase leaves the
// platform dimension's marker text alone.
extern bool gMarkerEraseFromDimension;

class KvDbMarker : public AcDbMText {
 public:
  ACRX_DECLARE_MEMBERS(KvDbMarker)
  static AcRxClass* rxInit();
  static AcRxObject* pseudoConstructor();

  // Flag bits.
  static constexpr Adesk::UInt32 kOnCurve = 0x1;            // attached to a curve at a parameter
  static constexpr Adesk::UInt32 kConvertOldSymbols = 0x2;  // convert the contents at the next DWG read
  // The text a new marker shows.
  static constexpr const ACHAR* kDefaultText = u"Marker";

  // Top centre, TEXTSIZE high, the default text.
  KvDbMarker();
  // As the default, with the old-symbol conversion bit when convertOldSymbols is set (old markers).
  explicit KvDbMarker(bool convertOldSymbols);

  Acad::ErrorStatus setText(const ACHAR* contents);

  AcDbObjectId hostId() const { return m_hostId; }
  Adesk::UInt32 flags() const { return m_flags; }
  double curveParameter() const { return m_curveParam; }
  double scale() const { return m_scale; }

  // Follows the object (open for write): 20 for null, eOk when it is followed already.
  Acad::ErrorStatus attachTo(AcDbObject* object);
  // Follows the object of the id, taken for write in a transaction of the current document;
  // eNoTransactionStarted when none starts. A failed open leaves the marker following nothing.
  Acad::ErrorStatus reattach(const AcDbObjectId& id);
  Acad::ErrorStatus attachToDimension(const AcDbObjectId& id);
  Acad::ErrorStatus attachToCurve(const AcDbObjectId& id, double parameter);

  // A new marker with the text for a dimension, or for a curve at the point's closest curve point, in
  // the object's drawing (paper space while it is active, else model space); closed. Null for any
  // other object.
  static AcDbObjectId CreateMarker(AcDbObject* object, const KvsStringW& text, const AcGePoint3d& point);
  // The first marker among the object's persistent reactors that follows the object; null when none.
  static AcDbObjectId FindMarker(const AcDbObject* object);

  // Puts the marker where its host object (open for read) wants it.
  void followHost(const AcDbObject* host);

  // Reactions to the host object.
  void modified(const AcDbObject* dbObj) override;
  void erased(const AcDbObject* dbObj, Adesk::Boolean erasing = true) override;

  Acad::ErrorStatus getOsnapPoints(AcDb::OsnapMode mode, Adesk::IntPtr gsSelectionMark, const AcGePoint3d& pickPoint,
                                   const AcGePoint3d& lastPoint, const AcGeMatrix3d& viewXform,
                                   AcGePoint3dArray& snapPoints, AcGeIntArray& geomIds) const override;
  Acad::ErrorStatus getGripPoints(AcGePoint3dArray& gripPoints, AcDbIntArray& osnapModes,
                                  AcDbIntArray& geomIds) const override;
  Acad::ErrorStatus explode(AcDbVoidPtrArray& entitySet) const override;

  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
  Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
  Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
  std::function<void()> kvsEntitySnapshot() override;

 protected:
  Acad::ErrorStatus subGetTransformedCopy(const AcGeMatrix3d& xform, AcDbEntity*& copy) const override;
  Acad::ErrorStatus subMoveGripPointsAt(const AcDbIntArray& indices, const AcGeVector3d& offset) override;
  Acad::ErrorStatus subErase(bool erasing) override;
  Acad::ErrorStatus subClose() override;
  Adesk::Boolean subWorldDraw(AcGiWorldDraw* draw) override;
  Acad::ErrorStatus subGetGeomExtents(AcDbExtents& extents) const override;
  Acad::ErrorStatus subTransformBy(const AcGeMatrix3d& xform) override;

 private:
  void followDimension(const AcDbDimension* dimension);
  void followCurve(const AcDbCurve* curve);

  AcDbObjectId m_hostId;
  Adesk::UInt32 m_flags = kOnCurve;
  double m_curveParam = 0.0;
  double m_scale = 1.0;
  Adesk::UInt32 m_lastAttachment = kTopCenter;  // not filed
};
