// The gate's stream-ids watcher: collects the host ids of the work ids a platform stream writes, files
// them after the stream's bytes in a DWG filer, and hands them back in order while the stream is read.
#pragma once

#include "IGate/GateIdHash.h"

#include <KT/KtWatcher.h>
#include <KvTyp/KvTyp.h>
#include <KVSTypes.h>
#include <KvsArray.h>
#include <KvsMap.h>

#include <Host/AcDb.h>
#include <Host/AcDbSubent.h>

#include <cstdint>

class AcDbDwgFiler;
class IKvObject;

// Reference flags of a work id met in a stream, tested as whole bit groups (0xFFFFFFFF: none).
inline constexpr DWORD KVS_REF_NONE = 0xFFFFFFFF;
inline constexpr DWORD KVS_REF_RELINK2 = 1;
inline constexpr DWORD KVS_REF_NOT_FILED = 8;
inline constexpr DWORD KVS_REF_KEPT = 68;
inline constexpr DWORD KVS_REF_HARD = 20;
inline constexpr DWORD KVS_REF_SPECIAL = 128;

// True when every bit of the group is set in the flags; the flags 0xFFFFFFFF hold nothing.
inline bool KvsRefHolds(DWORD flags, DWORD group) {
  return flags != KVS_REF_NONE && (flags & group) == group;
}

// Caps of what a filed record may claim where the filer cannot tell how much it still holds.
inline constexpr Adesk::Int32 KVS_MAX_FILED_BYTES = 256 * 1024 * 1024;
inline constexpr Adesk::Int32 KVS_MAX_FILED_IDS = 16 * 1024 * 1024;
// Whether a count of items read from a filer can be honoured before anything is allocated: not
// negative, and not above the items the filer holds after its read position (above cap where the filer
// cannot tell).
bool KvFiledCountFits(AcDbDwgFiler* filer, Adesk::Int64 count, Adesk::Int64 cap);
// Whether a byte length read from a filer can be honoured: not negative, not above
// KVS_MAX_FILED_BYTES, and not above the bytes the filer still holds (a non-empty one with an item left
// to hold the bytes where the filer cannot tell).
bool KvFiledLengthFits(AcDbDwgFiler* filer, Adesk::Int64 length);
// Whether a filer read succeeded: its own answer and the filer's status are both eOk.
bool KvFiledReadOk(AcDbDwgFiler* filer, Acad::ErrorStatus status);

// The platform base watcher: the sub-entity data of the work ids met in a stream that have no host id.
class CBaseStreamIdsWatcher : public KtStreamIdsWatcher {
 public:
  // Appends the id's sub-entity data when the platform's sub-entity service knows the id.
  HRESULT OnId(kvsWorkID& id, DWORD flags) override;
  const KvsArray<KvSubentId>& Unresolved() const { return m_unresolved; }
  void ClearUnresolved() { m_unresolved.RemoveAll(); }

 protected:
  KvsArray<KvSubentId> m_unresolved;
};

// A started watcher, stopped when the scope ends.
class StreamIdsWatcherRun {
 public:
  explicit StreamIdsWatcherRun(KtStreamIdsWatcher& watcher) : m_watcher(watcher) { m_watcher.Start(); }
  ~StreamIdsWatcherRun() { m_watcher.Stop(); }
  StreamIdsWatcherRun(const StreamIdsWatcherRun&) = delete;
  StreamIdsWatcherRun& operator=(const StreamIdsWatcherRun&) = delete;

 private:
  KtStreamIdsWatcher& m_watcher;
};

class CAcGateStreamIdsWatcher : public CBaseStreamIdsWatcher {
 public:
  // Both lists grow by 8 from their first entry: an object's record meets a few ids, so one block each.
  CAcGateStreamIdsWatcher() : m_ids(0, 8) { m_kinds.SetSize(0, 8); }

  // A work id written: records its host id and kind (a null id of kind 8 when it is not filed).
  HRESULT OnId(kvsWorkID& id, DWORD flags) override;
  // A work id read: re-links it to the next recorded host id. E_FAIL when none is left; 1 for an id
  // that is not filed (its entry is consumed, nothing linked).
  HRESULT OnIdRead(kvsWorkID& id, DWORD flags) override;

  // The ids record after a stream's bytes: a 32-bit count, then each id as a hard or soft pointer.
  // Answers the filer's status.
  Acad::ErrorStatus WriteIds(AcDbDwgFiler* filer, AcDbDatabase* database, IKvObject* object);
  // Reads the record into the id list; a filer error stops the read and is answered, a negative count
  // or one above the items the filer holds answers eRecordNotReadable (301) before anything is read
  // (nothing appended then). With ownId the first entry becomes that id.
  Acad::ErrorStatus ReadIds(AcDbDwgFiler* filer, AcDbDatabase* database, const AcDbObjectId* ownId);

  // The host id of the object whose stream is written: its own work id is then looked up through it.
  void SetOwnHostId(const AcDbObjectId& id) { m_ownHostId = id; }

  AcDbObjectIdArray& Ids() { return m_ids; }
  const KvsArray<std::int32_t>& Kinds() const { return m_kinds; }
  bool IsKept(const AcDbObjectId& id) const;

 private:
  void Append(const AcDbObjectId& id, std::int32_t kind);
  void DropFirst();
  // The host ids of the object's clone-along work ids, when its flag word asks for them.
  // A special id read without a host id: cleared when it links to nothing in the database being read.
  void ClearWhenForeign(kvsWorkID& id) const;
  static void CollectCloneAlong(IKvObject* object, AcDbObjectIdArray& cloneList);
  // Whether an id is written null by the screening of copies and deep-clone translations.
  bool ScreenedToNull(const AcDbObjectId& id, AcDbDatabase* database, bool hard, std::int32_t kind) const;

  AcDbObjectIdArray m_ids;
  KvsArray<std::int32_t> m_kinds;
  KvsMap<AcDbObjectId, const AcDbObjectId&, bool, bool> m_kept;
  AcDbDatabase* m_database = nullptr;
  AcDbObjectId m_ownHostId;
};
