// Selection filters: per-document registration, the service's remove, and the selection path.
#include "select/SelectionFilters.h"

#include "db/ObjectAccess.h"
#include "docs/DocumentList.h"
#include "module/HostReset.h"
#include "module/ReactorList.h"

#include <Host/AcAp.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include <algorithm>
#include <map>
#include <string>

// Opens and closes AcEdSelectionSetService::remove around a single filter call. BeginAdd or
// BeginRemove sets which indices it accepts, and End shuts it again and hands over what the filter
// asked for. The calls must come in pairs, one pair per filter.
struct kvsSelectionFilterAccess {
  static void BeginAdd(AcEdSelectionSetService& service, int size) {
    service.m_mode = 1;
    service.m_size = size;
    service.m_removed.clear();
  }
  static void BeginRemove(AcEdSelectionSetService& service, const AcDbIntArray& removals) {
    service.m_mode = 2;
    // Just the address is kept, so the array has to stay alive and unchanged until End.
    service.m_pRemovals = &removals;
    service.m_removed.clear();
  }
  static std::vector<int> End(AcEdSelectionSetService& service) {
    service.m_mode = 0;
    service.m_pRemovals = nullptr;
    return std::move(service.m_removed);
  }
};

// Filters call this from inside their callbacks. It merely notes the index;
// SelectionFilters::Select applies it after the filter returns, so the indices do not shift while
// the filter is working.
Acad::ErrorStatus AcEdSelectionSetService::remove(int index) {
  if (m_mode == 0) return Acad::eNotApplicable;
  // While adding, any position in the selection is valid. While removing, the index must be one of
  // the pending removals: with {1, 3} pending, 3 is accepted and 2 gives eInvalidInput.
  const bool valid = m_mode == 1 ? index >= 0 && index < m_size
                                 : std::count(m_pRemovals->items().begin(), m_pRemovals->items().end(), index) > 0;
  if (!valid) return Acad::eInvalidInput;
  // A repeated index is noted once and still answered with eOk.
  if (std::find(m_removed.begin(), m_removed.end(), index) == m_removed.end()) m_removed.push_back(index);
  return Acad::eOk;
}

namespace kvs::standin::host {

namespace {

using Filters = ReactorList<AcEdSSGetFilter>;

std::map<const AcApDocument*, Filters>& Registry() {
  static auto* registry = [] {
    auto* made = new std::map<const AcApDocument*, Filters>();
    EnsureReset();
    if (kvs::testing::active())
      kvs::testing::registerReset(kvs::testing::ResetOrder::Host, "host.selectionFilters", [made] { made->clear(); });
    return made;
  }();
  return *registry;
}

// The filters of the current document (none without one).
Filters& CurrentFilters() {
  static Filters none;
  // The shared fallback list is emptied on each call, so nothing added to it through an earlier
  // reference can carry over.
  none.Clear();
  const AcApDocument* document = DocumentList::Instance().Current();
  if (!document) return none;
  // The lookup creates an empty list for a document that has none yet.
  return Registry()[document];
}

std::string IdsText(const AcDbObjectIdArray& ids) {
  if (ids.isEmpty()) return "-";
  std::string text;
  for (int i = 0; i < ids.length(); ++i) text += (i ? " " : "") + ObjectAccess::Name(ids[i]);
  return text;
}

// Comma-separated, so {0, 2} reads "0,2", and "-" stands for an empty list to keep the journal
// line's fields in place.
std::string IndicesText(const AcDbIntArray& indices) {
  if (indices.isEmpty()) return "-";
  std::string text;
  for (int i = 0; i < indices.length(); ++i) text += (i ? "," : "") + std::to_string(indices[i]);
  return text;
}

void Journal(const char* event, std::string args) { kvs::testing::record("host.events", event, std::move(args)); }

AcDbObjectIdArray ToArray(const std::vector<AcDbObjectId>& ids) {
  AcDbObjectIdArray array;
  for (const AcDbObjectId& id : ids) array.append(id);
  return array;
}

// Drops the entries at the given indices, keeping the order of the rest.
AcDbObjectIdArray Without(const AcDbObjectIdArray& ids, std::vector<int> indices) {
  AcDbObjectIdArray kept;
  // Indices are matched against the original positions while a new array is built. {A, B, C, D}
  // without {0, 2} is {B, D}; an index outside the array has no effect.
  for (int i = 0; i < ids.length(); ++i)
    if (std::find(indices.begin(), indices.end(), i) == indices.end()) kept.append(ids[i]);
  return kept;
}

}  // namespace

std::vector<AcDbObjectId> SelectionFilters::Select(const std::vector<AcDbObjectId>& ids,
                                                   const std::vector<int>& removals) {
  Filters& filters = CurrentFilters();
  const int flags = 0;
  AcEdSelectionSetService service;
  Journal("beginSSGet", std::to_string(flags));
  filters.Notify([&](AcEdSSGetFilter& f) {
    // Each filter gets a fresh copy, and what it writes there is discarded, so one filter cannot
    // change the flags for the next.
    int newFlags = flags;
    f.beginSSGet(u"", flags, newFlags, service);
  });

  AcDbObjectIdArray selection = ToArray(ids);
  const AcDbObjectIdArray noSubentities;
  // An empty selection skips this step, but the begin and end notifications still go out.
  if (!selection.isEmpty()) {
    Journal("ssgetAddFilter", std::to_string(flags) + " " + IdsText(selection));
    filters.Notify([&](AcEdSSGetFilter& f) {
      // The size is taken anew for each filter, which sees what the previous ones left. If the
      // first filter removes index 1 from {A, B, C}, index 1 means C to the second.
      kvsSelectionFilterAccess::BeginAdd(service, selection.length());
      f.ssgetAddFilter(flags, service, selection, noSubentities);
      selection = Without(selection, kvsSelectionFilterAccess::End(service));
    });
  }

  // Removals are positions in the selection after the add filters ran, not in ids. If those left
  // two of three entities, a removal of 2 is ignored and 0 or 1 may name a different entity than
  // before.
  AcDbIntArray removing;
  for (int index : removals)
    if (index >= 0 && index < selection.length()) removing.append(index);
  if (!removing.isEmpty()) {
    Journal("ssgetRemoveFilter", std::to_string(flags) + " " + IdsText(selection) + " " + IndicesText(removing));
    AcArray<AcDbIntArray> subentityRemovals;
    filters.Notify([&](AcEdSSGetFilter& f) {
      kvsSelectionFilterAccess::BeginRemove(service, removing);
      f.ssgetRemoveFilter(flags, service, selection, noSubentities, removing, subentityRemovals);
      // In this step remove() works the other way round: it takes an index off the pending
      // removals, so the entity stays selected. With {0, 2} pending and a filter calling
      // remove(2), just 0 is dropped. End has already returned its own list, so removing may be
      // replaced inside the loop.
      for (int kept : kvsSelectionFilterAccess::End(service)) {
        AcDbIntArray left;
        for (int index : removing.items())
          if (index != kept) left.append(index);
        removing = left;
      }
    });
    // The entities are dropped once, after the filters have run, so the pending indices refer to
    // the same unchanged selection throughout the notifications.
    std::vector<int> dropped;
    for (int index : removing.items())
      if (index >= 0 && index < selection.length()) dropped.push_back(index);
    selection = Without(selection, dropped);
  }

  // Filters that emptied the selection are reported as an error, the same as a selection that was
  // empty from the start.
  const Acad::PromptStatus status = selection.isEmpty() ? Acad::eError : Acad::eNormal;
  Journal("endSSGet", std::to_string(status) + " " + std::to_string(flags) + " " + IdsText(selection));
  filters.Notify([&](AcEdSSGetFilter& f) { f.endSSGet(status, flags, service, selection); });
  return std::vector<AcDbObjectId>(selection.asArrayPtr(), selection.asArrayPtr() + selection.length());
}

// A notification and nothing more: the service is local and not read back, so a filter's calls on
// it do not alter the pick.
void SelectionFilters::Pick(Acad::PromptStatus status, const AcDbObjectId& picked, const AcGePoint3d& point) {
  AcEdSelectionSetService service;
  Journal("endEntsel", std::to_string(status) + " " + ObjectAccess::Name(picked) + " " + kvs::testing::num(point.x) +
                           "," + kvs::testing::num(point.y) + "," + kvs::testing::num(point.z));
  CurrentFilters().Notify([&](AcEdSSGetFilter& f) { f.endEntsel(status, picked, point, service); });
}

// Drops the document's list, so a later document at the same address does not inherit its filters.
void SelectionFilters::Forget(const AcApDocument* document) { Registry().erase(document); }

}  // namespace kvs::standin::host

