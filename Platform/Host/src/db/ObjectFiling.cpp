// Filing of the objects' base fields (owner, extension dictionary, xdata) and the shared filing pieces.
#include "db/ObjectFiling.h"

#include "xdata/XdataStore.h"

#include <Host/AcDbXdata.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <optional>

namespace kvs::standin::host {

namespace {

// Items the filer holds after its read position; nothing when it cannot tell (it cannot seek).
std::optional<Adesk::Int64> ItemsLeft(AcDbDwgFiler& filer) {
  const Adesk::Int64 position = filer.tell();
  if (filer.seek(0, 2) != Acad::eOk) {
    filer.resetFilerStatus();
    return std::nullopt;
  }
  const Adesk::Int64 end = filer.tell();
  filer.seek(position, 0);
  return end - position;
}

Acad::ErrorStatus ReadValue(AcDbDwgFiler& filer, resbuf& rb) {
  switch (kvsRbKind(rb.restype)) {
    case KvsRbKind::kText:
      return filer.readString(&rb.resval.rstring);
    case KvsRbKind::kBinary:
      return filer.readBChunk(&rb.resval.rbinary);
    case KvsRbKind::kPoint: {
      AcGePoint3d point;
      const Acad::ErrorStatus status = filer.readPoint3d(&point);
      for (int i = 0; i < 3; ++i) rb.resval.rpoint[i] = point[i];
      return status;
    }
    case KvsRbKind::kReal:
      return filer.readDouble(&rb.resval.rreal);
    case KvsRbKind::kInt16:
      return filer.readInt16(&rb.resval.rint);
    case KvsRbKind::kInt32:
      return filer.readInt32(&rb.resval.rlong);
    case KvsRbKind::kInt64:
      return filer.readInt64(&rb.resval.mnInt64);
    case KvsRbKind::kNone:
      break;
  }
  return filer.filerStatus();
}

void WriteValue(AcDbDwgFiler& filer, const resbuf& rb) {
  switch (kvsRbKind(rb.restype)) {
    case KvsRbKind::kText:
      filer.writeString(rb.resval.rstring);
      return;
    case KvsRbKind::kBinary: {
      ads_binary chunk = rb.resval.rbinary;
      if (chunk.clen < 0 || !chunk.buf) chunk.clen = 0;
      filer.writeBChunk(chunk);
      return;
    }
    case KvsRbKind::kPoint:
      filer.writePoint3d(AcGePoint3d(rb.resval.rpoint[0], rb.resval.rpoint[1], rb.resval.rpoint[2]));
      return;
    case KvsRbKind::kReal:
      filer.writeDouble(rb.resval.rreal);
      return;
    case KvsRbKind::kInt16:
      filer.writeInt16(rb.resval.rint);
      return;
    case KvsRbKind::kInt32:
      filer.writeInt32(rb.resval.rlong);
      return;
    case KvsRbKind::kInt64:
      filer.writeInt64(rb.resval.mnInt64);
      return;
    case KvsRbKind::kNone:
      return;
  }
}

}  // namespace

Acad::ErrorStatus Unreadable(AcDbDwgFiler& filer) {
  filer.setFilerStatus(Acad::eRecordNotReadable);
  return Acad::eRecordNotReadable;
}

void WriteCount(AcDbDwgFiler& filer, std::size_t count) { filer.writeInt32(static_cast<Adesk::Int32>(count)); }

AcGeVector3d UnitAsFiled(const AcGeVector3d& value) {
  constexpr double kUnitTolerance = 1e-10;
  if (std::fabs(value.length() - 1.0) <= kUnitTolerance) return value;
  return value.normal();
}

Acad::ErrorStatus ReadCount(AcDbDwgFiler& filer, std::size_t& count, int itemsEach) {
  count = 0;
  Adesk::Int32 value = 0;
  if (Acad::ErrorStatus status = filer.readInt32(&value); status != Acad::eOk) return status;
  if (value < 0) return Unreadable(filer);
  const std::optional<Adesk::Int64> left = ItemsLeft(filer);
  if (left && static_cast<Adesk::Int64>(value) * itemsEach > *left) return Unreadable(filer);
  count = static_cast<std::size_t>(value);
  return Acad::eOk;
}

void WriteOwnedIds(AcDbDwgFiler& filer, const std::vector<AcDbObjectId>& ids) {
  // A drawing file holds no erased object, so its list names none either (in memory it still owns them).
  if (filer.filerType() == AcDb::kFileFiler &&
      std::any_of(ids.begin(), ids.end(), [](const AcDbObjectId& id) { return id.isErased(); })) {
    std::vector<AcDbObjectId> live;
    std::copy_if(ids.begin(), ids.end(), std::back_inserter(live),
                 [](const AcDbObjectId& id) { return !id.isErased(); });
    WriteOwnedIds(filer, live);
    return;
  }
  WriteCount(filer, ids.size());
  for (const AcDbObjectId& id : ids) filer.writeHardOwnershipId(id);
}

Acad::ErrorStatus ReadOwnedIds(AcDbDwgFiler& filer, std::vector<AcDbObjectId>& ids) {
  std::size_t count = 0;
  if (Acad::ErrorStatus status = ReadCount(filer, count); status != Acad::eOk) return status;
  std::vector<AcDbObjectId> read;
  read.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    AcDbObjectId id;
    if (Acad::ErrorStatus status = filer.readHardOwnershipId(&id); status != Acad::eOk) return status;
    // A null entry owns nothing (an erased object is filed as null): it is left out.
    if (!id.isNull()) read.push_back(id);
  }
  ids = std::move(read);
  return Acad::eOk;
}

