// Selection sets, the pick-first and grip sets, and entity names.
#include <Host/AcEdSelection.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbXdata.h>
#include <Host/AcEdPickFirst.h>
#include <Host/Testing/SelectionTesting.h>

#include <Windows/Strings.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include "docs/DocumentList.h"
#include "editor/EditorEvents.h"
#include "module/HostReset.h"
#include "select/InteractiveSelection.h"
#include "select/PickFirstSets.h"
#include "select/SelectionFilters.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

// The pick-first and grip sets of one document.
struct DocumentSets {
  std::vector<AcDbObjectId> pickFirst, grips;
};

// Implementation notes: the pick-first and grip sets belong to a document (null: none is current) and go
// with it, so a drawing never hands out its ids after it closed.
struct SelectionState {
  std::map<Adesk::LongPtr, std::vector<AcDbObjectId>> sets;  // by serial
  // Starts at 1, so the first half of a set's name is not 0. The reset clears the sets but not
  // this counter, which keeps a name held from before a reset from reaching a newer set.
  Adesk::LongPtr nextSerial = 1;                             // for the process: names stay unique
  std::map<const AcApDocument*, DocumentSets> byDocument;
};

// Created on first use. If testing is active then, a reset that drops the sets of both kinds and
// an end check for selection sets not freed are registered along with it. Callers that may return
// early on an injected fault call this first so that the registration has happened.
SelectionState& State() {
  static SelectionState* state = [] {
    auto* made = new SelectionState();  // never destroyed: sets may be freed at exit
    kvs::standin::host::EnsureReset();
    if (kvs::testing::active()) {
      kvs::testing::registerReset(kvs::testing::ResetOrder::Host, "host.selection", [made] {
        made->sets.clear();
        made->byDocument.clear();
      });
      kvs::testing::registerEndCheck("host.selection", [made] {
        std::vector<std::string> failures;
        if (!made->sets.empty())
          failures.push_back(std::to_string(made->sets.size()) + " selection set(s) not freed");
        return failures;
      });
    }
    return made;
  }();
  return *state;
}

// The sets of the current document.
DocumentSets& CurrentSets() {
  // The lookup creates empty sets for a document seen for the first time, so the reference is
  // valid without a check. It stays valid until Forget or a reset removes the entry.
  return State().byDocument[kvs::standin::host::DocumentList::Instance().Current()];
}

// The tag in the second half tells a set from an entity name, which has 0 there. The pointer
// belongs to the state and is dead once the set is freed.
std::vector<AcDbObjectId>* FindSet(const ads_name name) {
  if (!name || name[1] != kvsSelectionSetTag) return nullptr;
  auto& sets = State().sets;
  const auto found = sets.find(name[0]);
  return found == sets.end() ? nullptr : &found->second;
}

// The id of an entity name when it names a live object that is not erased.
bool LiveEntity(const ads_name name, AcDbObjectId& id) {
  if (acdbGetObjectId(id, name) != Acad::eOk) return false;
  // acdbGetObjectId checks the form of the name, not the object behind it, so validity and erasure
  // are tested separately.
  return id.isValid() && !id.isErased();
}

void Add(std::vector<AcDbObjectId>& set, const AcDbObjectId& id) {
  // Adding an id that is already there does nothing, and the order of first insertion is kept
  // because acedSSName indexes by it.
  if (std::find(set.begin(), set.end(), id) == set.end()) set.push_back(id);
}

// Replaces the pick-first set; the editor reactors hear pickfirstModified when it changed.
void SetPickFirst(std::vector<AcDbObjectId> ids) {
  DocumentSets& current = CurrentSets();
  // The comparison includes order: {A, B} replaced by {B, A} counts as a change and fires the
  // event, while the same list again does not.
  if (current.pickFirst == ids) return;
  // Stored before the event goes out, so a reactor that reads the pick-first set finds the new
  // one.
  current.pickFirst = std::move(ids);
  kvs::standin::host::EditorEvents::Fire("pickfirstModified", "",
                                         [](AcEditorReactor& r) { r.pickfirstModified(); });
}

// Stores the ids as given, without removing duplicates, and writes the name: the first set of the
// process is {1, kvsSelectionSetTag}. The set lives until acedSSFree or a reset.
void NewSet(std::vector<AcDbObjectId> ids, ads_name result) {
  SelectionState& state = State();
  const Adesk::LongPtr serial = state.nextSerial++;
  state.sets[serial] = std::move(ids);
  result[0] = serial;
  result[1] = kvsSelectionSetTag;
}

}  // namespace

