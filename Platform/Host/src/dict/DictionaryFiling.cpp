// Filing of dictionaries (their keys and hard ownership ids, in order) and xrecords (their chain).
#include <Host/AcDbDictionary.h>

#include "db/ObjectFiling.h"

#include <Host/AcDbFiler.h>
#include <Host/AcDbXdata.h>

#include <algorithm>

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
  // A drawing file holds no erased object: an entry naming one is left out of it.
  const bool file = filer->filerType() == AcDb::kFileFiler;
  const auto filed = [file](const AcDbDictionaryIterator::Entry& entry) { return !file || !entry.id.isErased(); };
  WriteCount(*filer, static_cast<std::size_t>(std::count_if(m_entries.begin(), m_entries.end(), filed)));
  for (const auto& entry : m_entries) {
    if (!filed(entry)) continue;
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
      // A name whose object was erased before the save (filed as null) names nothing: left out.
      if (!entry.id.isNull()) entries.push_back(std::move(entry));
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
