// Exploding host entities into host parts: one level with the module's rules for block references and
// their attributes, and all the way down to entities that explode no further.
#pragma once

#include <Windows/Types.h>

#include <Host/AcDb.h>

// Explodes the entity one level and appends the parts (new entities, not resident; the caller's) to
// parts. E_FAIL (nothing appended) when a switch refuses the entity or the explode fails.
HRESULT KvExplodeEntity(AcDbEntity* entity, AcDbVoidPtrArray& parts, AcDbDatabase* database, bool moduleOnly,
                        bool noHatch, bool noXref, bool noPolyline);
// Explodes the entity until no part explodes further (wipeouts stay whole); the parts are the caller's.
// When the first explode fails, a clone of the entity is appended and the failure answered. A block
// reference whose block is already being exploded on its way down (a block that holds itself), or one
// nested deeper than a fixed limit, stays whole; the first such part of a call is logged.
HRESULT KvGetEntityGeometryList(AcDbEntity* entity, AcDbVoidPtrArray& parts, AcDbDatabase* database,
                                bool moduleOnly, bool noHatch, bool noXref, bool noPolyline);

// The parts of an explode with their owner: every part still in the array is deleted when the scope
// ends, however it ends. Take hands one part over and leaves null in its place.
class KvExplodedParts {
 public:
  KvExplodedParts() = default;
  ~KvExplodedParts();
  KvExplodedParts(const KvExplodedParts&) = delete;
  KvExplodedParts& operator=(const KvExplodedParts&) = delete;

  // The array the explode functions append to.
  AcDbVoidPtrArray& Array() { return m_parts; }
  int Length() const { return m_parts.length(); }
  AcDbEntity* At(int i) const { return static_cast<AcDbEntity*>(m_parts[i]); }
  AcDbEntity* Take(int i);

 private:
  AcDbVoidPtrArray m_parts = AcDbVoidPtrArray(0, 8);
};
