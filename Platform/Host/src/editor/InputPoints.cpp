// The documents' input point managers: registration, the hover pass and the end check "host.input".
#include "editor/InputPoints.h"

#include <Host/AcAp.h>
#include <Host/AcEd.h>
#include <Host/Testing/GiRecorder.h>
#include <Host/Testing/InputPointTesting.h>
#include <Windows/Testing/Hooks.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>
#include <Windows/WindowPos.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>

#include "docs/DocumentList.h"
#include "editor/LastPoint.h"
#include "module/HostReset.h"

struct kvsInputPointManagerAccess {
  static AcEdInputPointManager* Make(AcApDocument* document) { return new AcEdInputPointManager(document); }
  static void Delete(AcEdInputPointManager* manager) { delete manager; }
};

namespace kvs::standin::host {

namespace {

struct ManagerDeleter {
  void operator()(AcEdInputPointManager* manager) const { kvsInputPointManagerAccess::Delete(manager); }
};
using ManagerPtr = std::unique_ptr<AcEdInputPointManager, ManagerDeleter>;

// Owns the managers, keyed by document address. drawContext is a switch over the hover passes as a
// whole; a hover gets a draw context when both this switch and its own flag are on.
struct State {
  std::map<const AcApDocument*, ManagerPtr> managers;
  bool drawContext = true;
};

// Built on first use and not destroyed at exit. The reset lambda captures the new object directly,
// because calling TheState() from inside this initialiser would re-enter the static being
// initialised.
State& TheState() {
  static State* state = [] {
    auto* made = new State();
    EnsureReset();
    if (kvs::testing::active()) {
      kvs::testing::registerReset(kvs::testing::ResetOrder::Host, "host.input", [made] {
        // Destroys the managers, so a pointer obtained from InputPoints::Of must not be kept
        // across a reset.
        made->managers.clear();
        made->drawContext = true;
      });
      kvs::testing::registerEndCheck("host.input", [] { return InputPoints::Leftovers(); });
    }
    return made;
  }();
  return *state;
}

// The document's manager when it still has one (never makes one): a filter or monitor may close the
// document, and with it the manager, while a pass runs.
AcEdInputPointManager* Existing(const AcApDocument* document) {
  // Uses find rather than operator[], which would insert an empty slot for a document that has no
  // manager.
  const auto found = TheState().managers.find(document);
  return found == TheState().managers.end() ? nullptr : found->second.get();
}

std::string DocumentName(const AcApDocument* document) {
  // The open check comes first because the pointer may belong to a document that is already gone;
  // its name is asked for just when the list still knows it.
  return DocumentList::Instance().IsOpen(document) ? DocumentList::Name(document) : "closed";
}

std::string PointText(const AcGePoint3d& point) {
  return kvs::testing::num(point.x) + "," + kvs::testing::num(point.y) + "," + kvs::testing::num(point.z);
}

std::string Hex(int value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%x", static_cast<unsigned>(value));
  return buffer;
}

// Adds one element per path to each of the three arrays, so that index i means the same path in
// them. A path with ids A, B and marker 3 appends A, the array {A, B} and 3; a path without ids
// appends a null id and an empty array to keep the indexes aligned.
void AppendPaths(const std::vector<kvs::testing::host::InputPath>& paths, AcDbObjectIdArray& entities,
                 AcArray<AcDbObjectIdArray>& nested, AcArray<Adesk::GsMarker>& markers) {
  for (const kvs::testing::host::InputPath& path : paths) {
    AcDbObjectIdArray ids;
    for (const AcDbObjectId& id : path.ids) ids.append(id);
    entities.append(path.ids.empty() ? AcDbObjectId() : path.ids.front());
    nested.append(ids);
    markers.append(path.marker);
  }
}

// The record the filter sees: everything the script gave, before any monitor answered.
AcEdInputPoint::Fields FirstRecord(AcApDocument* document, const kvs::testing::host::Hover& hover,
                                   int forcedPick) {
  AcEdInputPoint::Fields fields;
  fields.drawContext = TheState().drawContext && hover.drawContext
                           ? &kvs::testing::host::giRecorder().viewportDraw()
                           : nullptr;
  fields.document = document;
  fields.pointComputed = true;
  fields.history = hover.historyBits;
  // The count matters here just as zero or not: two nested forced picks set the same bit as one.
  if (forcedPick > 0) fields.history |= Acad::eForcedPick;
  fields.lastPoint = LastPoint();
  // Each point starts at the raw cursor position, so a hover without a snap yields a consistent
  // record.
  fields.rawPoint = fields.grippedPoint = fields.cartesianSnappedPoint = hover.raw;
  fields.osnappedPoint = hover.raw;
  if (hover.osnapPoint) {
    fields.history |= Acad::eOsnapped;
    fields.osnappedPoint = *hover.osnapPoint;
    fields.osnapMask = hover.osnapMask;
  }
  // The script's computed point wins; otherwise the snapped point is taken, which still equals the
  // raw point when there was no snap.
  fields.computedPoint = hover.computedPoint.value_or(fields.osnappedPoint);
  // Picked paths reach the record just when a forced pick or a pick bit is in the history. Without
  // either, whatever the hover lists as picked is left out.
  if (fields.history & (Acad::eForcedPick | Acad::ePickMask))
    AppendPaths(hover.picked, fields.pickedEntities, fields.nestedPickedEntities, fields.gsSelectionMark);
  AppendPaths(hover.keyPoints, fields.keyPointEntities, fields.nestedKeyPointEntities,
              fields.keyPointGsSelectionMark);
  for (const std::vector<AcDbObjectId>& path : hover.alignmentPaths) {
    AcDbObjectIdArray ids;
    for (const AcDbObjectId& id : path) ids.append(id);
    fields.alignmentPaths.append(ids);
  }
  return fields;
}

// Asks every monitor still registered about the snap candidate; true when one excludes it. The
// questions stop when the document's manager goes.
bool CandidateExcluded(const std::vector<AcEdInputPointMonitor*>& monitors, const AcApDocument* document,
                       const AcEdInputPoint::Fields& fields) {
  // No key point means no snap candidate to ask about, and it also guards the reads of element 0
  // below.
  if (fields.nestedKeyPointEntities.isEmpty()) return false;
  bool excluded = false;
  for (AcEdInputPointMonitor* monitor : monitors) {
    // Looked up again on each turn, since the previous monitor may have closed the document and
    // destroyed its manager.
    const AcEdInputPointManager* manager = Existing(document);
    if (!manager) break;
    const auto& current = manager->monitors();
    // The list passed in is a copy taken earlier. A monitor that another one has removed meanwhile
    // is skipped, because its pointer may no longer be valid.
    if (std::find(current.begin(), current.end(), monitor) == current.end()) continue;
    // The question concerns the first key point path and its marker. A positive answer does not
    // end the loop, so the monitors after it are still asked.
    if (monitor->excludeFromOsnapCalculation(fields.nestedKeyPointEntities[0],
                                             fields.keyPointGsSelectionMark[0]))
      excluded = true;
  }
  return excluded;
}

}  // namespace

AcEdInputPointManager* InputPoints::Of(const AcApDocument* document) {
  if (!document) return nullptr;
  // operator[] makes an empty slot for a new document, which the next line fills; later calls
  // return the same manager until Forget or a reset.
  ManagerPtr& slot = TheState().managers[document];
  if (!slot) slot.reset(kvsInputPointManagerAccess::Make(const_cast<AcApDocument*>(document)));
  return slot.get();
}

void InputPoints::Forget(const AcApDocument* document) {
  // Destroys the manager as well. From here on Existing returns null for the document, which is
  // how a running pass notices that it must stop calling monitors.
  TheState().managers.erase(document);
}

namespace {

// Gives the recorder's viewport the hover's view direction for one pass and puts the previous one back,
// also when a monitor throws.
class ViewDirectionScope {
 public:
  explicit ViewDirectionScope(const std::optional<AcGeVector3d>& direction) {
    // With no direction given, m_previous stays empty and the destructor leaves the viewport
    // untouched.
    if (!direction) return;
    AcGeVector3d& current = kvs::testing::host::giRecorder().testViewport().direction;
    m_previous = current;
    current = *direction;
  }
  ~ViewDirectionScope() {
    if (m_previous) kvs::testing::host::giRecorder().testViewport().direction = *m_previous;
  }
  ViewDirectionScope(const ViewDirectionScope&) = delete;
  ViewDirectionScope& operator=(const ViewDirectionScope&) = delete;

