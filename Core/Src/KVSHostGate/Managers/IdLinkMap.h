// The id link map gIdsManager: the two-way link between the platform's work ids and the host's object
// ids, kept for the whole process.
//
// Implementation notes: one IdLink record per link, in two hash tables (work id -> record, host id ->
// record). A work id that stands for several host objects keeps them all in the record's id array (the
// former primary id first) and answers with the first one not erased. When Link gives a host id's record
// to another work id, the old work id's entry keeps pointing at the record (its lookups stay as they
// were), so a record may be the value of several work-id entries: deleting it removes every entry that
// points at it, and purges collect the distinct records before deleting any. Sub-entity ids convert
// between host full sub-entity paths and platform complex work ids.
//
// A work id made for a host id (getKvsIdByAcadId with create) is a fresh GUID, which names no other link:
// its record enters the host-id table at once, and the work-id table at the next operation that reads or
// changes the work-id table (FileFreshIds), or when the table's last node block is full. The fresh ids
// fall in random buckets of a large table, and an append loop would otherwise wait for one cold bucket per
// object; filed together, their buckets are loaded side by side.
#pragma once

#include "IGate/GateIdHash.h"

#include <KVSTypes.h>
#include <KvsArray.h>
#include <KvsMap.h>

#include <Host/AcDb.h>
#include <Host/AcDbSubent.h>
#include <KvTyp/KvTypGeometry.h>

#include <cstddef>
#include <cstdint>
#include <vector>

using HostIdArray = AcDbObjectIdArray;

// One link: the host object(s) of a work id.
struct IdLink {
  AcDbObjectId id;  // the primary host id; null in a record made by AddLink
  kvsWorkID workId;
  // Every host id of the work id (the former primary id first) when it has more than one; null
  // otherwise. Owned by the record.
  HostIdArray* ids = nullptr;

  IdLink() = default;
  IdLink(const IdLink&) = delete;
  IdLink& operator=(const IdLink&) = delete;
  ~IdLink() { delete ids; }

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }
};

// A host id as a key of the map's host-id table. Its hash keeps the order of the ids' stubs: objects made
// one after another (an append loop, a drawing read) land in neighbouring buckets, so a large table is
// walked through memory the processor has just loaded rather than at random.
struct LinkedHostId {
  AcDbObjectId id;

  LinkedHostId() = default;
  LinkedHostId(const AcDbObjectId& hostId) : id(hostId) {}
  bool operator==(const LinkedHostId& other) const { return id == other.id; }
};

// The hash of a host id in the host-id table (IdLinkMap.cpp).
UINT KvsHashKey(const LinkedHostId& key);

class IdLinkMap {
 public:
  // Both tables ask for 10909 buckets (19997 by the bucket rule), allocated at once.
  IdLinkMap();
  // Deletes every record once, then the tables.
  ~IdLinkMap();
  IdLinkMap(const IdLinkMap&) = delete;
  IdLinkMap& operator=(const IdLinkMap&) = delete;

  // The host id of a work id: a single link's id as it is (erased or not), else the first id not
  // erased; the null id when the work id is unknown or every id is erased.
  const AcDbObjectId& getIdByKvsId(const kvsWorkID& workId);
  // The same answer, found through a host id the caller expects the work id to be linked with (an
  // object's own id while it is filed): the host-id table is searched first, and only when that host
  // id's record is not the work id's own record, the work-id table.
  const AcDbObjectId& getIdByKvsId(const kvsWorkID& workId, const AcDbObjectId& expected);
  // False when the work id is unknown. Otherwise true, with hostId set as getIdByKvsId would answer,
  // except that hostId is left as the caller set it when every id of the work id is erased.
  bool LookupByKvsId(const kvsWorkID& workId, AcDbObjectId& hostId);
  // The work id of a host id; with create, a host id that has none gets a new one (fresh GUID). The
  // null work id when there is none and none was made.
  const kvsWorkID& getKvsIdByAcadId(const AcDbObjectId& hostId, bool create);
  // As getKvsIdByAcadId: false only when the host id has no work id and create is false; a null host id
  // with create gives a null work id and true.
  bool LookupByAcadId(const AcDbObjectId& hostId, kvsWorkID& workId, bool create);

  // Links a work id with a host id. False for a null id of either kind or when the host id's database
  // (or original database) is being destroyed; true, changing nothing, when the work id is linked
  // already. A host id that has a record gives that record to the work id.
  bool Link(const kvsWorkID& workId, const AcDbObjectId& hostId);
  // Adds one more host id to a work id (making the work id's id array when it had one id). False on the
  // conditions of Link.
  bool AddLink(const kvsWorkID& workId, const AcDbObjectId& hostId);
  // Brings a platform object's work id in line with its host object after filing. A null host id: false,
  // and with flags bit 0 the work id is cleared.
  bool updateLink(kvsWorkID& workId, const AcDbObjectId& hostId, std::uint32_t flags);

