// The input point manager of a document: the point monitors and the point filter that see every cursor
// point of a point, distance or angle input, and the forced-pick counter.
//
// Implementation notes:
// - Every operation is journaled to "host.input" as "<operation> <file>" (refused calls as
//   "refused <operation> <file>"). Monitors, the filter and forced pick left on any document at the end
//   of a test fail the end check "host.input".
// - A document's manager is made on first use and goes with the document.
// - One hover pass (kvs::testing::host::Hover during an acquisition): the current filter first; when
//   it changes the point, the monitors see the new point as the computed point and history eAppFiltered.
//   Then every monitor's excludeFromOsnapCalculation for the snap candidate (the first key-point path):
//   one true answer drops the snap (eOsnapped cleared, the object-snapped point becomes the raw point,
//   no key-point entities). Then every monitor's monitorInputPoint in add order. The picked entities
//   reach the monitors only while forced pick is on (history eForcedPick) or when the hover asks for the
//   pick box (ePickMask). mouseHasMoved is never called by this host.
#pragma once

#include <Host/AcBase.h>
#include <Host/AcDbSubent.h>
#include <Host/AcGe.h>
#include <Host/AcGeArrays.h>

#include <string>
#include <vector>

class AcApDocument;
class AcGiViewportDraw;
class AcDbCustomOsnapMode;

namespace Acad {
// Bits of an input point's history: how the host arrived at the point.
enum PointHistory : int {
  eGripped = 0x8,
  eCartSnapped = 0x10,
  eOrtho = 0x20,
  eOsnapped = 0x80,
  ePolarAngle = 0x100,
  eAligned = 0x400,
  eAppFiltered = 0x800,
  eForcedPick = 0x1000,
  ePickMask = 0x2000,
};
}  // namespace Acad

namespace AcDb {
// Object-snap mask bits of an input point; only Near is named.
enum OsnapMask : int { kOsMaskNear = 0x200 };
}  // namespace AcDb

// One cursor point as the host computed it, as the filter and the monitors read it. Built by the host
// for each hover pass; tests may build one from its fields.
class KVS_HOST_API AcEdInputPoint {
 public:
  struct Fields {
    AcGiViewportDraw* drawContext = nullptr;  // null when the host has no viewport to give
    AcApDocument* document = nullptr;
    bool pointComputed = false;
    int history = 0;  // Acad::PointHistory bits
    AcGePoint3d lastPoint, rawPoint, grippedPoint, cartesianSnappedPoint, osnappedPoint, computedPoint;
    int osnapMask = 0;
    AcArray<AcDbCustomOsnapMode*> customOsnapModes;
    // Entity i is the outermost id of nested path i (ids outer to inner); marker i is its graphics marker.
    AcDbObjectIdArray pickedEntities;
    AcArray<AcDbObjectIdArray> nestedPickedEntities;
    AcArray<Adesk::GsMarker> gsSelectionMark;
    AcDbObjectIdArray keyPointEntities;
    AcArray<AcDbObjectIdArray> nestedKeyPointEntities;
    AcArray<Adesk::GsMarker> keyPointGsSelectionMark;
    AcArray<AcDbObjectIdArray> alignmentPaths;  // the entities each alignment path runs through
    std::u16string tooltip;
  };

  explicit AcEdInputPoint(Fields fields) : m_fields(std::move(fields)) {}