 private:
  std::optional<AcGeVector3d> m_previous;
};

}  // namespace

// Runs in a fixed order: build the record, let the filter change the computed point, ask the
// monitors whether to exclude the snap, notify the monitors, then derive the outcome. The filter
// and the monitors are outside code that may close the document, so manager is looked up again
// after such calls and may turn null halfway.
HoverOutcome InputPoints::Pass(AcApDocument* document, const kvs::testing::host::Hover& hover) {
  const ViewDirectionScope viewDirection(hover.viewDirection);
  AcEdInputPointManager* manager = Of(document);
  AcEdInputPoint::Fields fields = FirstRecord(document, hover, manager ? manager->forcedPickCount() : 0);
  HoverOutcome outcome;
  outcome.raw = hover.raw;

  if (manager && manager->currentPointFilter()) {
    AcEdInputPointFilterResult result;
    // Seeded with the current point and marked unchanged, so a filter that does nothing leaves the
    // record as it was.
    result.setNewPoint(fields.computedPoint);
    result.setChangedPoint(false);
    manager->currentPointFilter()->processInputPoint(AcEdInputPoint(fields), result);
    manager = Existing(document);
    // Applied even when the filter closed the document: the result lives on this stack frame, not
    // in the manager.
    if (result.changedPoint()) {
      outcome.filtered = true;
      fields.computedPoint = result.newPoint();
      fields.history |= Acad::eAppFiltered;
    }
  }

  // A copy, because monitors may add or remove monitors while they are being called, which would
  // invalidate iterators into the manager's own vector. Monitors added during the pass are not
  // called until the next one.
  const std::vector<AcEdInputPointMonitor*> monitors =
      manager ? manager->monitors() : std::vector<AcEdInputPointMonitor*>{};
  const bool excluded = manager && CandidateExcluded(monitors, document, fields);
  manager = Existing(document);
  if (excluded) {
    outcome.excluded = true;
    // Turns the record back into one without a snap: the bit, the snapped point and the three
    // parallel key point arrays have to change together.
    fields.history &= ~Acad::eOsnapped;
    fields.osnappedPoint = fields.rawPoint;
    fields.keyPointEntities.removeAll();
    fields.nestedKeyPointEntities.removeAll();
    fields.keyPointGsSelectionMark.removeAll();
    // The computed point follows back to raw just when it came from the snap. With raw (4,1,0) and
    // snap (5,0,0) it was (5,0,0) and becomes (4,1,0); a point set by the filter or by the script
    // stays.
    if (!outcome.filtered && !hover.computedPoint) fields.computedPoint = fields.rawPoint;
  }

  // Built after the exclusion, so the monitors are shown the corrected record, and the same one
  // for each of them.
  const AcEdInputPoint record(fields);
  for (AcEdInputPointMonitor* monitor : monitors) {
    if (!manager) break;
    const auto& current = manager->monitors();
    if (std::find(current.begin(), current.end(), monitor) == current.end()) continue;
    AcEdInputPointMonitorResult result;
    monitor->monitorInputPoint(record, result);
    if (result.additionalTooltipString()) outcome.tooltips.emplace_back(result.additionalTooltipString());
    // Refreshed before the next turn, whose first check stops the loop if this monitor closed the
    // document.
    manager = Existing(document);
  }

  outcome.history = fields.history;
  // A filtered point beats a snap, and a snap beats the raw point. A computed point given by the
  // script shows in the record but does not become the outcome unless a filter changes the point.
  outcome.point = outcome.filtered                     ? fields.computedPoint
                  : (fields.history & Acad::eOsnapped) ? fields.osnappedPoint
                                                       : fields.rawPoint;
  kvs::testing::record(
      "host.input", "hover",
      PointText(hover.raw) + " history=" + Hex(outcome.history) + " point=" + PointText(outcome.point));
  return outcome;
}

std::vector<std::string> InputPoints::Leftovers() {
  std::vector<std::string> lines;
  // A document can add up to three lines here. The managers are visited in the map's pointer
  // order, so the order between documents is not fixed from run to run.
  for (const auto& [document, manager] : TheState().managers) {
    const std::string name = DocumentName(document);
    if (!manager->monitors().empty())
      lines.push_back(std::to_string(manager->monitors().size()) + " point monitor(s) left on " + name);
    if (manager->currentPointFilter()) lines.push_back("point filter left on " + name);
    if (manager->forcedPickCount() > 0)
      lines.push_back("forced pick left on (" + std::to_string(manager->forcedPickCount()) + ") on " + name);
  }
  return lines;
}

}  // namespace kvs::standin::host