  // Appends the work id of each host id (host ids without one are skipped unless create); true.
  bool LookupByAcadIds(KvsArray<kvsWorkID>& workIds, const HostIdArray& hostIds, bool create);
  // Appends getIdByKvsId of each work id, null ids included; true.
  bool getIdsByKvsIds(HostIdArray& hostIds, const KvsArray<kvsWorkID>& workIds);

  // A host sub-entity path as a complex work id: every id of the path gets its work id (made when it
  // has none); a face, edge or vertex of a 3D solid becomes an empty reference key, any other
  // sub-entity its mapped type and index. An empty path gives a null complex id and true. On failure
  // complexId is null and the answer false.
  bool convertAcadToKvs(const AcDbFullSubentPath& path, kvsComplexWorkID& complexId);
  // The reverse: every work id must have a host id; a reference key needs the last object to be a 3D
  // solid and gives the key's kind as the sub-entity type with index 0. A null complex id gives an
  // empty path and true. On failure the path is empty and the answer false.
  bool convertKvsToAcad(const kvsComplexWorkID& complexId, AcDbFullSubentPath& path);

  // Sub-entity types: host 0-5 to platform 0, 10-14 (others 0), and back (10-14 to 1-5, others 0; the
  // reference key type 3 is reported as an error).
  static std::int32_t KvsSubentType(AcDb::SubentType hostType);
  static AcDb::SubentType AcadSubentType(std::int32_t kvsType);

  // Forgets the database's host ids, inside one object-manager batch: each record loses the ids that come
  // from the database, and a record left without ids is deleted with the platform objects of its work
  // ids; then purges the dimension container's id maps of the database.
  void PurgeDatabase(AcDbDatabase* database);

  // The dimension associativity container of a work id's host dimension: false when the host id is
  // null or has no container (Dimensions/KvDbContainer2.cpp).
  bool GetDimAssocContainer(const kvsWorkID& workId, AcDbObjectId& containerId);
  // The work id of a container's dimension, linked when it has none: false for a null id or one that
  // is no linked container.
  bool GetDimensionOfContainer(kvsWorkID& workId, const AcDbObjectId& containerId);

  // Number of entries of each table (for tests and statistics).
  std::int32_t WorkIdCount() const { return m_byWorkId.GetCount() + std::int32_t(m_unfiled.size()); }
  std::int32_t HostIdCount() const { return m_byHostId.GetCount(); }

 private:
  using WorkIdTable = KvsMap<kvsWorkID, const kvsWorkID&, IdLink*, IdLink*>;
  using HostIdTable = KvsMap<LinkedHostId, const LinkedHostId&, IdLink*, IdLink*>;

  static bool Refused(const kvsWorkID& workId, const AcDbObjectId& hostId);
  // Enters the records of fresh work ids in the work-id table; false when memory ran short (the records
  // not entered stay waiting, and lookups by work id also search them).
  bool FileFreshIds();
  // The work-id table with every fresh work id entered (as far as memory allows).
  WorkIdTable& WorkIds() {
    if (!m_unfiled.empty()) FileFreshIds();
    return m_byWorkId;
  }
  // Whether a fresh work id's entry may wait: only while filing every waiting one needs no new node block
  // of the table (a table without entries has none), so that blocks and buckets are allocated when an
  // entry made at once would allocate them.
  bool FreshIdMayWait() const;
  // Puts a fresh work id's record among those waiting; false when memory ran short.
  bool Wait(IdLink* record);
  // The record of a work id, or null.
  IdLink* FindWorkId(const kvsWorkID& workId);
  // The first id of the array that is not erased, or null.
  static const AcDbObjectId* FirstLiveId(const HostIdArray& ids);
  // A record's host id as getIdByKvsId answers it.
  static const AcDbObjectId& AnswerOf(const IdLink& record);
  // Removes the host-id entry of an id when it points at the record.
  void DropHostId(const IdLink* record, const AcDbObjectId& id);
  // Removes the database's ids from the record (and their host-id entries); true when none is left. A
  // record left with one id becomes a single link.
  bool DropIdsOf(IdLink* record, AcDbDatabase* database);
  // Removes the record's host-id entries and work-id entries (those given) and deletes it.
  void DeleteRecord(IdLink* record, const std::vector<kvsWorkID>& workIds);

  WorkIdTable m_byWorkId;
  HostIdTable m_byHostId;
  // Records of fresh work ids not in the work-id table yet, in the order they were made.
  std::vector<IdLink*> m_unfiled;
};

// The module's one id link map, and the pointer the module's code also reaches it by.
extern IdLinkMap& gIdsManager;
extern IdLinkMap* gpIdsManager;
