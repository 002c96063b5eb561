// The id link map: links, lookups both ways, and forgetting a drawing's links.
#include "Managers/IdLinkMap.h"

#include "Dimensions/DimAssocIdMaps.h"
#include "EventsCaller/CEventsCaller.h"

#include <Host/AcDb3dSolid.h>
#include <KvTyp/KvTyp.h>
#include <KvsDebug.h>

#include <algorithm>
#include <array>
#include <bit>
#include <new>
#include <utility>


namespace {

constexpr std::uint64_t kRequestedBuckets = 10909;
// Entries per node block of each table: the map lives for the process and holds many links, so its
// entries come in large blocks, next to each other in the order they were made.
constexpr std::uint64_t kEntriesPerBlock = 256;

const AcDbObjectId kNullHostId;
const kvsWorkID kNullWorkId;

// Drops the platform object loaded under a work id: invalidated, then dropped by the object manager.
void ForgetPlatformObject(const kvsWorkID& workId) {
  IKvObject* object = nullptr;
  gpKvObjManager->GetObjectByID(workId, &object);
  if (!object) return;
  object->invalidate();
  gpKvObjManager->UnregisterObject(workId);
  object->Release();
}

// The platform's sub-entity types: none, a reference key, and the first of the five host kinds.
constexpr std::int32_t kKvsNoSubent = 0;
constexpr std::int32_t kKvsRefKeySubent = 3;
constexpr std::int32_t kKvsFirstHostSubent = 10;
constexpr std::int32_t kHostSubentKinds = 5;

// An empty id array that grows by 8.
HostIdArray* NewIdArray() { return new HostIdArray(0, 8); }

// True when the id's object opens for read as a 3D solid (closed again at once).
bool IsSolid(const AcDbObjectId& id) {
  AcDb3dSolid* solid = nullptr;
  if (acdbOpenObject(solid, id, AcDb::kForRead) != Acad::eOk || !solid) return false;
  solid->close();
  return true;
}

// Link's work once the link is not refused, on the map's two tables: the record the host id names
// afterwards. Null when the work id was linked already (workIdKnown, when given, says so; nothing changes)
// or memory ran short (no entries left behind).
template <class WorkIdTable, class HostIdTable>
IdLink* LinkRecord(WorkIdTable& workIds, HostIdTable& hostIds, const kvsWorkID& workId, const AcDbObjectId& hostId,
                   bool* workIdKnown = nullptr) {
  // One walk of each table: the entries are made (a new one holds null) and filled in below, or taken out
  // again when the link cannot be made.
  IdLink*& byWorkId = workIds[workId];
  if (workIdKnown) *workIdKnown = byWorkId != nullptr;
  if (byWorkId) return nullptr;
  IdLink** byHostId = nullptr;
  try {
    byHostId = &hostIds[hostId];
  } catch (...) {
    workIds.RemoveKey(workId);
    throw;
  }
  IdLink* record = *byHostId ? *byHostId : new IdLink;
  if (!record) {
    workIds.RemoveKey(workId);
    hostIds.RemoveKey(hostId);
    return nullptr;
  }
  record->id = hostId;
  record->workId = workId;
  byWorkId = record;
  *byHostId = record;
  return record;
}

// Gives a table that a purge emptied its buckets again (an emptied table gives them back), sized for the
// links it held times perLink, at least the requested count: the next drawing's first link then neither
// allocates nor clears them, and a drawing as large as the purged one does not grow the table. Without
// memory the table stays without buckets and the next link allocates them, as it did.
template <class Table>
void RestoreBuckets(Table& table, std::int32_t held, std::uint64_t perLink) {
  if (held == 0 || !table.IsEmpty()) return;
  try {
    table.InitHashTable(std::max(kRequestedBuckets, perLink * std::uint64_t(held)), true);
  } catch (...) {
  }
}

// Sorts records by falling address in linear time: a comparison sort of a large map's scattered records
// costs as much as the rest of its teardown. Passes of at most 11 bits, as few as the bits in which the
// records' addresses differ need; two records lie at least 32 bytes apart, so the 5 bits below never
// order them.
void SortByFallingAddress(std::vector<IdLink*>& records) {
  static_assert(sizeof(IdLink) >= 32);
  constexpr unsigned kLowBits = 5;
  constexpr unsigned kMostDigitBits = 11;
  if (records.size() < 2) return;
  const auto address = [](const IdLink* record) { return reinterpret_cast<std::uintptr_t>(record); };
  const auto [lowest, highest] = std::minmax_element(
      records.begin(), records.end(), [&](const IdLink* a, const IdLink* b) { return address(a) < address(b); });
  const std::uintptr_t base = address(*lowest);
  const unsigned bits = unsigned(std::bit_width((address(*highest) - base) >> kLowBits));
  const unsigned passes = (bits + kMostDigitBits - 1) / kMostDigitBits;
  if (passes == 0) return;
  const unsigned digitBits = (bits + passes - 1) / passes;
  const std::size_t digits = std::size_t(1) << digitBits;
  std::vector<IdLink*> sorted(records.size());
  std::array<std::size_t, std::size_t(1) << kMostDigitBits> starts;
  for (unsigned pass = 0; pass < passes; ++pass) {
    const unsigned shift = kLowBits + pass * digitBits;
    const auto digit = [&](const IdLink* record) { return ((address(record) - base) >> shift) & (digits - 1); };
    std::fill_n(starts.begin(), digits, std::size_t(0));
    for (const IdLink* record : records) ++starts[digit(record)];
    // The highest digit first; each pass keeps the order of the one before among equal digits.
    std::size_t next = 0;
    for (std::size_t d = digits; d-- > 0;) {
      const std::size_t count = starts[d];
      starts[d] = next;
      next += count;
    }
    for (IdLink* record : records) sorted[starts[digit(record)]++] = record;
    records.swap(sorted);
  }
}

}  // namespace