using kvs::standin::host::InputPoints;

AcEdInputPointManager* AcApDocument::inputPointManager() const {
  // Although const, the first call creates the document's manager.
  return InputPoints::Of(this);
}

// A refused call is journaled under "refused" with the operation moved into the details: an
// accepted call reads "addPointMonitor" plus the document name, a refused one "refused" plus
// "addPointMonitor" and the name.
void AcEdInputPointManager::Journal(const char* operation, bool refused) const {
  const std::string name = kvs::standin::host::DocumentName(m_pDocument);
  kvs::testing::record("host.input", refused ? "refused" : operation,
                       refused ? std::string(operation) + " " + name : name);
}

Acad::ErrorStatus AcEdInputPointManager::registerPointFilter(AcEdInputPointFilter* filter) {
  // Registering the filter that is already set is accepted and changes nothing; a different one is
  // refused until the first is revoked.
  const bool refused = !filter || (m_pFilter && m_pFilter != filter);
  Journal("registerPointFilter", refused);
  if (!filter) return Acad::eInvalidInput;
  if (refused) return Acad::eNotApplicable;
  m_pFilter = filter;
  return Acad::eOk;
}

Acad::ErrorStatus AcEdInputPointManager::revokePointFilter() {
  Journal("revokePointFilter", !m_pFilter);
  if (!m_pFilter) return Acad::eKeyNotFound;
  m_pFilter = nullptr;
  return Acad::eOk;
}