using kvs::standin::host::DocumentList;

namespace {

// The document's journal name; a pointer that is no open document is never read.
std::string DocumentName(const AcApDocument* document) {
  if (!document) return "null";
  return DocumentList::Instance().IsOpen(document) ? DocumentList::Name(document) : "closed";
}

}  // namespace

Acad::ErrorStatus addSSgetFilterInputContextReactor(AcApDocument* document, AcEdSSGetFilter* filter, int flags) {
  // Journalled before the arguments are checked, so refused calls show up too. This record is also
  // the one place flags is used; it is not stored with the filter.
  kvs::testing::record("host.reactors", "add", "ssgetFilter " + DocumentName(document) + " " + std::to_string(flags));
  if (!filter || !document || !DocumentList::Instance().IsOpen(document)) return Acad::eInvalidInput;
  kvs::standin::host::Registry()[document].Add(filter);
  return Acad::eOk;
}

Acad::ErrorStatus removeSSgetFilterInputContextReactor(AcApDocument* document, AcEdSSGetFilter* filter) {
  kvs::testing::record("host.reactors", "remove", "ssgetFilter " + DocumentName(document));
  if (!filter || !document || !DocumentList::Instance().IsOpen(document)) return Acad::eInvalidInput;
  auto& registry = kvs::standin::host::Registry();
  const auto found = registry.find(document);
  // Looked up with find so that removing does not create an empty list. Removing a filter that was
  // not registered still returns eOk.
  if (found != registry.end()) found->second.Remove(filter);
  return Acad::eOk;
}

namespace kvs::testing::host {

// acedSSGet and AskSelection pass no removals, so the ones given here are what exercises the
// ssgetRemoveFilter step.
std::vector<AcDbObjectId> runSelection(const std::vector<AcDbObjectId>& ids, const std::vector<int>& removals) {
  kvs::standin::host::EnsureReset();
  return kvs::standin::host::SelectionFilters::Select(ids, removals);
}

void firePick(Acad::PromptStatus status, const AcDbObjectId& picked, const AcGePoint3d& point) {
  kvs::standin::host::EnsureReset();
  kvs::standin::host::SelectionFilters::Pick(status, picked, point);
}

}  // namespace kvs::testing::host