UINT KvsHashKey(const LinkedHostId& key) {
  // The id's address part in 64-byte steps, mixed with the generation bits above it: stubs made one after
  // another share bucket lines (a stub is larger than 64 bytes, so two live stubs never share a step).
  const auto word = static_cast<std::uint64_t>(key.id.asOldId());
  return static_cast<UINT>(word >> 6) ^ static_cast<UINT>(word >> 48);
}

IdLinkMap::IdLinkMap() : m_byWorkId(kEntriesPerBlock), m_byHostId(kEntriesPerBlock) {
  m_byWorkId.InitHashTable(kRequestedBuckets, true);
  m_byHostId.InitHashTable(kRequestedBuckets, true);
}

IdLinkMap::~IdLinkMap() {
  // Every record is the value of the work-id entry of its own work id (entries of work ids it was taken
  // over from point at it too): those entries name each record once; a fresh id not filed yet names its
  // record alone.
  std::vector<IdLink*> records(m_unfiled);
  records.reserve(records.size() + std::size_t(m_byWorkId.GetCount()));
  KVSPOSITION position = m_byWorkId.GetStartPosition();
  while (position) {
    const kvsWorkID* key = nullptr;
    IdLink** value = nullptr;
    m_byWorkId.GetNextAssoc(position, key, value);
    if (value && *key == (*value)->workId) records.push_back(*value);
  }
  m_byWorkId.RemoveAll();
  m_byHostId.RemoveAll();
  // Freed from the highest address down: KT gives freed blocks of a size back last freed first, so the
  // next map's records are made at rising addresses again, in the order a lookup loop over the objects
  // meets them (freed in bucket order, they would come back scattered). Without memory for the sort
  // they are freed as they are.
  try {
    SortByFallingAddress(records);
  } catch (const std::bad_alloc&) {
  }
  for (IdLink* record : records) delete record;
}

