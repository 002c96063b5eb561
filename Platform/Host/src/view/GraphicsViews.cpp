// Graphics views by viewport number, the display pause and colours, the device <-> world conversion of
// window 0, and their test control.
#include <Host/AcDbLayout.h>
#include <Host/AcDbViewport.h>
#include <Host/AcEd.h>
#include <Host/AcEdSelection.h>
#include <Host/AcGs.h>
#include <Host/Testing/ViewTesting.h>

#include "module/HostReset.h"
#include "view/ViewState.h"

#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

using namespace kvs::standin::host;

namespace {

// Answers graphics requests from the single ViewState: views by viewport number, the nested
// display pause, the colours, and conversions between pixels, display, UCS and world. Test
// controls at the end fill that state, and the host functions read it back, so a view can be found
// only after addGsView made it. Conversions run through matrices towards world coordinates and
// invert them for the way back, which fails when a matrix has no inverse. View changes and pauses
// are also written to the test journal.
std::string Triple(double x, double y, double z) {
  return kvs::testing::num(x) + "," + kvs::testing::num(y) + "," + kvs::testing::num(z);
}

// floor(value + 0.5) saturated to the 32-bit range; NaN gives 0.
std::int32_t RoundedPixel(double value) {
  // Must come first: NaN fails both limit comparisons below and would reach the cast, whose result
  // is then undefined.
  if (std::isnan(value)) return 0;
  // Halves go up, also below zero: 2.5 becomes 3 and -2.5 becomes -2.
  const double rounded = std::floor(value + 0.5);
  // The limits are compared as doubles before the cast, since casting a double outside the 32-bit
  // range is undefined.
  if (rounded <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
    return std::numeric_limits<std::int32_t>::min();
  if (rounded >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
    return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(rounded);
}

}  // namespace

namespace kvs::standin::host {

// Every access comes through here. The reset and the end check are registered once, but only when
// testing is active; until then the flag stays false and later calls try again. The reset assigns
// a fresh ViewState, which destroys the views in the map, so a view pointer or reference must not
// be kept across it.
ViewState& ViewState::Instance() {
  static ViewState state;
  static bool registered = false;
  EnsureReset();
  if (!registered && kvs::testing::active()) {
    registered = true;
    kvs::testing::registerReset(kvs::testing::ResetOrder::Host, "host.view", [] { state = ViewState(); });
    kvs::testing::registerEndCheck("host.displayPause", [] {
      std::vector<std::string> lines;
      if (state.pauseDepth > 0)
        lines.push_back("display updates paused " + std::to_string(state.pauseDepth) + " time(s) without resume");
      return lines;
    });
  }
  return state;
}

}  // namespace kvs::standin::host

void AcGsView::setView(const AcGePoint3d& position, const AcGePoint3d& target, const AcGeVector3d& upVector,
                       double fieldWidth, double fieldHeight, Projection projection) {
  m_position = position;
  m_target = target;
  m_up = upVector;
  m_fieldWidth = fieldWidth;
  m_fieldHeight = fieldHeight;
  m_projectionKind = projection;
  ++m_setViewCount;
  kvs::testing::record("host.gfx", "setView",
                       Triple(position.x, position.y, position.z) + " " + Triple(target.x, target.y, target.z) + " " +
                           Triple(upVector.x, upVector.y, upVector.z) + " " + kvs::testing::num(fieldWidth) + " " +
                           kvs::testing::num(fieldHeight) + (projection == kPerspective ? " perspective" : " parallel"));
}

// Stores the id without opening it or checking its class; true says no more than that.
bool AcGsView::setVisualStyle(const AcDbObjectId& visualStyleId) {
  m_visualStyle = visualStyleId;
  return true;
}

void AcGsView::kvsSetMatrices(const AcGeMatrix3d& viewing, const AcGeMatrix3d& projection, const AcGeMatrix3d& screen) {
  m_viewing = viewing;
  m_projection = projection;
  m_screen = screen;
}

AcGsView* acgsGetGsView(int viewportNumber, bool) {
  ViewState& state = ViewState::Instance();
  // Uses find because operator[] would add an empty entry for each number asked about. The map
  // keeps ownership, so the returned pointer ends with removeGsView or a reset.
  const auto found = state.views.find(viewportNumber);
  return found == state.views.end() ? nullptr : found->second.get();
}

Acad::ErrorStatus acedUpdateDisplayPause(bool pause) {
  ViewState& state = ViewState::Instance();
  // A resume without a pause is refused before any counter moves, which keeps the depth from going
  // below 0.
  if (!pause && state.pauseDepth == 0) {
    if (kvs::testing::active()) kvs::testing::misuse("acedUpdateDisplayPause(false) without a pause");
    return Acad::eInvalidInput;
  }
  // Pauses nest: pause, pause, resume leaves depth 1 with paused 2 and resumed 1, and the display
  // still counts as paused. The two totals only grow until the reset.
  if (pause) {
    ++state.pauseDepth;
    ++state.paused;
  } else {
    --state.pauseDepth;
    ++state.resumed;
  }
  kvs::testing::record("host.gfx", "updateDisplayPause", pause ? "1" : "0");
  return Acad::eOk;
}

bool acedIsUpdateDisplayPaused() { return ViewState::Instance().pauseDepth > 0; }

bool acedGetCurrentColors(AcColorSettings* settings) {
  const ViewState& state = ViewState::Instance();
  // A null pointer returns before the fault check is consulted; on either failure nothing is
  // written.
  if (!settings || kvs::testing::faults().check("host.displayColors")) return false;
  *settings = state.colors;
  return true;
}

bool acedCoordFromPixelToWorld(int windowNumber, CPoint pixel, ads_point world) {
  if (windowNumber != 0 || !world) return false;
  // A pixel enters as a point with z 0; the matrix may still give the world point another z.
  AcGePoint3d point(pixel.x, pixel.y, 0.0);
  point.transformBy(ViewState::Instance().pixelToWorld);
  world[0] = point.x;
  world[1] = point.y;
  world[2] = point.z;
  return true;
}

bool acedCoordFromWorldToPixel(int windowNumber, const ads_point world, CPoint& pixel) {
  if (windowNumber != 0 || !world) return false;
  AcGeMatrix3d worldToPixel;
  // A mapping that cannot be inverted within the tolerance ends the call with the caller's pixel
  // untouched.
  if (!ViewState::Instance().pixelToWorld.inverse(worldToPixel, AcGeContext::gTol.equalPoint())) return false;
  AcGePoint3d point(world[0], world[1], world[2]);
  point.transformBy(worldToPixel);
  pixel.x = RoundedPixel(point.x);
  pixel.y = RoundedPixel(point.y);
  return true;
}

// With TILEMODE on or unreadable the position is ignored and CVPORT is the answer, or 0 if that
// cannot be read either. Otherwise the position is mapped through pixelToWorld and looked up among
// the layout's viewports; 1 is returned when none is found there or the one found cannot be
// opened.
int acedGetWinNum(int clientX, int clientY) {
  resbuf value{};
  if (acedGetVar(u"TILEMODE", &value) != RTNORM || value.resval.rint != 0) {
    if (acedGetVar(u"CVPORT", &value) != RTNORM) return 0;
    return value.resval.rint;
  }
  AcGePoint3d paper(clientX, clientY, 0.0);
  paper.transformBy(ViewState::Instance().pixelToWorld);
  AcDbObjectIdArray ids;
  // The order matters: the manager is tested before it is used, and ids is looked at only after
  // the search succeeded. With several hits the first id is taken.
  if (!acdbHostApplicationServices()->layoutManager() ||
      acdbHostApplicationServices()->layoutManager()->kvsViewportsAt(paper, ids) != Acad::eOk || ids.isEmpty())
    return 1;
  AcDbViewport* viewport = nullptr;
  if (acdbOpenObject(viewport, ids[0], AcDb::kForRead) != Acad::eOk) return 1;
  const int number = viewport->number();
  viewport->close();
  return number;
}

namespace {

// The mapping from the coordinate system named by the buffer to world coordinates; false for a code
// that is not 0, 1 or 2.
bool ToWorld(const resbuf* system, AcGeMatrix3d& matrix) {
  // The buffer must be an RTSHORT; other ways of naming a coordinate system are refused before the
  // union is read.
  if (!system || system->restype != RTSHORT) return false;
  switch (system->resval.rint) {
    case 0: matrix = AcGeMatrix3d::kIdentity; return true;
    case 1: return acedGetCurrentUCS(matrix) == Acad::eOk;
    case 2: matrix = ViewState::Instance().displayToWorld; return true;
    default: return false;
  }
}

}  // namespace

int acedTrans(const ads_point point, const resbuf* from, const resbuf* to, int disp, ads_point result) {
  AcGeMatrix3d fromWorld, toWorld, worldToTarget;
  if (!point || !result || !ToWorld(from, fromWorld) || !ToWorld(to, toWorld)) return RTERROR;
  if (!toWorld.inverse(worldToTarget, AcGeContext::gTol.equalPoint())) return RTERROR;
  // The right-hand factor acts first: source to world, then world to target.
  const AcGeMatrix3d matrix = worldToTarget * fromWorld;
  AcGePoint3d converted(point[0], point[1], point[2]);
  // A displacement is turned and scaled but not shifted. With a matrix that only moves by
  // (10,0,0), the point (1,2,0) becomes (11,2,0), while the displacement (1,2,0) stays as it is.
  if (disp) {
    AcGeVector3d vector(point[0], point[1], point[2]);
    vector.transformBy(matrix);
    converted.set(vector.x, vector.y, vector.z);
  } else {
    converted.transformBy(matrix);
  }
  // Written last and from a local copy, so point and result may be the same array, and an error
  // leaves result unchanged.
  result[0] = converted.x;
  result[1] = converted.y;
  result[2] = converted.z;
  return RTNORM;
}

namespace kvs::testing::host {

void setDisplayToWorld(const AcGeMatrix3d& displayToWorld) { ViewState::Instance().displayToWorld = displayToWorld; }

AcGsView& addGsView(int viewportNumber) {
  // Here operator[] is wanted: it makes the empty slot that is filled next. A second call with the
  // same number returns the existing view with its recorded state.
  auto& slot = ViewState::Instance().views[viewportNumber];
  if (!slot) slot = std::make_unique<AcGsView>();
  return *slot;
}

void removeGsView(int viewportNumber) { ViewState::Instance().views.erase(viewportNumber); }

void setPixelToWorld(const AcGeMatrix3d& deviceToWorld) { ViewState::Instance().pixelToWorld = deviceToWorld; }

void setDisplayColors(DWORD modelBackground, DWORD layoutBackground) {
  ViewState::Instance().colors = AcColorSettings{modelBackground, layoutBackground};
}

ViewportWrites viewportWrites() {
  const ViewState& state = ViewState::Instance();
  return {state.toTable, state.toViewports};
}

DisplayPauses displayPauses() {
  const ViewState& state = ViewState::Instance();
  return {state.paused, state.resumed, state.pauseDepth};
}

}  // namespace kvs::testing::host