  AcGiViewportDraw* drawContext() const { return m_fields.drawContext; }
  AcApDocument* document() const { return m_fields.document; }
  bool pointComputed() const { return m_fields.pointComputed; }
  int history() const { return m_fields.history; }
  const AcGePoint3d& lastPoint() const { return m_fields.lastPoint; }
  const AcGePoint3d& rawPoint() const { return m_fields.rawPoint; }
  const AcGePoint3d& grippedPoint() const { return m_fields.grippedPoint; }
  const AcGePoint3d& cartesianSnappedPoint() const { return m_fields.cartesianSnappedPoint; }
  const AcGePoint3d& osnappedPoint() const { return m_fields.osnappedPoint; }
  const AcGePoint3d& computedPoint() const { return m_fields.computedPoint; }
  int osnapMask() const { return m_fields.osnapMask; }
  const AcArray<AcDbCustomOsnapMode*>& customOsnapModes() const { return m_fields.customOsnapModes; }
  const AcDbObjectIdArray& pickedEntities() const { return m_fields.pickedEntities; }
  const AcArray<AcDbObjectIdArray>& nestedPickedEntities() const { return m_fields.nestedPickedEntities; }
  const AcArray<Adesk::GsMarker>& gsSelectionMark() const { return m_fields.gsSelectionMark; }
  const AcDbObjectIdArray& keyPointEntities() const { return m_fields.keyPointEntities; }
  const AcArray<AcDbObjectIdArray>& nestedKeyPointEntities() const { return m_fields.nestedKeyPointEntities; }
  const AcArray<Adesk::GsMarker>& keyPointGsSelectionMark() const { return m_fields.keyPointGsSelectionMark; }
  const AcArray<AcDbObjectIdArray>& alignmentPaths() const { return m_fields.alignmentPaths; }
  const ACHAR* tooltipString() const { return m_fields.tooltip.c_str(); }

  const Fields& fields() const { return m_fields; }

 private:
  Fields m_fields;
};

// What a filter answers: a new point (taken only when changedPoint is set; setNewPoint sets it), whether
// the snap glyph is shown, a tooltip and a retry request (both recorded, neither acted on).
class KVS_HOST_API AcEdInputPointFilterResult {
 public:
  const AcGePoint3d& newPoint() const { return m_newPoint; }
  void setNewPoint(const AcGePoint3d& point) {
    m_newPoint = point;
    m_changed = true;
  }
  bool changedPoint() const { return m_changed; }
  void setChangedPoint(bool changed) { m_changed = changed; }
  bool displayOsnapGlyph() const { return m_displayOsnapGlyph; }
  void setDisplayOsnapGlyph(bool display) { m_displayOsnapGlyph = display; }
  // Null when none was set.
  const ACHAR* newTooltipString() const { return m_hasTooltip ? m_tooltip.c_str() : nullptr; }
  void setNewTooltipString(const ACHAR* tooltip) {
    m_hasTooltip = tooltip != nullptr;
    m_tooltip = tooltip ? tooltip : u"";
  }
  bool retry() const { return m_retry; }
  void setRetry(bool retry) { m_retry = retry; }

 private:
  AcGePoint3d m_newPoint;
  bool m_changed = false;
  bool m_displayOsnapGlyph = false;
  bool m_hasTooltip = false;
  std::u16string m_tooltip;
  bool m_retry = false;
};

// What a monitor answers: a text added to the tooltip, appended or replacing it.
class KVS_HOST_API AcEdInputPointMonitorResult {
 public:
  // Null when none was set.
  const ACHAR* additionalTooltipString() const { return m_hasTooltip ? m_tooltip.c_str() : nullptr; }
  void setAdditionalTooltipString(const ACHAR* tooltip) {
    m_hasTooltip = tooltip != nullptr;
    m_tooltip = tooltip ? tooltip : u"";
  }
  bool appendToTooltipStr() const { return m_append; }
  void setAppendToTooltipStr(bool append) { m_append = append; }

 private:
  bool m_hasTooltip = false;
  std::u16string m_tooltip;
  bool m_append = false;
};

