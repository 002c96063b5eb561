// One deep clone of objects from a source database into a destination (the same database for a copy).
#pragma once

#include <Host/AcDbFiler.h>
#include <Host/AcDbIdMapping.h>

#include <vector>

namespace kvs::standin::host {

// Clones run inside a transaction of the destination, so a failure at any step is undone: the clones
// end permanently erased and the records and tables they were added to are put back.
//
// Each object is filed out with the clone filer (type 6, or 9 for a wblock) into a new object of its
// class. What a clone owns (hard or soft ownership ids in its record) is cloned too, owned by the
// clone. Between databases a hard pointer to a symbol table record is followed: the destination's
// record of the same name takes its place, else the record is cloned into the destination's table.
// Translation refiles each clone (type 4) with its ids mapped; an unmapped id is kept when it names an
// object of the destination and nulled otherwise.
class DeepClone {
 public:
  DeepClone(AcDbDatabase& source, AcDbDatabase& dest, AcDbIdMapping& map);
  // Aborts the transaction when neither Commit nor Abort ran.
  ~DeepClone();
  DeepClone(const DeepClone&) = delete;
  DeepClone& operator=(const DeepClone&) = delete;

  // Starts the destination's transaction; between databases maps the source's tables, spaces and
  // named-objects dictionary onto the destination's (not cloned).
  Acad::ErrorStatus Begin();
  // Clones the entity as a primary object appended to the destination's block record, or the symbol
  // table record as one added to the destination's table (owner).
  Acad::ErrorStatus ClonePrimary(AcDbObjectId id, AcDbObjectId owner);
  // Clones what the clones own and, between databases, the records they point to.
  Acad::ErrorStatus CloneDependents();
  // A clone asked for while the clone runs (AcDbObject::deepClone): the source, open, filed into a new
  // object appended to the open owner and left open for write for the caller; its owned objects are
  // cloned too. The clone is handed to the transaction when translation (or an abort) comes.
  Acad::ErrorStatus CloneInto(const AcDbObject& source, AcDbObject& owner, bool primary, AcDbObject*& clone);
  // The deep clone running on the map; null when none does.
  static DeepClone* RunningOn(const AcDbIdMapping& map);
  Acad::ErrorStatus Translate();
  // The primary clones, open for write until Commit or Abort.
  std::vector<AcDbEntity*> PrimaryEntities() const;
  // Ends the transaction: the clones are closed.
  Acad::ErrorStatus Commit();
  // Aborts the transaction when it runs (nothing when it never started or was committed).
  void Abort();

 private:
  enum class Placement { kBlock, kTable, kOwned };
  struct Clone {
    AcDbObjectId source, id, owner;
    AcDbObject* object = nullptr;
    bool primary = false;
    bool pending = false;  // made by CloneInto and not handed to the transaction yet
    std::vector<AcDbObjectId> owned, hardPointers;
  };
  Acad::ErrorStatus CloneOne(AcDbObjectId sourceId, AcDbObjectId owner, bool primary, Placement placement);
  Acad::ErrorStatus Place(AcDbObject* clone, AcDbObjectId owner, Placement placement, AcDbObjectId& id);
  // Hands the clones CloneInto made to the transaction (open for write, then held by it).
  Acad::ErrorStatus AdoptPending();
  // The source's record filed with the clone filer into a new object of its class (deleted on failure).
  Acad::ErrorStatus FileOut(AcDbObject& original, AcDbMemoryDwgFiler& filer, AcDbObject*& clone);
  Acad::ErrorStatus FollowRecord(AcDbObjectId recordId);
  void MapStandardObjects();
  bool Mapped(AcDbObjectId id) const;

  AcDbDatabase& m_source;
  AcDbDatabase& m_dest;
  AcDbIdMapping& m_map;
  bool m_betweenDatabases;
  bool m_active = false;
  std::vector<Clone> m_clones;
};

// The translation filer: ids read through it are mapped as the deep clone's translation says.
class TranslationFiler : public AcDbMemoryDwgFiler {
 public:
  TranslationFiler(const AcDbIdMapping& map, AcDbDatabase& dest)
      : AcDbMemoryDwgFiler(AcDb::kIdXlateFiler, &dest), m_map(map), m_dest(dest) {}
  Acad::ErrorStatus readHardOwnershipId(AcDbObjectId* id) override {
    return Mapped(AcDbMemoryDwgFiler::readHardOwnershipId(id), id);
  }
  Acad::ErrorStatus readSoftOwnershipId(AcDbObjectId* id) override {
    return Mapped(AcDbMemoryDwgFiler::readSoftOwnershipId(id), id);
  }
  Acad::ErrorStatus readHardPointerId(AcDbObjectId* id) override {
    return Mapped(AcDbMemoryDwgFiler::readHardPointerId(id), id);
  }
  Acad::ErrorStatus readSoftPointerId(AcDbObjectId* id) override {
    return Mapped(AcDbMemoryDwgFiler::readSoftPointerId(id), id);
  }

 private:
  Acad::ErrorStatus Mapped(Acad::ErrorStatus status, AcDbObjectId* id) const;
  const AcDbIdMapping& m_map;
  AcDbDatabase& m_dest;
};

}  // namespace kvs::standin::host