Acad::ErrorStatus AcEdInputPointManager::addPointMonitor(AcEdInputPointMonitor* monitor) {
  const bool present = std::find(m_monitors.begin(), m_monitors.end(), monitor) != m_monitors.end();
  Journal("addPointMonitor", !monitor || present);
  if (!monitor) return Acad::eInvalidInput;
  if (present) return Acad::eDuplicateRecordName;
  // The manager keeps a plain pointer and does not own the monitor, and hover passes call monitors
  // in this order of registration.
  m_monitors.push_back(monitor);
  return Acad::eOk;
}

Acad::ErrorStatus AcEdInputPointManager::removePointMonitor(AcEdInputPointMonitor* monitor) {
  const auto found = std::find(m_monitors.begin(), m_monitors.end(), monitor);
  Journal("removePointMonitor", found == m_monitors.end());
  if (found == m_monitors.end()) return Acad::eKeyNotFound;
  m_monitors.erase(found);
  return Acad::eOk;
}

Acad::ErrorStatus AcEdInputPointManager::turnOnForcedPick() {
  // Counted rather than switched: after two calls, one turnOffForcedPick leaves the count at 1 and
  // forced pick still in effect.
  ++m_forcedPick;
  Journal("turnOnForcedPick", false);
  return Acad::eOk;
}

