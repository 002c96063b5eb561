// The vertices a heavy polyline owns, and the iterator over them.
#include <Host/AcDbPolylines.h>

#include "db/ObjectAccess.h"
#include "db/ObjectFiling.h"

#include <Host/AcDbFiler.h>

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace kvs::standin::host {

// Keeps a polyline's vertices in two lists: m_ids names those already in the database, and
// m_pending holds objects the list itself owns until the polyline has a database. Adopt moves
// pending vertices into the database in order, and both Append and NewIterator run it first when
// there is one. Filed values are read into a separate Filed by Read and taken over by Replace, so
// a failed read leaves the list untouched. The iterator walks a snapshot of entries, each with
// either an id or a pending pointer.
VertexList::~VertexList() {
  for (AcDbVertex* vertex : m_pending) delete vertex;
}

Acad::ErrorStatus VertexList::Append(AcDbEntity& owner, AcDbObjectId& id, AcDbVertex* vertex) {
  id.setNull();
  // A vertex that already has a stub belongs to a database, and a pointer listed twice in
  // m_pending would be deleted twice by the destructor.
  if (!vertex || ObjectAccess::Stub(*vertex) || std::find(m_pending.begin(), m_pending.end(), vertex) != m_pending.end())
    return Acad::eInvalidInput;
  AcDbDatabase* db = owner.database();
  if (!db) {
    // Success without a database leaves the id null; from here on the list owns the vertex.
    m_pending.push_back(vertex);
    return Acad::eOk;
  }
  if (!owner.isWriteEnabled()) return Acad::eNotOpenForWrite;
  // Earlier pending vertices go in first to keep the append order: with live A and B pending,
  // appending C gives A, B, C in m_ids.
  Adopt(owner);
  vertex->setOwnerId(owner.objectId());
  if (Acad::ErrorStatus status = db->addAcDbObject(id, vertex); status != Acad::eOk) return status;
  owner.assertWriteEnabled();
  // Unlike Adopt, this path does not close the vertex, so closing it is left to the caller.
  m_ids.push_back(id);
  return Acad::eOk;
}

void VertexList::Adopt(const AcDbEntity& owner) {
  AcDbDatabase* db = owner.database();
  if (!db) return;
  std::vector<AcDbVertex*> kept;
  for (std::size_t i = 0; i < m_pending.size(); ++i) {
    AcDbVertex* vertex = m_pending[i];
    // An erased vertex stays in memory, left out of every use, until the polyline deletes it.
    if (vertex->isErased()) {
      kept.push_back(vertex);
      continue;
    }
    vertex->setOwnerId(owner.objectId());
    AcDbObjectId id;
    if (db->addAcDbObject(id, vertex) != Acad::eOk) {
      // A failed add stops the move so the order survives: if the second of four fails, the first
      // is already in m_ids and the other three stay pending for the next call.
      kept.insert(kept.end(), m_pending.begin() + static_cast<std::ptrdiff_t>(i), m_pending.end());
      break;
    }
    vertex->close();
    m_ids.push_back(id);
  }
  m_pending = std::move(kept);
}

AcDbObjectIterator* VertexList::NewIterator(const AcDbEntity& owner) {
  Adopt(owner);
  std::vector<AcDbObjectIterator::Entry> entries;
  for (const AcDbObjectId& id : m_ids) entries.push_back({id, nullptr});
  for (AcDbVertex* vertex : m_pending) entries.push_back({AcDbObjectId(), vertex});
  // The caller must delete the iterator. Vertices appended later do not show in it, and its
  // pending entries are plain pointers that are valid only while the list keeps those vertices.
  return new AcDbObjectIterator(std::move(entries));
}

std::vector<AcDbVertex*> VertexList::Live() const {
  std::vector<AcDbVertex*> vertices;
  for (const AcDbObjectId& id : m_ids) {
    // Reads the object straight from its stub without opening it, so the returned pointers are
    // borrowed and nothing has to be closed.
    const AcDbStub* stub = ObjectAccess::Stub(id);
    if (!stub || stub->erased || stub->permanentlyErased) continue;
    if (AcDbVertex* vertex = AcDbVertex::cast(stub->object)) vertices.push_back(vertex);
  }
  for (AcDbVertex* vertex : m_pending)
    if (!vertex->isErased()) vertices.push_back(vertex);
  return vertices;
}

void VertexList::EraseAll(bool erasing) {
  for (const AcDbObjectId& id : m_ids) {
    AcDbObject* vertex = nullptr;
    // Opens erased vertices too, since with erasing false the call has to reach them to bring them
    // back.
    if (acdbOpenObject(vertex, id, AcDb::kForWrite, true) != Acad::eOk) continue;
    if (AcDbVertex::cast(vertex)) vertex->erase(erasing);
    vertex->close();
  }
}

VertexList::Filed::~Filed() {
  for (AcDbVertex* vertex : pending) delete vertex;
}

void VertexList::Write(AcDbDwgFiler& filer) const {
  WriteOwnedIds(filer, m_ids);
  std::vector<const AcDbVertex*> live;
  // The live vertices are gathered before the count is written, because the count must match the
  // records: three pending with one erased give a count of 2 and two records.
  for (const AcDbVertex* vertex : m_pending)
    if (!vertex->isErased()) live.push_back(vertex);
  WriteCount(filer, live.size());
  for (const AcDbVertex* vertex : live) vertex->dwgOutFields(&filer);
}

Acad::ErrorStatus VertexList::Read(AcDbDwgFiler& filer, AcDbVertex* (*make)(), Filed& filed) const {
  if (Acad::ErrorStatus status = ReadOwnedIds(filer, filed.ids); status != Acad::eOk) return status;
  std::size_t count = 0;
  if (Acad::ErrorStatus status = ReadCount(filer, count); status != Acad::eOk) return status;
  for (std::size_t i = 0; i < count; ++i) {
    AcDbVertex* vertex = make();
    if (!vertex) return Acad::eOutOfMemory;
    // Handed to filed before its fields are read, so when that read fails the destructor of Filed
    // frees the vertex.
    filed.pending.push_back(vertex);
    if (Acad::ErrorStatus status = vertex->dwgInFields(&filer); status != Acad::eOk) return status;
  }
  return filer.filerStatus();
}

void VertexList::Replace(Filed& filed) {
  for (AcDbVertex* vertex : m_pending) delete vertex;
  m_ids = std::move(filed.ids);
  m_pending = std::move(filed.pending);
  // A moved-from vector has unspecified contents; clearing it ensures that ~Filed does not delete
  // vertices this list now owns.
  filed.ids.clear();
  filed.pending.clear();
}

}  // namespace kvs::standin::host

