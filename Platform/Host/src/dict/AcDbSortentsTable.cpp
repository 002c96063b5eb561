// The draw-order table of a block record: an ordered id list, filed with the drawing.
#include <Host/AcDbDictionary.h>
#include <Host/AcDbFiler.h>
#include <Host/AcDbSortentsTable.h>
#include <Host/AcDbSubent.h>
#include <Host/AcDbSymbolTables.h>
#include <Windows/Testing/Faults.h>

#include <algorithm>
#include <optional>

#include "db/HeaderVariables.h"
#include "db/ObjectAccess.h"
#include "db/ObjectFiling.h"
#include "dxf/DxfFiling.h"
#include "dxf/DxfForm.h"
#include "rx/HostClass.h"
#include "tables/HostNames.h"

// Holds the draw order of one block's entities as a list of ids, bottom first, and changes it by
// moving groups of ids within that list. Queries go through orderFor, which may substitute handle
// order depending on the SORTENTS header variable. The DWG form stores the list as it stands,
// while the DXF form expresses it by pairing entities with sort handles. getSortentsTable finds or
// makes the table in a block record's extension dictionary and syncs it with the record's entities
// before handing it out.
KVS_HOST_DEFINE_CLASS(AcDbSortentsTable, AcDbObject, u"SORTENTSTABLE")
KVS_HOST_DXF_FORM(AcDbSortentsTable)

using kvs::standin::host::DxfUnreadable;
using kvs::standin::host::HeaderVariables;
using kvs::standin::host::InjectedStatus;
using kvs::standin::host::ObjectAccess;
using kvs::standin::host::ReadAfterParent;
using kvs::standin::host::ReadCount;
using kvs::standin::host::ReadDxfAfterParent;
using kvs::standin::host::ReadDxfGroups;
using kvs::standin::host::ReadSubclass;
using kvs::standin::host::Unreadable;
using kvs::standin::host::WriteCount;
using kvs::standin::host::WriteDxfAfterParent;

namespace {

constexpr int kBlockCode = 330;
constexpr int kEntityCode = 331;
constexpr int kSortHandleCode = 5;
constexpr const ACHAR* kSortentsKey = u"ACAD_SORTENTS";

}  // namespace

// Erased and invalid ids are left out of the result but stay in m_order.
std::vector<AcDbObjectId> AcDbSortentsTable::orderFor(Adesk::UInt8 honorSortentsMask) const {
  std::vector<AcDbObjectId> order;
  for (const AcDbObjectId& id : m_order)
    if (id.isValid() && !id.isErased()) order.push_back(id);
  const AcDbDatabase* db = database();
  if (honorSortentsMask == 0 || !db) return order;
  const int sortents = HeaderVariables::Of(db).Int(kvs::standin::host::IntVar::Sortents);
  // The stored order counts only if every bit of the mask is set in the variable. With mask 5, a
  // value of 7 gives the stored order, but a value of 4 gives 4 & 5 = 4, so the entities are
  // sorted by handle. A zero mask skips the test.
  if ((sortents & honorSortentsMask) == honorSortentsMask) return order;
  std::stable_sort(order.begin(), order.end(),
                   [](const AcDbObjectId& a, const AcDbObjectId& b) { return a.handle() < b.handle(); });
  return order;
}

Acad::ErrorStatus AcDbSortentsTable::getFullDrawOrder(AcDbObjectIdArray& ids,
                                                      Adesk::UInt8 honorSortentsMask) const {
  assertReadEnabled();
  ids.removeAll();
  for (const AcDbObjectId& id : orderFor(honorSortentsMask)) ids.append(id);
  return Acad::eOk;
}

