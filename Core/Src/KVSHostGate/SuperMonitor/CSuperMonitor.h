// The double-click monitor: mouse gestures over drawing objects become platform edit commands. One
// module object that is an input point monitor on each drawing (where the cursor is, which entity lies
// under the aperture) and owns a WH_MOUSE hook on the host main window's thread (the buttons).
#pragma once

#include <KVSTypes.h>
#include <KvGeL/KvGe.h>
#include <KvsArray.h>
#include <Windows/Types.h>

#include <Host/AcDb.h>
#include <Host/AcEdInputPointManager.h>

#include <vector>

class AcApDocument;
class AcGiViewportDraw;

// Default parameters the gestures read (standard 0x8000, default 0).
inline constexpr std::int32_t kParamEditPlatformObjects = 1029;
inline constexpr std::int32_t kParamEditDimensions = 1030;
inline constexpr std::int32_t kParamEditTexts = 1031;
inline constexpr std::int32_t kParamEditMTexts = 1032;
inline constexpr std::int32_t kParamShiftRightZoom = 1037;
inline constexpr std::int32_t kParamViewportToolbar = 1045;

class CSuperMonitor : public AcEdInputPointMonitor {
 public:
  CSuperMonitor() = default;
  // Takes the monitor out of every drawing it was added to and removes the hook.
  ~CSuperMonitor() override;
  CSuperMonitor(const CSuperMonitor&) = delete;
  CSuperMonitor& operator=(const CSuperMonitor&) = delete;

  // Installs the mouse hook on the host main window's thread (unless installed), attaches the monitor
  // to the current document, arms it and marks it on: 1. -1, nothing done, when that window has no
  // thread.
  int Start();
  // Removes the hook, takes the monitor out of every drawing it was added to, disarms it and marks it
  // off: 1.
  int Stop();
  bool IsOn() const { return m_on != 0; }
  bool IsArmed() const { return m_armed != 0; }
  // Adds the monitor to the document's input point monitors (once); nothing while the monitor is off.
  void AttachToDocument(AcApDocument* document);
  // Takes it out of the document's input point monitors; null is ignored.
  void DetachFromDocument(AcApDocument* document);
  // Arms or disarms click handling; nothing while the monitor is off or context flag bit 24 is set.
  void Arm(bool armed);

  // The host's input point callback: unpacks the point and calls the unpacked form.
  Acad::ErrorStatus monitorInputPoint(const AcEdInputPoint& input, AcEdInputPointMonitorResult& output) override;
  bool wantsUnpackedInputPoint() const override { return false; }
  // The input point event: the cursor point, the aperture entity, the view corners and the corner marks.
  Acad::ErrorStatus monitorInputPointUnpacked(
      bool& appendToTooltip, std::u16string& additionalTooltip, AcGiViewportDraw* drawContext,
      AcApDocument* document, bool pointComputed, int history, const AcGePoint3d& lastPoint,
      const AcGePoint3d& rawPoint, const AcGePoint3d& grippedPoint, const AcGePoint3d& cartesianSnappedPoint,
      const AcGePoint3d& osnappedPoint, int osnapMask, const AcDbObjectIdArray& apertureEntities,
      const AcArray<AcDbObjectIdArray>& nestedApertureEntities, const AcArray<Adesk::GsMarker>& gsSelectionMark,
      const AcDbObjectIdArray& keyPointEntities, const AcArray<AcDbObjectIdArray>& nestedKeyPointEntities,
      const AcArray<Adesk::GsMarker>& keyPointGsSelectionMark, const AcGePoint3d& computedPoint,
      const ACHAR* tooltipString) override;

  // The hook procedure: a code of 0 or more goes to the handler; a handled message is swallowed (1).
  static LRESULT HookProc(int code, WPARAM wParam, LPARAM lParam);
  // The mouse hook handler: true when the message was handled (and is swallowed).
  bool OnMouse(int code, UINT message, const POINT& screen);

  // The objects the command "zoom" zooms to.
  KvsArray<kvsWorkID>& ZoomTargets() { return m_zoomTargets; }
  const KvGePoint3d& ViewCorner1() const { return m_viewCorner1; }
  const KvGePoint3d& ViewCorner2() const { return m_viewCorner2; }
  const KvGePoint3d& CursorPoint() const { return m_cursorPoint; }
  const AcDbObjectId& PickedEntity() const { return m_pickedEntity; }
  const kvsWorkID& InPlaceObject() const { return m_inPlaceObject; }
  // The world point and the screen position of the last click the monitor handled.
  const KvGePoint3d& ClickPoint() const { return m_clickPoint; }
  POINT ClickScreenPoint() const { return POINT{m_clickX, m_clickY}; }
  // The edit commands take the objects they were started for.
  void ForgetPickedEntity() { m_pickedEntity = AcDbObjectId(); }
  void ClearInPlaceObject() { m_inPlaceObject = kvsWorkID(); }

 private:
  // True when the document's input point manager holds the monitor.
  bool Watches(AcApDocument* document) const;
  bool OnRightButtonDown(bool shift);
  bool OnRightButtonUp(bool shift);
  bool OnDoubleClick();
  bool OnCtrlClick(bool shift);
  bool ShowToolbarForViewport();
  // Marks around the aperture entity's extents (parameter 1037), for any entity but lines, circles and
  // arcs.
  void DrawZoomCornerMarks(AcGiViewportDraw& drawContext) const;

  AcDbObjectId m_pickedEntity;
  KvGePoint3d m_viewCorner1;
  KvGePoint3d m_viewCorner2;
  KvGePoint3d m_clickPoint;
  std::int32_t m_clickX = 0;
  std::int32_t m_clickY = 0;
  kvsWorkID m_inPlaceObject;
  HHOOK m_hook = nullptr;
  KvGePoint3d m_cursorPoint;
  std::uint32_t m_threadId = 0;
  AcDbObjectId m_apertureEntity;
  std::int32_t m_on = 0;
  std::int32_t m_armed = 0;
  std::int32_t m_swallowRightUp = 0;

  // The drawings the monitor was added to, so that Stop and the destructor take it out of each one, not
  // only the current one (a drawing about to be destroyed leaves through DetachFromDocument).
  std::vector<AcApDocument*> m_documents;
  KvsArray<kvsWorkID> m_zoomTargets;
};

// The module's one monitor (a module object: made and destroyed with the others).
extern CSuperMonitor& gSuperMonitor;

// Installs the monitor's bodies in the wiring rows (EventsCaller/SuperMonitor.h); Uninstall puts the
// defaults back.
void InstallSuperMonitorRows();
void UninstallSuperMonitorRows();