Acad::ErrorStatus AcEdInputPointManager::turnOffForcedPick() {
  if (m_forcedPick == 0) {
    Journal("turnOffForcedPick", true);
    kvs::testing::misuse("turnOffForcedPick below zero on " + kvs::standin::host::DocumentName(m_pDocument));
  }
  --m_forcedPick;
  Journal("turnOffForcedPick", false);
  return Acad::eOk;
}

namespace kvs::testing::host {

void setHoverDrawContext(bool present) {
  // Stays in force for later hovers until it is set again or the reset turns it back on.
  kvs::standin::host::TheState().drawContext = present;
}

}  // namespace kvs::testing::host

namespace kvs::testing::host {

namespace {

struct NotedVariables {
  bool noted = false;
  int osmode = 0;
  int autosnap = 0;
};

NotedVariables& Noted() {
  static NotedVariables* noted = [] {
    auto* made = new NotedVariables();
    if (kvs::testing::active())
      kvs::testing::registerReset(kvs::testing::ResetOrder::Host, "host.inputStart", [made] { *made = {}; });
    return made;
  }();
  return *noted;
}

int Variable(const ACHAR* name) {
  resbuf value{};
  // A variable that can't be read gives -1. If that happens both at the start and at the end, the
  // values compare equal and no leftover is reported.
  return acedGetVar(name, &value) == RTNORM ? value.resval.rint : -1;
}

const char* HookName(int type) {
  switch (type) {
    case WH_MSGFILTER:
      return "WH_MSGFILTER";
    case WH_KEYBOARD:
      return "WH_KEYBOARD";
    case WH_MOUSE:
      return "WH_MOUSE";
    default:
      return "hook";
  }
}

}  // namespace

HoverPass runHover(const Hover& hover) {
  kvs::standin::host::EnsureReset();
  return InputPoints::Pass(kvs::standin::host::DocumentList::Instance().Current(), hover);
}

bool mouse(const Mouse& event) {
  kvs::standin::host::EnsureReset();
  AcApDocument* document = kvs::standin::host::DocumentList::Instance().Current();
  // Works on a copy, so that the pick bits added next do not alter the caller's event.
  Hover hover = event.hover;
  // These bits make FirstRecord include the hover's picked paths, which a plain hover would leave
  // out.
  hover.historyBits |= Acad::ePickMask;
  SetCursorPos(event.screen.x, event.screen.y);  // the cursor is there while the host computes its point
  // The pass comes before the message is delivered, so filters and monitors have seen this point
  // by the time hooks and windows handle the mouse event. Its outcome is not needed here.
  InputPoints::Pass(document, hover);
  kvs::testing::setModifierKeys(event.modifiers);
  HWND window = event.window;
  if (!window) window = adsw_acadDocWnd();
  return kvs::testing::deliverMouse(event.message, window, event.screen);
}

void noteInputStart() {
  // A second call replaces the earlier values, so the comparison is with the latest start.
  NotedVariables& noted = Noted();
  noted.noted = true;
  noted.osmode = Variable(u"OSMODE");
  noted.autosnap = Variable(u"AUTOSNAP");
}

std::vector<std::string> inputLeftovers() {
  std::vector<std::string> lines;
  for (int type : kvs::testing::installedHookTypes())
    lines.push_back(std::string(HookName(type)) + " hook left installed");
  for (std::string& line : InputPoints::Leftovers()) lines.push_back(std::move(line));
  const NotedVariables& noted = Noted();
  // Without an earlier noteInputStart there is nothing to compare with, and the variables are left
  // out of the result.
  if (noted.noted) {
    const int osmode = Variable(u"OSMODE");
    const int autosnap = Variable(u"AUTOSNAP");
    // If 37 was noted and the value is now 0, the line reads "OSMODE 0, was 37".
    if (osmode != noted.osmode)
      lines.push_back("OSMODE " + std::to_string(osmode) + ", was " + std::to_string(noted.osmode));
    if (autosnap != noted.autosnap)
      lines.push_back("AUTOSNAP " + std::to_string(autosnap) + ", was " + std::to_string(noted.autosnap));
  }
  return lines;
}

}  // namespace kvs::testing::host
