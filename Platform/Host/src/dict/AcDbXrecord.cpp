// Xrecords: a copy of a result-buffer chain kept in the drawing.
#include <Host/AcDbDictionary.h>

#include "rx/HostClass.h"

#include <Host/AcDbXdata.h>

#include <memory>

KVS_HOST_DEFINE_CLASS(AcDbXrecord, AcDbObject, u"XRECORD")

namespace {

// A binary chunk longer than one chunk may hold, or of a negative length.
bool HasBadChunk(const resbuf* chain) {
  for (const resbuf* rb = chain; rb; rb = rb->rbnext)
    if (kvsRbKind(rb->restype) == KvsRbKind::kBinary &&
        (rb->resval.rbinary.clen < 0 || rb->resval.rbinary.clen > kXdMaxChunk))
      return true;
  return false;
}

}  // namespace

AcDbXrecord::AcDbXrecord() = default;

AcDbXrecord::~AcDbXrecord() { acutRelRb(m_pChain); }

Acad::ErrorStatus AcDbXrecord::rbChain(resbuf** chain, AcDbDatabase*) const {
  if (!chain) return Acad::eInvalidInput;
  *chain = nullptr;
  if (!m_pChain) return Acad::eOk;
  *chain = kvsCopyRbChain(m_pChain);
  return *chain ? Acad::eOk : Acad::eOutOfMemory;
}

Acad::ErrorStatus AcDbXrecord::setFromRbChain(const resbuf& chain, AcDbDatabase*) {
  if (HasBadChunk(&chain)) return Acad::eInvalidInput;
  resbuf* copy = kvsCopyRbChain(&chain);
  if (!copy) return Acad::eOutOfMemory;
  assertWriteEnabled();
  acutRelRb(m_pChain);
  m_pChain = copy;
  return Acad::eOk;
}

std::function<void()> AcDbXrecord::kvsSnapshot() {
  // An empty record (each one a drawing reader makes) keeps no copy, and its undo is small enough to
  // be held without an allocation.
  if (!m_pChain) {
    return [this]() {
      acutRelRb(m_pChain);
      m_pChain = nullptr;
    };
  }
  std::shared_ptr<resbuf> saved(kvsCopyRbChain(m_pChain), [](resbuf* rb) { acutRelRb(rb); });
  return [this, saved]() {
    acutRelRb(m_pChain);
    m_pChain = saved ? kvsCopyRbChain(saved.get()) : nullptr;
  };
}
