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
  // Moves the entities of ids (keeping their order among themselves) to be drawn right after target.
  // Needs write access; eInvalidInput when target or one of ids is not in the table, or target is one
  // of ids.
  Acad::ErrorStatus moveAbove(const AcDbObjectIdArray& ids, AcDbObjectId target);

  std::function<void()> kvsSnapshot() override;
  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
  Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
  Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;

  // Stand-in: brings the list up to date with the record's entities (see the notes above); used when
  // the table is opened through its record.
  void kvsSyncWith(const AcDbObjectId& blockId, const std::vector<AcDbObjectId>& entities);

 private:
  AcDbObjectId m_blockId;
  std::vector<AcDbObjectId> m_order;
};

