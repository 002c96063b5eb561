// Filing of dictionaries (their keys and hard ownership ids, in order) and xrecords (their chain).
#include <Host/AcDbDictionary.h>

#include "db/ObjectFiling.h"

#include <Host/AcDbFiler.h>
#include <Host/AcDbXdata.h>

using kvs::standin::host::ReadAfterParent;
using kvs::standin::host::ReadCount;
using kvs::standin::host::ReadRbChain;
using kvs::standin::host::Unreadable;
using kvs::standin::host::WriteCount;
using kvs::standin::host::WriteRbChain;

namespace {

// What setFromRbChain accepts: binary chunks of at most one chunk's length.
bool XrecordItem(const resbuf& rb) {
  if (kvsRbKind(rb.restype) != KvsRbKind::kBinary) return true;
  return rb.resval.rbinary.clen >= 0 && rb.resval.rbinary.clen <= kXdMaxChunk;
}

}  // namespace

Acad::ErrorStatus AcDbDictionary::dwgOutFields(AcDbDwgFiler* filer) const {
  if (Acad::ErrorStatus status = AcDbObject::dwgOutFields(filer); status != Acad::eOk) return status;
  WriteCount(*filer, m_entries.size());
  for (const auto& entry : m_entries) {
    filer->writeString(entry.key.c_str());
    filer->writeHardOwnershipId(entry.id);
  }
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbDictionary::dwgInFields(AcDbDwgFiler* filer) {
  auto parent = [&] { return AcDbObject::dwgInFields(filer); };
  return ReadAfterParent(*this, *filer, parent, [&] {
    std::size_t count = 0;
    if (Acad::ErrorStatus status = ReadCount(*filer, count, 2); status != Acad::eOk) return status;
    // Grown as the entries are read: an entry takes more memory than its two items' fewest bytes.
    std::vector<AcDbDictionaryIterator::Entry> entries;
    for (std::size_t i = 0; i < count; ++i) {
      AcDbDictionaryIterator::Entry entry;
      filer->readString(entry.key);
      filer->readHardOwnershipId(&entry.id);
      if (filer->filerStatus() != Acad::eOk) return filer->filerStatus();
      if (entry.key.empty()) return Unreadable(*filer);
      entries.push_back(std::move(entry));
    }
    m_entries = std::move(entries);
    return Acad::eOk;
  });
}

Acad::ErrorStatus AcDbXrecord::dwgOutFields(AcDbDwgFiler* filer) const {
  if (Acad::ErrorStatus status = AcDbObject::dwgOutFields(filer); status != Acad::eOk) return status;
  WriteRbChain(*filer, m_pChain);
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbXrecord::dwgInFields(AcDbDwgFiler* filer) {
  auto parent = [&] { return AcDbObject::dwgInFields(filer); };
  return ReadAfterParent(*this, *filer, parent, [&] {
    resbuf* chain = nullptr;
    if (Acad::ErrorStatus status = ReadRbChain(*filer, chain, XrecordItem); status != Acad::eOk) return status;
    acutRelRb(m_pChain);
    m_pChain = chain;
    return Acad::eOk;
  });
}
