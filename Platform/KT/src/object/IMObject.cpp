// IMObject: the counted base whose storage is a KT block.
#include <KT/KtObject.h>

#include "alloc/KtAllocator.h"
#include "object/KtObjectMisuse.h"

namespace {
constexpr LONG kDestroyingCount = 0x40000000;
}  // namespace

IMObject::~IMObject() = default;

ULONG IMObject::AddRef() {
  return static_cast<ULONG>(++m_refs);
}

ULONG IMObject::Release() {
  if (m_refs <= 0) {
    kvs::standin::kt::ReportObjectMisuse("IMObject::Release: the reference count is already 0");
    return 0;
  }
  if (--m_refs > 0) return static_cast<ULONG>(m_refs);
  // Parked high while the object is destroyed, so references its destructor takes and gives back do not
  // destroy it again.
  m_refs = kDestroyingCount;
  delete this;
  return 0;
}

void* IMObject::operator new(std::size_t size) noexcept {
  return kvs::standin::kt::KtAllocator::Instance().Alloc(size, KT_IMOBJECT_ALLOC_FILE, KT_IMOBJECT_ALLOC_LINE,
                                                         0);
}

void IMObject::operator delete(void* block) noexcept {
  kvs::standin::kt::KtAllocator::Instance().Free(block, KT_IMOBJECT_ALLOC_FILE, KT_IMOBJECT_ALLOC_LINE, 0);
}