// Reorders the caller's array in place by each id's position in the full order; ids not found
// there are dropped. With the order A B C D, an input of C, X, A becomes A, C.
Acad::ErrorStatus AcDbSortentsTable::getRelativeDrawOrder(AcDbObjectIdArray& ids,
                                                          Adesk::UInt8 honorSortentsMask) const {
  assertReadEnabled();
  const std::vector<AcDbObjectId> order = orderFor(honorSortentsMask);
  std::vector<std::pair<std::size_t, AcDbObjectId>> placed;
  for (int i = 0; i < ids.length(); ++i) {
    const auto found = std::find(order.begin(), order.end(), ids[i]);
    if (found != order.end()) placed.emplace_back(static_cast<std::size_t>(found - order.begin()), ids[i]);
  }
  std::stable_sort(placed.begin(), placed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  ids.removeAll();
  for (const auto& entry : placed) ids.append(entry.second);
  return Acad::eOk;
}

// A null target stands for the end of the whole list: the top when after is true, the bottom
// otherwise. Everything is checked before the first change, so a refused call leaves the order as
// it was.
Acad::ErrorStatus AcDbSortentsTable::move(const AcDbObjectIdArray& ids, const AcDbObjectId& target,
                                          bool after) {
  const auto listed = [&](const AcDbObjectId& id) {
    return std::find(m_order.begin(), m_order.end(), id) != m_order.end();
  };
  // The target must not be among the moved ids, because it is looked up in kept, where it would
  // then be missing.
  if (!target.isNull() && (!listed(target) || ids.contains(target))) return Acad::eInvalidInput;
  for (int i = 0; i < ids.length(); ++i)
    if (!listed(ids[i])) return Acad::eInvalidInput;
  assertWriteEnabled();
  std::vector<AcDbObjectId> moved, kept;
  // The moved ids keep their order from the table, not from the array. With A B C D E, moving D, B
  // above C gives kept A C E and moved B D, and so A C B D E.
  for (const AcDbObjectId& id : m_order) (ids.contains(id) ? moved : kept).push_back(id);
  auto at = after ? kept.end() : kept.begin();
  if (!target.isNull()) at = std::find(kept.begin(), kept.end(), target) + (after ? 1 : 0);
  kept.insert(at, moved.begin(), moved.end());
  m_order = std::move(kept);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbSortentsTable::moveToTop(const AcDbObjectIdArray& ids) {
  return move(ids, {}, true);
}

Acad::ErrorStatus AcDbSortentsTable::moveToBottom(const AcDbObjectIdArray& ids) {
  return move(ids, {}, false);
}

Acad::ErrorStatus AcDbSortentsTable::moveAbove(const AcDbObjectIdArray& ids, AcDbObjectId target) {
  // Null is refused here because move would read it as the top or bottom of the whole list.
  return target.isNull() ? Acad::eInvalidInput : move(ids, target, true);
}

Acad::ErrorStatus AcDbSortentsTable::moveBelow(const AcDbObjectIdArray& ids, AcDbObjectId target) {
  return target.isNull() ? Acad::eInvalidInput : move(ids, target, false);
}

// Entities already listed keep their relative order, those no longer in the block drop out, and
// new ones go on top. With the order C X A and the entities A B C the result is C A B. There is no
// assertWriteEnabled call, as getSortentsTable also runs this on a table opened for read.
void AcDbSortentsTable::kvsSyncWith(const AcDbObjectId& blockId, const std::vector<AcDbObjectId>& entities) {
  std::vector<AcDbObjectId> order;
  for (const AcDbObjectId& id : m_order)
    if (id.isValid() && !id.isErased() && std::find(entities.begin(), entities.end(), id) != entities.end())
      order.push_back(id);
  for (const AcDbObjectId& id : entities)
    if (!id.isErased() && std::find(order.begin(), order.end(), id) == order.end()) order.push_back(id);
  m_blockId = blockId;
  m_order = std::move(order);
}

std::function<void()> AcDbSortentsTable::kvsSnapshot() {
  return [this, blockId = m_blockId, order = m_order]() {
    m_blockId = blockId;
    m_order = order;
  };
}

Acad::ErrorStatus AcDbSortentsTable::dwgOutFields(AcDbDwgFiler* filer) const {
  if (Acad::ErrorStatus status = AcDbObject::dwgOutFields(filer); status != Acad::eOk) return status;
  filer->writeSoftPointerId(m_blockId);
  // The count covers the whole list, so erased ids are written too; leaving them out of the loop
  // alone would put the reader out of step.
  WriteCount(*filer, m_order.size());
  for (const AcDbObjectId& id : m_order) filer->writeSoftPointerId(id);
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbSortentsTable::dwgInFields(AcDbDwgFiler* filer) {
  auto parent = [&] { return AcDbObject::dwgInFields(filer); };
  return ReadAfterParent(*this, *filer, parent, [&] {
    // Everything is read into locals and assigned at the end, so a failed read leaves the table's
    // own members unchanged.
    AcDbObjectId blockId;
    filer->readSoftPointerId(&blockId);
    std::size_t count = 0;
    if (Acad::ErrorStatus status = ReadCount(*filer, count); status != Acad::eOk) return status;
    std::vector<AcDbObjectId> order;
    order.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
      AcDbObjectId id;
      filer->readSoftPointerId(&id);
      if (filer->filerStatus() != Acad::eOk) return filer->filerStatus();
      order.push_back(id);
    }
    // With a count of zero the loop makes no check of its own, so the filer is checked once more
    // before the members are replaced.
    if (filer->filerStatus() != Acad::eOk) return filer->filerStatus();
    m_blockId = blockId;
    m_order = std::move(order);
    return Acad::eOk;
  });
}

Acad::ErrorStatus AcDbSortentsTable::dxfOutFields(AcDbDxfFiler* filer) const {
  return WriteDxfAfterParent(
      *filer, [&] { return AcDbObject::dxfOutFields(filer); },
      [&] {
        filer->writeString(AcDb::kDxfSubclass, u"AcDbSortentsTable");
        filer->writeObjectId(kBlockCode, m_blockId);
        std::vector<AcDbObjectId> listed;
        for (const AcDbObjectId& id : m_order)
          if (id.isValid() && !id.isErased()) listed.push_back(id);
        // The listed entities' own handles are sorted and dealt out again by position. For
        // entities with handles 30, 10, 20 in draw order the pairs are 30 with 10, 10 with 20 and
        // 20 with 30; sorting by the second number on reading gives back 30, 10, 20.
        std::vector<AcDbHandle> sortHandles;
        for (const AcDbObjectId& id : listed) sortHandles.push_back(id.handle());
        std::sort(sortHandles.begin(), sortHandles.end());
        for (std::size_t i = 0; i < listed.size(); ++i) {
          filer->writeObjectId(kEntityCode, listed[i]);
          filer->writeAcDbHandle(kSortHandleCode, sortHandles[i]);
        }
      });
}

Acad::ErrorStatus AcDbSortentsTable::dxfInFields(AcDbDxfFiler* filer) {
  return ReadDxfAfterParent(
      *this, *filer, [&] { return AcDbObject::dxfInFields(filer); },
      [&] {
        if (Acad::ErrorStatus status = ReadSubclass(*filer, u"AcDbSortentsTable"); status != Acad::eOk)
          return status;
        AcDbObjectId blockId;
        std::vector<std::pair<Adesk::UInt64, AcDbObjectId>> read;  // by sort handle
        std::optional<AcDbObjectId> entity;                        // an entity waiting for its sort handle
        // Entity and sort handle must alternate: a second entity or a block id before the handle,
        // or a handle without an entity, makes the data unreadable. Other group codes are answered
        // with eNotApplicable.
        Acad::ErrorStatus status = ReadDxfGroups(*filer, [&](const resbuf& rb) {
          switch (rb.restype) {
            case kBlockCode:
              if (entity) return DxfUnreadable(*filer);
              blockId.setFromOldId(rb.resval.rlname[0]);
              return Acad::eOk;
            case kEntityCode: {
              if (entity) return DxfUnreadable(*filer);
              AcDbObjectId id;
              id.setFromOldId(rb.resval.rlname[0]);
              entity = id;
              return Acad::eOk;
            }
            case kSortHandleCode: {
              if (!entity || !rb.resval.rstring) return DxfUnreadable(*filer);
              read.emplace_back(AcDbHandle(rb.resval.rstring).value(), *entity);
              entity.reset();
              return Acad::eOk;
            }
            default:
              return Acad::eNotApplicable;
          }
        });
        // The data may end right after an entity, which leaves it without a sort handle; that also
        // fails.
        if (status == Acad::eOk && entity) status = DxfUnreadable(*filer);
        if (status != Acad::eOk) return status;
        // The file's sequence does not matter, only the sort handles do; pairs with equal handles
        // keep their order from the file.
        std::stable_sort(read.begin(), read.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        // Reached only once all groups have been read without error, so bad data does not disturb
        // the old order.
        assertWriteEnabled();
        m_blockId = blockId;
        m_order.clear();
        for (const auto& entry : read) m_order.push_back(entry.second);
        return Acad::eOk;
      });
}

// The table in the record's extension dictionary; made there when asked and missing.
Acad::ErrorStatus AcDbBlockTableRecord::getSortentsTable(AcDbSortentsTable*& table, AcDb::OpenMode mode,
                                                         bool createIfNecessary) {
  AcDbBlockTableRecord* record = this;
  table = nullptr;
  // The record needs a valid id, because its extension dictionary is found and made through the
  // database.
  if (!record->objectId().isValid()) return Acad::eNoDatabase;
  if (auto status = kvs::testing::faults().check("host.sortents", ObjectAccess::Name(record->objectId())))
    return InjectedStatus(*status);
  AcDbObjectId dictionaryId = record->extensionDictionary();
  if (dictionaryId.isNull()) {
    if (!createIfNecessary) return Acad::eKeyNotFound;
    if (Acad::ErrorStatus status = record->createExtensionDictionary(); status != Acad::eOk) return status;
    dictionaryId = record->extensionDictionary();
  }
  AcDbDictionary* dictionary = nullptr;
  // Opened for read first, as an existing table needs no more; write access is asked for only when
  // a table has to be added.
  Acad::ErrorStatus status = acdbOpenObject(dictionary, dictionaryId, AcDb::kForRead);
  if (status != Acad::eOk) return status;
  AcDbObjectId tableId;
  status = dictionary->getAt(kSortentsKey, tableId);
  // When creation was not asked for, eKeyNotFound passes through to the caller.
  if (status == Acad::eKeyNotFound && createIfNecessary) {
    status = dictionary->upgradeOpen();
    if (status == Acad::eOk) {
      auto* made = new AcDbSortentsTable;
      status = dictionary->setAt(kSortentsKey, made, tableId);
      // After a successful setAt the object belongs to the database and is only closed. A failed
      // setAt has not added it, so it is still ours to delete.
      if (status == Acad::eOk)
        made->close();
      else
        delete made;
    }
  }
  // Closed before the status is looked at, so that every outcome above releases the dictionary.
  dictionary->close();
  if (status != Acad::eOk) return status;
  status = acdbOpenObject(table, tableId, mode);
  if (status != Acad::eOk) return status;
  // The list follows the record's entities: a view of the record, refreshed on every open.
  table->kvsSyncWith(record->objectId(), record->kvsEntityIds());
  return Acad::eOk;
}