// Sees every cursor point after the filter; the defaults do nothing.
class KVS_HOST_API AcEdInputPointMonitor {
 public:
  virtual ~AcEdInputPointMonitor() = default;
  virtual Acad::ErrorStatus monitorInputPoint(const AcEdInputPoint& /*input*/,
                                              AcEdInputPointMonitorResult& /*output*/) {
    return Acad::eOk;
  }
  // Whether the monitor wants the host's older, unpacked callback; false by default. This host never
  // asks it (the host's table keeps its place before mouseHasMoved).
  virtual bool wantsUnpackedInputPoint() const { return false; }
  virtual bool mouseHasMoved(const AcEdInputPoint& /*input*/) { return false; }
  // The older callback with the input point's fields as separate arguments. This host calls only
  // monitorInputPoint(input, output); a monitor may unpack its point and call this one. The default
  // does nothing.
  virtual Acad::ErrorStatus monitorInputPointUnpacked(
      bool& /*appendToTooltip*/, std::u16string& /*additionalTooltip*/, AcGiViewportDraw* /*drawContext*/,
      AcApDocument* /*document*/, bool /*pointComputed*/, int /*history*/, const AcGePoint3d& /*lastPoint*/,
      const AcGePoint3d& /*rawPoint*/, const AcGePoint3d& /*grippedPoint*/,
      const AcGePoint3d& /*cartesianSnappedPoint*/, const AcGePoint3d& /*osnappedPoint*/, int /*osnapMask*/,
      const AcDbObjectIdArray& /*apertureEntities*/, const AcArray<AcDbObjectIdArray>& /*nestedApertureEntities*/,
      const AcArray<Adesk::GsMarker>& /*gsSelectionMark*/, const AcDbObjectIdArray& /*keyPointEntities*/,
      const AcArray<AcDbObjectIdArray>& /*nestedKeyPointEntities*/,
      const AcArray<Adesk::GsMarker>& /*keyPointGsSelectionMark*/, const AcGePoint3d& /*computedPoint*/,
      const ACHAR* /*tooltipString*/) {
    return Acad::eOk;
  }
  // True: the entity at the end of the path (ids outer to inner) is no object-snap candidate.
  virtual bool excludeFromOsnapCalculation(const AcDbObjectIdArray& /*nestedEntity*/,
                                           Adesk::GsMarker /*gsSelectionMark*/) {
    return false;
  }
};

// Replaces the cursor point before the monitors see it; the default changes nothing.
class KVS_HOST_API AcEdInputPointFilter {
 public:
  virtual ~AcEdInputPointFilter() = default;
  virtual Acad::ErrorStatus processInputPoint(const AcEdInputPoint& /*input*/,
                                              AcEdInputPointFilterResult& /*output*/) {
    return Acad::eOk;
  }
};

// The monitors (in add order), the one current filter and the forced-pick count of a document.
class KVS_HOST_API AcEdInputPointManager {
 public:
  // eInvalidInput for null; eNotApplicable while another filter is current (registering the current
  // one again answers eOk).
  Acad::ErrorStatus registerPointFilter(AcEdInputPointFilter* filter);
  // Revokes the current filter; eKeyNotFound when none is current.
  Acad::ErrorStatus revokePointFilter();
  // Null when none is registered.
  AcEdInputPointFilter* currentPointFilter() const { return m_pFilter; }

  // eInvalidInput for null; eDuplicateRecordName when the monitor is added already (one entry kept).
  Acad::ErrorStatus addPointMonitor(AcEdInputPointMonitor* monitor);
  // eKeyNotFound when the monitor is not added.
  Acad::ErrorStatus removePointMonitor(AcEdInputPointMonitor* monitor);

  // Forced pick is on while the count is above zero; turning it off below zero is misuse (the count
  // stays at zero). Both answer eOk.
  Acad::ErrorStatus turnOnForcedPick();
  Acad::ErrorStatus turnOffForcedPick();
  int forcedPickCount() const { return m_forcedPick; }

  const std::vector<AcEdInputPointMonitor*>& monitors() const { return m_monitors; }

 private:
  friend struct kvsInputPointManagerAccess;
  explicit AcEdInputPointManager(AcApDocument* document) : m_pDocument(document) {}
  ~AcEdInputPointManager() = default;
  AcEdInputPointManager(const AcEdInputPointManager&) = delete;
  AcEdInputPointManager& operator=(const AcEdInputPointManager&) = delete;

  void Journal(const char* operation, bool refused) const;

  AcApDocument* m_pDocument;
  std::vector<AcEdInputPointMonitor*> m_monitors;
  AcEdInputPointFilter* m_pFilter = nullptr;
  int m_forcedPick = 0;
};