namespace {

// The entities of the working database's current space whose geometric extents hold the point's X and Y
// (borders included), in space order.
std::vector<AcDbObjectId> EntitiesAt(const ads_point point) {
  std::vector<AcDbObjectId> found;
  AcDbDatabase* database = acdbHostApplicationServices()->workingDatabase();
  if (!database) return found;
  AcDbBlockTableRecord* space = nullptr;
  if (acdbOpenObject(space, database->currentSpaceId(), AcDb::kForRead) != Acad::eOk) return found;
  AcDbBlockTableRecordIterator* iterator = nullptr;
  if (space->newIterator(iterator) == Acad::eOk) {
    for (; !iterator->done(); iterator->step()) {
      AcDbEntity* entity = nullptr;
      // An entity that does not open is skipped and needs no close; one that opens is closed below
      // whether it was hit or not.
      if (iterator->getEntity(entity, AcDb::kForRead) != Acad::eOk) continue;
      AcDbExtents extents;
      // Z plays no part, and an entity without extents is not a hit. For extents from (0,0) to
      // (10,5) the point (10,5) hits and (10,5.1) does not.
      const bool hit = entity->getGeomExtents(extents) == Acad::eOk && point[0] >= extents.minPoint().x &&
                       point[0] <= extents.maxPoint().x && point[1] >= extents.minPoint().y &&
                       point[1] <= extents.maxPoint().y;
      if (hit) found.push_back(entity->objectId());
      entity->close();
    }
    delete iterator;
  }
  space->close();
  return found;
}

}  // namespace

int acedSSGet(const ACHAR* mode, const void* pt1, const void* pt2, const resbuf*, ads_name ss) {
  if (!ss) return RTERROR;
  // A point without a mode is answered from the drawing alone: no prompt is issued and the
  // selection filters are not called.
  if ((!mode || !*mode) && pt1) {  // a pick at a point
    std::vector<AcDbObjectId> ids = EntitiesAt(*static_cast<const ads_point*>(pt1));
    if (ids.empty()) return RTERROR;
    NewSet(std::move(ids), ss);
    return RTNORM;
  }
  kvs::standin::host::SelectionPrompt prompt;
  // Without a mode the default prompt stands and the parser is not run. Otherwise the parser
  // decides whether the user is asked and fills the prompt as it goes.
  const bool asks = !mode || !*mode || kvs::standin::host::ParseSelectionMode(mode, pt1, pt2, prompt);
  if (asks) {  // the user selects
    if (mode && *mode) kvs::testing::record("host.prompt", "ssget", kvs::standin::ToUtf8(mode));
    std::vector<AcDbObjectId> ids;
    const int status = kvs::standin::host::AskSelection(ids, prompt);
    // For other statuses ss is left as the caller had it.
    if (status == RTNORM) NewSet(std::move(ids), ss);
    return status;
  }
  // mode cannot be null or empty here, since both cases were taken by the branch above. The
  // comparison is exact, so "I" or "_i" is refused.
  if (std::u16string_view(mode) != u"_I") return RTERROR;
  State();
  if (kvs::testing::faults().check("host.ssget.implied")) return RTERROR;
  std::vector<AcDbObjectId> ids;
  // The stored pick-first set may hold entities erased since it was set. They are left out of the
  // result but stay in the stored set.
  for (const AcDbObjectId& id : CurrentSets().pickFirst)
    if (id.isValid() && !id.isErased()) ids.push_back(id);
  // Called even with an empty list, so the filters still hear the beginning and end of the
  // selection.
  ids = kvs::standin::host::SelectionFilters::Select(ids, {});
  if (ids.empty()) return RTERROR;
  NewSet(std::move(ids), ss);
  return RTNORM;
}

int acedSSAdd(const ads_name ename, const ads_name sname, ads_name result) {
  if (!result) return RTERROR;
  AcDbObjectId id;
  // Checked before anything is created or changed, so a dead entity leaves neither a new set nor
  // an altered one.
  if (ename && !LiveEntity(ename, id)) return RTERROR;
  // No set name means a new set, holding the entity or, without one, nothing.
  if (!sname) {
    State();
    if (kvs::testing::faults().check("host.ssadd")) return RTERROR;
    std::vector<AcDbObjectId> ids;
    if (ename) ids.push_back(id);
    NewSet(std::move(ids), result);
    return RTNORM;
  }
  std::vector<AcDbObjectId>* set = FindSet(sname);
  if (!set) return RTERROR;
  if (ename) Add(*set, id);
  // The existing set was changed in place, so the result is its own name and there is no second
  // set to free.
  result[0] = sname[0];
  result[1] = sname[1];
  return RTNORM;
}

int acedSSFree(const ads_name sname) {
  // The lookup also rejects null and entity names, which makes reading sname[0] below valid.
  // Freeing the same name twice gives RTERROR the second time.
  if (!FindSet(sname)) return RTERROR;
  State().sets.erase(sname[0]);
  return RTNORM;
}