const AcDbObjectId* IdLinkMap::FirstLiveId(const HostIdArray& ids) {
  for (int i = 0; i < ids.length(); ++i)
    if (!ids[i].isErased()) return &ids[i];
  return nullptr;
}

const AcDbObjectId& IdLinkMap::AnswerOf(const IdLink& record) {
  if (!record.ids) return record.id;
  const AcDbObjectId* live = FirstLiveId(*record.ids);
  return live ? *live : kNullHostId;
}

bool IdLinkMap::FreshIdMayWait() const {
  // The table's node blocks hold whole multiples of kEntriesPerBlock entries and are given back only
  // with the last entry: beyond its count, the last block surely has this many free.
  const std::size_t count = std::size_t(m_byWorkId.GetCount());
  const std::size_t surelyFree = (count + kEntriesPerBlock - 1) / kEntriesPerBlock * kEntriesPerBlock - count;
  return m_unfiled.size() < surelyFree;
}

bool IdLinkMap::Wait(IdLink* record) {
  try {
    m_unfiled.push_back(record);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

IdLink* IdLinkMap::FindWorkId(const kvsWorkID& workId) {
  IdLink* record = nullptr;
  if (WorkIds().Lookup(workId, record)) return record;
  for (IdLink* unfiled : m_unfiled)
    if (unfiled->workId == workId) return unfiled;
  return nullptr;
}

bool IdLinkMap::FileFreshIds() {
  // In the order the ids were made (entries made one by one would chain the same way), each bucket asked
  // for a few entries ahead, so that the loads of the random buckets overlap.
  constexpr std::size_t kAhead = 8;
  const std::size_t count = m_unfiled.size();
  for (std::size_t i = 0; i < std::min(kAhead, count); ++i) m_byWorkId.PrefetchBucket(m_unfiled[i]->workId);
  std::size_t filed = 0;
  std::size_t kept = 0;
  try {
    for (; filed < count; ++filed) {
      if (filed + kAhead < count) m_byWorkId.PrefetchBucket(m_unfiled[filed + kAhead]->workId);
      IdLink* record = m_unfiled[filed];
      IdLink*& entry = m_byWorkId[record->workId];
      if (!entry) {
        entry = record;
        continue;
      }
      // The generator gave a GUID twice: the older link stays, the fresh one goes as if it was refused.
      LOGERR(E_FAIL);
      DropHostId(record, record->id);
      delete record;
    }
  } catch (...) {
    // The records not filed stay waiting, in their order.
    for (std::size_t i = filed; i < count; ++i) m_unfiled[kept++] = m_unfiled[i];
    m_unfiled.resize(kept);
    return false;
  }
  m_unfiled.clear();
  return true;
}

const AcDbObjectId& IdLinkMap::getIdByKvsId(const kvsWorkID& workId) {
  const IdLink* record = FindWorkId(workId);
  return record ? AnswerOf(*record) : kNullHostId;
}

const AcDbObjectId& IdLinkMap::getIdByKvsId(const kvsWorkID& workId, const AcDbObjectId& expected) {
  // A record whose own work id is the one asked for is that work id's entry (see the destructor), so
  // the host-id table's record answers as the work-id table's would; the host ids' table is the cheaper
  // walk (its keys follow the stubs' order, the work ids' are random).
  IdLink* record = nullptr;
  if (!expected.isNull() && m_byHostId.Lookup(expected, record) && record->workId == workId) return AnswerOf(*record);
  return getIdByKvsId(workId);
}

bool IdLinkMap::LookupByKvsId(const kvsWorkID& workId, AcDbObjectId& hostId) {
  const IdLink* record = FindWorkId(workId);
  if (!record) return false;
  if (!record->ids) {
    hostId = record->id;
    return true;
  }
  if (const AcDbObjectId* live = FirstLiveId(*record->ids)) hostId = *live;
  return true;
}

const kvsWorkID& IdLinkMap::getKvsIdByAcadId(const AcDbObjectId& hostId, bool create) {
  IdLink* record = nullptr;
  if (!create || hostId.isNull()) return m_byHostId.Lookup(hostId, record) ? record->workId : kNullWorkId;
  // One walk of the host-id table finds the record or makes the entry the new one goes in; the entry is
  // taken out again when no link is made.
  IdLink*& byHostId = m_byHostId[hostId];
  if (byHostId) return byHostId->workId;
  kvsWorkID fresh;
  fresh.Generate();
  if (Refused(fresh, hostId)) {
    m_byHostId.RemoveKey(hostId);
    return kNullWorkId;
  }
  if (FreshIdMayWait()) {
    // A fresh GUID names no other link: its work-id entry is made with the others' (FileFreshIds).
    record = new IdLink;
    if (!record || !Wait(record)) {
      delete record;
      m_byHostId.RemoveKey(hostId);
      return kNullWorkId;
    }
  } else {
    IdLink** byWorkId = nullptr;
    try {
      byWorkId = &WorkIds()[fresh];
    } catch (...) {
      m_byHostId.RemoveKey(hostId);
      throw;
    }
    // A work id linked already changes nothing.
    record = *byWorkId ? nullptr : new IdLink;
    if (!record) {
      if (!*byWorkId) m_byWorkId.RemoveKey(fresh);
      m_byHostId.RemoveKey(hostId);
      return kNullWorkId;
    }
    *byWorkId = record;
  }
  record->id = hostId;
  record->workId = fresh;
  byHostId = record;
  return record->workId;
}

bool IdLinkMap::LookupByAcadId(const AcDbObjectId& hostId, kvsWorkID& workId, bool create) {
  IdLink* record = nullptr;
  if (m_byHostId.Lookup(hostId, record)) {
    workId = record->workId;
    return true;
  }
  if (!create) return false;
  workId = kNullWorkId;
  if (hostId.isNull()) return true;
  workId.Generate();
  Link(workId, hostId);
  return true;
}

bool IdLinkMap::Refused(const kvsWorkID& workId, const AcDbObjectId& hostId) {
  if (hostId.isNull() || workId.isNull()) return true;
  return gEventsCaller.isInDestroy(hostId.database()) || gEventsCaller.isInDestroy(hostId.originalDatabase());
}

bool IdLinkMap::Link(const kvsWorkID& workId, const AcDbObjectId& hostId) {
  if (Refused(workId, hostId)) return false;
  bool known = false;
  return LinkRecord(WorkIds(), m_byHostId, workId, hostId, &known) || known;
}

bool IdLinkMap::AddLink(const kvsWorkID& workId, const AcDbObjectId& hostId) {
  if (Refused(workId, hostId)) return false;
  IdLink* record = FindWorkId(workId);
  if (record) {
    if (!record->ids) {
      record->ids = NewIdArray();
      if (!record->ids) return false;
      record->ids->append(record->id);
      record->id.setNull();
    }
    if (!record->ids->contains(hostId)) {
      record->ids->append(hostId);
      m_byHostId[hostId] = record;
    }
    return true;
  }
  record = new IdLink;
  if (!record) return false;
  record->ids = NewIdArray();
  if (!record->ids) {
    delete record;
    return false;
  }
  record->ids->append(hostId);
  record->workId = workId;
  WorkIds()[workId] = record;
  m_byHostId[hostId] = record;
  return true;
}

bool IdLinkMap::updateLink(kvsWorkID& workId, const AcDbObjectId& hostId, std::uint32_t flags) {
  if (hostId.isNull()) {
    if ((flags & 1u) && !workId.isNull()) workId = kNullWorkId;
    return false;
  }
  AcDbObjectId linked;
  if (LookupByKvsId(workId, linked)) {
    if (linked == hostId) return true;
    LookupByAcadId(hostId, workId, true);
    return true;
  }
  if (!LookupByAcadId(hostId, workId, false)) Link(workId, hostId);
  return true;
}

bool IdLinkMap::LookupByAcadIds(KvsArray<kvsWorkID>& workIds, const HostIdArray& hostIds, bool create) {
  for (int i = 0; i < hostIds.length(); ++i) {
    kvsWorkID workId;
    if (LookupByAcadId(hostIds[i], workId, create)) workIds.Add(workId);
  }
  return true;
}

bool IdLinkMap::getIdsByKvsIds(HostIdArray& hostIds, const KvsArray<kvsWorkID>& workIds) {
  for (int i = 0; i < workIds.GetSize(); ++i) hostIds.append(getIdByKvsId(workIds[i]));
  return true;
}

std::int32_t IdLinkMap::KvsSubentType(AcDb::SubentType hostType) {
  if (hostType < 1 || hostType > kHostSubentKinds) return kKvsNoSubent;
  return kKvsFirstHostSubent + hostType - 1;
}

AcDb::SubentType IdLinkMap::AcadSubentType(std::int32_t kvsType) {
  if (kvsType == kKvsRefKeySubent) {
    LOGERR(E_FAIL);
    return AcDb::kNullSubentType;
  }
  if (kvsType < kKvsFirstHostSubent || kvsType >= kKvsFirstHostSubent + kHostSubentKinds)
    return AcDb::kNullSubentType;
  return static_cast<AcDb::SubentType>(kvsType - kKvsFirstHostSubent + 1);
}

bool IdLinkMap::convertAcadToKvs(const AcDbFullSubentPath& path, kvsComplexWorkID& complexId) {
  complexId.setNull();
  const AcDbObjectIdArray& ids = path.objectIds();
  if (ids.isEmpty()) return true;
  try {
    for (int i = 0; i < ids.length(); ++i) {
      const kvsWorkID& workId = getKvsIdByAcadId(ids[i], true);
      if (workId.isNull()) {
        complexId.setNull();
        return false;
      }
      complexId.append(workId);
    }
    const AcDbSubentId& subent = path.subentId();
    if (subent.type() == AcDb::kNullSubentType) return true;
    KvSubentIdData data;
    const bool facetOfBody = subent.type() >= AcDb::kFaceSubentType && subent.type() <= AcDb::kVertexSubentType;
    if (facetOfBody && IsSolid(ids.last())) {
      // A solid's faces, edges and vertices are named by reference keys; the key itself stays empty.
      data.type = kKvsRefKeySubent;
    } else {
      data.type = KvsSubentType(subent.type());
      data.index = static_cast<std::int32_t>(subent.index());
    }
    complexId.setSubentId(data);
    return true;
  } catch (...) {
    complexId.setNull();
    return false;
  }
}

bool IdLinkMap::convertKvsToAcad(const kvsComplexWorkID& complexId, AcDbFullSubentPath& path) {
  path = AcDbFullSubentPath();
  if (complexId.isNull()) return true;
  try {
    AcDbObjectIdArray& ids = path.objectIds();
    for (int i = 0; i < complexId.length(); ++i) {
      const AcDbObjectId& hostId = getIdByKvsId(complexId.at(i));
      if (hostId.isNull()) {
        path = AcDbFullSubentPath();
        return false;
      }
      ids.append(hostId);
    }
    const KvSubentIdData& data = complexId.subentId();
    if (data.type == kKvsRefKeySubent) {
      // The key names a sub-entity of a solid: its kind is the host's sub-entity type.
      if (!IsSolid(ids.last())) {
        path = AcDbFullSubentPath();
        return false;
      }
      path.subentId() = AcDbSubentId(static_cast<AcDb::SubentType>(data.key.kind), 0);
      return true;
    }
    path.subentId() = AcDbSubentId(AcadSubentType(data.type), data.index);
    return true;
  } catch (...) {
    path = AcDbFullSubentPath();
    return false;
  }
}

void IdLinkMap::DropHostId(const IdLink* record, const AcDbObjectId& id) {
  IdLink* linked = nullptr;
  if (m_byHostId.Lookup(id, linked) && linked == record) m_byHostId.RemoveKey(id);
}

void IdLinkMap::DeleteRecord(IdLink* record, const std::vector<kvsWorkID>& workIds) {
  if (record->ids) {
    for (int i = 0; i < record->ids->length(); ++i) DropHostId(record, (*record->ids)[i]);
  } else {
    DropHostId(record, record->id);
  }
  for (const kvsWorkID& workId : workIds) {
    if (FindWorkId(workId) != record) continue;
    if (!m_byWorkId.RemoveKey(workId)) m_unfiled.erase(std::find(m_unfiled.begin(), m_unfiled.end(), record));
    ForgetPlatformObject(workId);
  }
  delete record;
}

bool IdLinkMap::DropIdsOf(IdLink* record, AcDbDatabase* database) {
  if (!record->ids) return ComesFromDatabase(record->id, database);
  HostIdArray& ids = *record->ids;
  for (int i = ids.length() - 1; i >= 0; --i) {
    if (!ComesFromDatabase(ids[i], database)) continue;
    DropHostId(record, ids[i]);
    ids.removeAt(i);
  }
  if (ids.length() == 0) return true;
  if (ids.length() == 1) {
    // One host object left: the record goes back to a single link.
    record->id = ids[0];
    delete record->ids;
    record->ids = nullptr;
  }
  return false;
}

void IdLinkMap::PurgeDatabase(AcDbDatabase* database) {
  const std::int32_t workIdsHeld = WorkIdCount();
  const std::int32_t hostIdsHeld = m_byHostId.GetCount();
  gpKvObjManager->BeginBatch(database);
  // Collect first: each record with every work id that points at it (a fresh id that memory did not let
  // be filed points at its record alone).
  std::vector<std::pair<IdLink*, kvsWorkID>> linked;
  FileFreshIds();
  for (IdLink* record : m_unfiled) linked.emplace_back(record, record->workId);
  KVSPOSITION position = m_byWorkId.GetStartPosition();
  while (position) {
    const kvsWorkID* key = nullptr;
    IdLink** value = nullptr;
    m_byWorkId.GetNextAssoc(position, key, value);
    if (!value) break;
    linked.emplace_back(*value, *key);
  }
  // Grouped by record, the highest address first: records deleted in that order come back at rising
  // addresses for the next drawing's objects (see the destructor).
  std::stable_sort(linked.begin(), linked.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (std::size_t first = 0; first < linked.size();) {
    IdLink* record = linked[first].first;
    std::vector<kvsWorkID> workIds;
    // The record's own work id first, then any other work id that still points at it.
    workIds.push_back(record->workId);
    std::size_t next = first;
    for (; next < linked.size() && linked[next].first == record; ++next)
      if (linked[next].second != record->workId) workIds.push_back(linked[next].second);
    // Only the purged drawing's ids leave; the record goes with its last one.
    if (DropIdsOf(record, database)) DeleteRecord(record, workIds);
    first = next;
  }
  gpKvObjManager->EndBatch();
  // Work ids fall in random buckets: at one bucket per link a drawing as large as the purged one often
  // meets a chain long enough to grow the table tenfold while its objects are appended (a new array
  // cleared and every entry moved); three per link make that rare. Host ids fall in the order of
  // their stubs, which lie among the drawing's objects and span far more 64-byte steps than the drawing
  // has objects; four buckets per link make the steps wrap round the table less often (fewer chained
  // entries to compare), and the buckets are walked in order, so their number costs little cache.
  RestoreBuckets(m_byWorkId, workIdsHeld, 3);
  RestoreBuckets(m_byHostId, hostIdsHeld, 4);
  PurgeDimAssocIdMaps(database);
}
