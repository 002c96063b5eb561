// The host's graphics system as the editor shows it: the graphics view of each viewport number, the
// pause of display updates, the display colours and the device <-> world conversion of the current
// viewport.
//
// Implementation notes: there is no drawing device. A viewport number has a graphics view only when a
// test made one (kvs::testing::host::addGsView); its values are whatever the test or setView last set.
#pragma once

#include <Host/AcBase.h>
#include <Host/AcDb.h>
#include <Host/AcGe.h>

#include <MFC/AfxGdi.h>
#include <Windows/Types.h>

// A device (pixel) point; y grows downwards.
struct AcGsDCPoint {
  long x = 0, y = 0;
  AcGsDCPoint() = default;
  AcGsDCPoint(long xValue, long yValue) : x(xValue), y(yValue) {}
  bool operator==(const AcGsDCPoint&) const = default;
};

// A device rectangle.
struct AcGsDCRect {
  AcGsDCPoint m_min, m_max;
  AcGsDCRect() = default;
  AcGsDCRect(const AcGsDCPoint& minPoint, const AcGsDCPoint& maxPoint) : m_min(minPoint), m_max(maxPoint) {}
  bool operator==(const AcGsDCRect&) const = default;
};

// The graphics-system view of one viewport: its camera (position, target, up vector, field width and
// height, projection), its matrices, its device rectangle and its visual style.
//
// A new view: position (0, 0, 1), target the origin, up (0, 1, 0), field 12 × 9, parallel; the three
// matrices the identity; device rectangle (0, 0)-(800, 600); no visual style (a null id).
class KVS_HOST_API AcGsView {
 public:
  enum Projection { kParallel = 0, kPerspective = 1 };

  AcGsView() = default;
  AcGsView(const AcGsView&) = delete;
  AcGsView& operator=(const AcGsView&) = delete;

  // World to eye coordinates.
  AcGeMatrix3d viewingMatrix() const { return m_viewing; }
  // Eye to normalised device coordinates.
  AcGeMatrix3d projectionMatrix() const { return m_projection; }
  // Normalised device coordinates to pixels.
  AcGeMatrix3d screenMatrix() const { return m_screen; }

  AcGePoint3d position() const { return m_position; }
  AcGePoint3d target() const { return m_target; }
  AcGeVector3d upVector() const { return m_up; }
  bool isPerspective() const { return m_projectionKind == kPerspective; }
  double fieldWidth() const { return m_fieldWidth; }
  double fieldHeight() const { return m_fieldHeight; }
  // The view's device rectangle.
  void getViewport(AcGsDCRect& screenRect) const { screenRect = m_rect; }

  // Sets the camera. Journaled to "host.gfx" as "setView <px>,<py>,<pz> <tx>,<ty>,<tz> <ux>,<uy>,<uz>
  // <fieldWidth> <fieldHeight> parallel|perspective". The matrices are left as they were.
  void setView(const AcGePoint3d& position, const AcGePoint3d& target, const AcGeVector3d& upVector,
               double fieldWidth, double fieldHeight, Projection projection = kParallel);

  // The id of the view's visual style (an AcDbVisualStyle); null for none.
  AcDbObjectId visualStyle() const { return m_visualStyle; }
  bool setVisualStyle(const AcDbObjectId& visualStyleId);

  // Test control: the matrices, the device rectangle and the projection as the device would give them.
  void kvsSetMatrices(const AcGeMatrix3d& viewing, const AcGeMatrix3d& projection, const AcGeMatrix3d& screen);
  void kvsSetViewport(const AcGsDCRect& screenRect) { m_rect = screenRect; }
  void kvsSetPerspective(bool perspective) { m_projectionKind = perspective ? kPerspective : kParallel; }
  // setView calls so far.
  int kvsSetViewCount() const { return m_setViewCount; }

 private:
  AcGeMatrix3d m_viewing, m_projection, m_screen;
  AcGePoint3d m_position{0.0, 0.0, 1.0}, m_target;
  AcGeVector3d m_up{0.0, 1.0, 0.0};
  double m_fieldWidth = 12.0, m_fieldHeight = 9.0;
  Projection m_projectionKind = kParallel;
  AcGsDCRect m_rect{AcGsDCPoint(0, 0), AcGsDCPoint(800, 600)};
  AcDbObjectId m_visualStyle;
  int m_setViewCount = 0;
};

// The graphics view of the viewport number; null when the number has none. createIfNone is ignored:
// the stand-in never makes a view.
KVS_HOST_API AcGsView* acgsGetGsView(int viewportNumber, bool createIfNone);

// ---- Display updates --------------------------------------------------------------------------
// Pauses (true) or resumes (false) display updates; pauses nest. Journaled to "host.gfx" as
// "updateDisplayPause 1|0". Resuming without a pause is misuse. A pause left at the end of a test
// fails the end check "host.displayPause".
KVS_HOST_API Acad::ErrorStatus acedUpdateDisplayPause(bool pause);
KVS_HOST_API bool acedIsUpdateDisplayPaused();

// ---- Display colours --------------------------------------------------------------------------
// The editor's display colours as 0x00BBGGRR words; only those the stand-in keeps.
struct AcColorSettings {
  DWORD dwGfxModelBkColor = 0;   // model space background
  DWORD dwGfxLayoutBkColor = 0;  // layout (paper space) background
};

// Fills settings with the current display colours (model background black 0x000000, layout background
// white 0xFFFFFF unless a test set others). false, settings untouched, for null settings or when the
// fault point "host.displayColors" fires.
KVS_HOST_API bool acedGetCurrentColors(AcColorSettings* settings);

// ---- Device <-> world ------------------------------------------------------------------------------
// The conversion between device points and world points of the current viewport, window number 0 (the
// only one kept): a settable device-to-world matrix, the identity unless a test set another
// (kvs::testing::host::setPixelToWorld). Both answer false (output untouched) for another window number;
// world to pixel also for a singular mapping. A device coordinate is rounded to the nearest integer,
// saturated to the 32-bit range (NaN gives 0).
KVS_HOST_API bool acedCoordFromPixelToWorld(int windowNumber, CPoint pixel, ads_point world);
KVS_HOST_API bool acedCoordFromWorldToPixel(int windowNumber, const ads_point world, CPoint& pixel);

// The number of the viewport at a client point of the document window: CVPORT while model space is
// tiled (TILEMODE 1); in a layout, the client point mapped as window 0's device point (above) is a paper
// point, and the answer is the number of the first floating viewport holding it
// (AcDbLayoutManager::kvsViewportsAt), else 1 (paper space itself).
KVS_HOST_API int acedGetWinNum(int clientX, int clientY);

// Converts a point (disp 0) or a displacement (disp non-zero) between the coordinate systems named by
// RTSHORT result buffers: 0 world, 1 the current UCS (acedGetCurrentUCS), 2 the display coordinates of
// the current viewport (a settable display-to-world matrix, the identity unless a test set another:
// kvs::testing::host::setDisplayToWorld). RTNORM; RTERROR (result untouched) for a null argument, a
// buffer that is not RTSHORT, another code or a singular mapping.
KVS_HOST_API int acedTrans(const ads_point point, const resbuf* from, const resbuf* to, int disp, ads_point result);