int acedSSLength(const ads_name sname, Adesk::Int32* length) {
  const std::vector<AcDbObjectId>* set = FindSet(sname);
  if (!set || !length) return RTERROR;
  *length = static_cast<Adesk::Int32>(set->size());
  return RTNORM;
}

int acedSSName(const ads_name sname, Adesk::Int32 index, ads_name entity) {
  const std::vector<AcDbObjectId>* set = FindSet(sname);
  // The index is zero-based: a set of three takes 0 to 2. The negative test must precede the cast,
  // which would turn -1 into a huge unsigned value.
  if (!set || !entity || index < 0 || static_cast<std::size_t>(index) >= set->size()) return RTERROR;
  entity[0] = static_cast<Adesk::LongPtr>((*set)[static_cast<std::size_t>(index)].asOldId());
  entity[1] = 0;
  return RTNORM;
}

int acedSSSetFirst(const ads_name pickSet, const ads_name gripSet) {
  const std::vector<AcDbObjectId>* picks = pickSet ? FindSet(pickSet) : nullptr;
  const std::vector<AcDbObjectId>* grips = gripSet ? FindSet(gripSet) : nullptr;
  // A null argument means an empty set, but a name that finds no set is an error. Both are checked
  // before either stored set changes.
  if ((pickSet && !picks) || (gripSet && !grips)) return RTERROR;
  // The ids are copied, so the caller may free its sets afterwards. Grips are stored first so that
  // a pickfirstModified reactor sees both new sets; a change of grips alone fires no event.
  CurrentSets().grips = grips ? *grips : std::vector<AcDbObjectId>();
  SetPickFirst(picks ? *picks : std::vector<AcDbObjectId>());
  return RTNORM;
}

int acedSSGetFirst(resbuf** gripSet, resbuf** pickSet) {
  if (gripSet) *gripSet = nullptr;
  if (pickSet) *pickSet = nullptr;
  const DocumentSets& state = CurrentSets();
  // Both buffers first, so a refusal leaves no set behind.
  resbuf* grips = gripSet && !state.grips.empty() ? acutNewRb(RTPICKS) : nullptr;
  resbuf* picks = pickSet && !state.pickFirst.empty() ? acutNewRb(RTPICKS) : nullptr;
  if ((gripSet && !state.grips.empty() && !grips) || (pickSet && !state.pickFirst.empty() && !picks)) {
    acutRelRb(grips);
    acutRelRb(picks);
    return RTERROR;
  }
  ads_name name;
  if (grips) {
    // The caller gets a new set with a copy of the ids, and has to free it with acedSSFree; it is
    // counted as live until then.
    NewSet(state.grips, name);
    grips->resval.rlname[0] = name[0];
    grips->resval.rlname[1] = name[1];
    *gripSet = grips;
  }
  if (picks) {
    NewSet(state.pickFirst, name);
    picks->resval.rlname[0] = name[0];
    picks->resval.rlname[1] = name[1];
    *pickSet = picks;
  }
  return RTNORM;
}

Acad::ErrorStatus acdbGetAdsName(ads_name& name, AcDbObjectId id) {
  if (id.isNull()) return Acad::eNullObjectId;
  name[0] = static_cast<Adesk::LongPtr>(id.asOldId());
  name[1] = 0;
  return Acad::eOk;
}

Acad::ErrorStatus acdbGetObjectId(AcDbObjectId& id, const ads_name name) {
  if (!name || name[0] == 0) return Acad::eNullObjectId;
  // This is what keeps a selection set's name, with its tag in the second half, from being read as
  // an entity.
  if (name[1] != 0) return Acad::eInvalidInput;
  id.setFromOldId(static_cast<Adesk::IntPtr>(name[0]));
  return Acad::eOk;
}

void kvs::standin::host::PickFirstSets::Forget(const AcApDocument* document) {
  State().byDocument.erase(document);
}

namespace kvs::testing::host {

std::vector<AcDbObjectId> pickFirst() { return CurrentSets().pickFirst; }
std::vector<AcDbObjectId> gripSet() { return CurrentSets().grips; }
// Takes the same route as acedSSSetFirst, so the editor reactors are notified of a change; the
// grips are left alone.
void setPickFirst(const std::vector<AcDbObjectId>& ids) { SetPickFirst(ids); }
std::size_t liveSelectionSets() { return State().sets.size(); }

std::vector<AcDbObjectId> selectionSetIds(const ads_name set) {
  const std::vector<AcDbObjectId>* found = FindSet(set);
  // An unknown name and an empty set give the same empty answer.
  return found ? *found : std::vector<AcDbObjectId>();
}

}  // namespace kvs::testing::host