void WriteRbChain(AcDbDwgFiler& filer, const resbuf* chain) {
  std::size_t count = 0;
  for (const resbuf* rb = chain; rb; rb = rb->rbnext) ++count;
  WriteCount(filer, count);
  for (const resbuf* rb = chain; rb; rb = rb->rbnext) {
    filer.writeInt16(rb->restype);
    WriteValue(filer, *rb);
  }
}

Acad::ErrorStatus ReadRbChain(AcDbDwgFiler& filer, resbuf*& chain, RbAcceptor accept) {
  chain = nullptr;
  std::size_t count = 0;
  if (Acad::ErrorStatus status = ReadCount(filer, count); status != Acad::eOk) return status;
  resbuf* head = nullptr;
  resbuf** tail = &head;
  auto fail = [&](Acad::ErrorStatus status) {
    acutRelRb(head);
    return status;
  };
  for (std::size_t i = 0; i < count; ++i) {
    Adesk::Int16 type = 0;
    if (Acad::ErrorStatus status = filer.readInt16(&type); status != Acad::eOk) return fail(status);
    resbuf* rb = acutNewRb(type);
    if (!rb) return fail(Acad::eOutOfMemory);
    *tail = rb;
    tail = &rb->rbnext;
    if (Acad::ErrorStatus status = ReadValue(filer, *rb); status != Acad::eOk) return fail(status);
    if (accept && !accept(*rb)) return fail(Unreadable(filer));
  }
  chain = head;
  return Acad::eOk;
}

}  // namespace kvs::standin::host

using kvs::standin::host::XdataStore;

Acad::ErrorStatus AcDbObject::dwgOutFields(AcDbDwgFiler* filer) const {
  if (filer->filerStatus() != Acad::eOk) return filer->filerStatus();
  filer->writeSoftPointerId(m_ownerId);
  filer->writeHardOwnershipId(extensionDictionary());
  XdataStore::WriteTo(*filer, m_pXdata);
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbObject::dwgInFields(AcDbDwgFiler* filer) {
  if (filer->filerStatus() != Acad::eOk) return filer->filerStatus();
  // A resident object must be open for write; a new one (a loader's, before it makes it resident)
  // passes, as it belongs to its maker alone.
  assertWriteEnabled();
  AcDbObjectId owner, extension;
  filer->readSoftPointerId(&owner);
  filer->readHardOwnershipId(&extension);
  if (filer->filerStatus() != Acad::eOk) return filer->filerStatus();
  XdataStore* xdata = nullptr;
  if (Acad::ErrorStatus status = XdataStore::ReadFrom(*filer, xdata); status != Acad::eOk) return status;
  m_ownerId = owner;
  m_extensionDictionary = extension;
  XdataStore::Free(m_pXdata);
  m_pXdata = xdata;
  return Acad::eOk;
}

std::function<void()> AcDbObject::kvsFilingSnapshot() {
  std::shared_ptr<XdataStore> xdata;  // no copy (and no allocation) for an object without xdata
  if (m_pXdata) xdata.reset(XdataStore::Clone(m_pXdata), [](XdataStore* store) { delete store; });
  return [this, own = kvsSnapshot(), owner = m_ownerId, extension = m_extensionDictionary, xdata]() {
    m_ownerId = owner;
    m_extensionDictionary = extension;
    XdataStore::Free(m_pXdata);
    m_pXdata = XdataStore::Clone(xdata.get());
    if (own) own();
  };
}