// ---- The iterator ----

AcDbObjectIterator::AcDbObjectIterator(std::vector<Entry> entries) : m_entries(std::move(entries)) {
  start();
}

AcDbObjectIterator::~AcDbObjectIterator() = default;

bool AcDbObjectIterator::done() const { return m_pos < 0 || m_pos >= static_cast<std::ptrdiff_t>(m_entries.size()); }

void AcDbObjectIterator::start(bool atEnd) {
  // With no entries, starting at the end gives 0 - 1 = -1, which done() already treats as
  // finished.
  m_pos = atEnd ? static_cast<std::ptrdiff_t>(m_entries.size()) - 1 : 0;
  Skip(atEnd);
}

void AcDbObjectIterator::step(bool backwards, bool skipErased) {
  if (done()) return;
  m_pos += backwards ? -1 : 1;
  // Without skipErased the position may rest on an erased vertex, whereas start() always skips
  // them.
  if (skipErased) Skip(backwards);
}

AcDbObjectId AcDbObjectIterator::objectId() const {
  return done() ? AcDbObjectId() : m_entries[static_cast<std::size_t>(m_pos)].id;
}

AcDbEntity* AcDbObjectIterator::entity() const {
  if (done()) return nullptr;
  const Entry& entry = m_entries[static_cast<std::size_t>(m_pos)];
  if (entry.pending) return entry.pending;
  const AcDbStub* stub = kvs::standin::host::ObjectAccess::Stub(entry.id);
  return stub ? AcDbEntity::cast(stub->object) : nullptr;
}

bool AcDbObjectIterator::seek(AcDbObjectId id) {
  for (std::size_t i = 0; i < m_entries.size(); ++i) {
    // Pending entries carry a null id, so a null search must not match them. A failed seek leaves
    // the position as it was, and a successful one may land on an erased vertex.
    if (!id.isNull() && m_entries[i].id == id) {
      m_pos = static_cast<std::ptrdiff_t>(i);
      return true;
    }
  }
  return false;
}

// A vertex whose database or object is gone, or that is erased.
bool AcDbObjectIterator::Gone(std::ptrdiff_t pos) const {
  const Entry& entry = m_entries[static_cast<std::size_t>(pos)];
  if (entry.pending) return entry.pending->isErased();
  const AcDbStub* stub = kvs::standin::host::ObjectAccess::Stub(entry.id);
  return !stub || !stub->database || !stub->object || stub->erased || stub->permanentlyErased;
}

void AcDbObjectIterator::Skip(bool backwards) {
  while (!done() && Gone(m_pos)) m_pos += backwards ? -1 : 1;
}
