// The entity monitor's input point filter: the direction modes (along a picked line, parallel or
// perpendicular to it through the base point) applied to every cursor point of an acquisition.
#pragma once

#include <Host/AcEdInputPointManager.h>
#include <KvGeL/KvGe.h>

#include <cstdint>

class AcGiViewportDraw;

class CUniInputPointFilter : public AcEdInputPointFilter {
 public:
  enum Mode : std::int32_t { kFree = 0, kAlong = 1, kParallel = 2, kPerpendicular = 3 };

  CUniInputPointFilter() = default;

  // The mode; with both points given they become the line of the mode, else the old line stays.
  void SetMode(std::int32_t mode, const KvGePoint3d* point1 = nullptr, const KvGePoint3d* point2 = nullptr);
  void SetBasePoint(const KvGePoint3d& point);
  // Forgets the base point and ends the direction mode.
  void ClearBasePoint();
  // Whether the last filter call replaced the host's point, and the point it produced.
  bool PointChanged() const { return m_pointChanged; }
  const KvGePoint3d& LastPoint() const { return m_lastPoint; }
  std::int32_t GetMode() const { return m_mode; }
  bool HasBasePoint() const { return m_hasBasePoint; }

  // The host's call: reads the input record, runs the legacy-style call and copies its new point back
  // only when it changed, with the glyph flag. Tooltip and retry are never set.
  Acad::ErrorStatus processInputPoint(const AcEdInputPoint& input, AcEdInputPointFilterResult& output) override;

  // The legacy-style call with every value of the host's input record. changedPoint, newPoint and
  // displayOsnapGlyph are in and out; the tooltip and retry outputs are left alone. eOk.
  Acad::ErrorStatus processInputPoint(bool& changedPoint, AcGePoint3d& newPoint, bool& displayOsnapGlyph,
                                      bool& changedTooltip, const ACHAR*& newTooltip, bool& retry,
                                      AcGiViewportDraw* drawContext, AcApDocument* document, bool pointComputed,
                                      int history, const AcGePoint3d& lastPoint, const AcGePoint3d& rawPoint,
                                      const AcGePoint3d& grippedPoint, const AcGePoint3d& cartesianSnappedPoint,
                                      const AcGePoint3d& osnappedPoint, int osnapMask,
                                      const AcArray<AcDbCustomOsnapMode*>& customOsnapModes,
                                      const AcDbObjectIdArray& pickedEntities,
                                      const AcArray<AcDbObjectIdArray>& nestedPickedEntities,
                                      const AcArray<Adesk::GsMarker>& gsSelectionMark,
                                      const AcDbObjectIdArray& keyPointEntities,
                                      const AcArray<AcDbObjectIdArray>& nestedKeyPointEntities,
                                      const AcArray<Adesk::GsMarker>& keyPointGsSelectionMark,
                                      const AcArray<AcDbObjectIdArray>& alignmentPaths,
                                      const AcGePoint3d& computedPoint, const ACHAR* tooltipString);

 private:
  bool m_hasBasePoint = false;
  bool m_pointChanged = false;
  KvGePoint3d m_basePoint;
  KvGePoint3d m_linePoint1;
  KvGePoint3d m_linePoint2;
  KvGePoint3d m_lastPoint;
  std::int32_t m_mode = kFree;
};
