// The draw-order table of a block record: the order in which the record's entities are drawn.
//
// Implementation notes:
// - The table lives in the block record's extension dictionary under "ACAD_SORTENTS" and is filed with
//   the drawing (DWG and DXF) like any other object there. AcDbBlockTableRecord::getSortentsTable opens
//   it, and makes it when asked (the record then needs write access for its extension dictionary).
// - The order is an ordered id list. Opening the table through its record first brings the list up to
//   date with the record: erased entities leave it and entities it does not hold yet follow in the
//   record's order. A table opened by id keeps the list as it was filed.
// - DXF: "100 AcDbSortentsTable", 330 the block record, then per entity 331 its id and 5 its sort
//   handle: the entities' own handles in ascending order, handed out in draw order.
// - A query given a SORTENTS mask follows the table only when every bit of the mask is set in the
//   drawing's SORTENTS; otherwise it answers the order the entities were added in (their handles'
//   order, which is the record's order). A mask of 0 always follows the table.
#pragma once

#include <Host/AcDb.h>

#include <vector>

class AcDbBlockTableRecord;

class KVS_HOST_API AcDbSortentsTable : public AcDbObject {
 public:
  ACRX_DECLARE_MEMBERS(AcDbSortentsTable)

  // The block record whose entities the table orders.
  AcDbObjectId blockId() const { return m_blockId; }
  // The entities in draw order, erased ones left out; ids is emptied first.
  Acad::ErrorStatus getFullDrawOrder(AcDbObjectIdArray& ids, Adesk::UInt8 honorSortentsMask = 0) const;
  // Puts the entities of ids into draw order among themselves (first drawn first); an id the table
  // does not hold (erased, null, or of another record) leaves the list, so its length shows it.
  Acad::ErrorStatus getRelativeDrawOrder(AcDbObjectIdArray& ids, Adesk::UInt8 honorSortentsMask = 0) const;
  // The moves need write access and keep the moved entities' order among themselves; eInvalidInput,
  // nothing moved, when one of ids (or target) is not in the table, or target is one of ids.
  // Drawn last (on top of every other entity), or first (below every other).
  Acad::ErrorStatus moveToTop(const AcDbObjectIdArray& ids);
  Acad::ErrorStatus moveToBottom(const AcDbObjectIdArray& ids);
  // Drawn right after target, or right before it.
  Acad::ErrorStatus moveAbove(const AcDbObjectIdArray& ids, AcDbObjectId target);
  Acad::ErrorStatus moveBelow(const AcDbObjectIdArray& ids, AcDbObjectId target);

  std::function<void()> kvsSnapshot() override;
  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
  Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
  Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;

  // Stand-in: brings the list up to date with the record's entities (see the notes above); used when
  // the table is opened through its record.
  void kvsSyncWith(const AcDbObjectId& blockId, const std::vector<AcDbObjectId>& entities);

 private:
  // The order a query with that mask answers (see the notes above).
  std::vector<AcDbObjectId> orderFor(Adesk::UInt8 honorSortentsMask) const;
  // Moves ids as a block right after target (after set) or right before it; a null target stands for
  // the whole order: its end (after set) or its start.
  Acad::ErrorStatus move(const AcDbObjectIdArray& ids, const AcDbObjectId& target, bool after);

  AcDbObjectId m_blockId;
  std::vector<AcDbObjectId> m_order;
};

