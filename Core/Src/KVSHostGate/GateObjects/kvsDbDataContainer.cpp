// The host object holding a named binary blob: its class registration, data and filing.
#include "GateObjects/kvsDbDataContainer.h"

#include "kvsBaseObject/ModuleClasses.h"

#include <KVSTypes.h>

#include <algorithm>
#include <cstring>

namespace {

// Bytes per filed chunk (a binary chunk holds at most 32767).
constexpr std::int32_t kFiledChunk = 32000;

}  // namespace

AcRxObject* kvsDbDataContainer::pseudoConstructor() { return new kvsDbDataContainer; }

AcRxClass* kvsDbDataContainer::desc() { return ModuleClassDesc(ModuleClass::kvsDbDataContainer); }
AcRxClass* kvsDbDataContainer::isA() const { return desc(); }

kvsDbDataContainer::~kvsDbDataContainer() = default;

void kvsDbDataContainer::rxInit() {
  if (desc()) return;
  RegisterModuleClass(ModuleClass::kvsDbDataContainer);
  acrxBuildClassHierarchy();
}

void kvsDbDataContainer::rxUninit() { DeleteModuleClass(ModuleClass::kvsDbDataContainer); }

const KvsArray<BYTE>& kvsDbDataContainer::data() const {
  assertReadEnabled();
  return m_data;
}

Acad::ErrorStatus kvsDbDataContainer::setData(const void* bytes, DWORD size) {
  const bool resident = !objectId().isNull();
  if (resident && !isWriteEnabled()) return Acad::eNotOpenForWrite;
  if (size > static_cast<DWORD>(KVS_DATA_CONTAINER_MAX) || (size && !bytes)) return Acad::eInvalidInput;
  KvsArray<BYTE> copy;
  try {
    copy.Append(size, static_cast<const BYTE*>(bytes));
  } catch (KvsThrowCode) {
    return Acad::eOutOfMemory;
  }
  if (resident) assertWriteEnabled();
  m_data = std::move(copy);
  return Acad::eOk;
}

Acad::ErrorStatus kvsDbDataContainer::dwgOutFields(AcDbDwgFiler* filer) const {
  const Acad::ErrorStatus status = AcDbObject::dwgOutFields(filer);
  if (status != Acad::eOk) return status;
  const std::int32_t size = m_data.GetSize();
  filer->writeInt32(size);
  for (std::int32_t offset = 0; offset < size; offset += kFiledChunk) {
    ads_binary chunk{static_cast<Adesk::Int16>(std::min(kFiledChunk, size - offset)),
                     const_cast<char*>(reinterpret_cast<const char*>(m_data.GetData() + offset))};
    filer->writeBChunk(chunk);
  }
  return filer->filerStatus();
}

// The blob grows chunk by chunk as the chunks arrive, so a claimed length never allocates more than
// the filer really holds. A refused read stops the filer and puts the base fields back too.
Acad::ErrorStatus kvsDbDataContainer::dwgInFields(AcDbDwgFiler* filer) {
  if (filer->filerStatus() != Acad::eOk) return filer->filerStatus();
  const std::function<void()> undo = kvsFilingSnapshot();
  auto fail = [&](Acad::ErrorStatus status) {
    if (filer->filerStatus() == Acad::eOk) filer->setFilerStatus(status);
    undo();
    return status;
  };
  Acad::ErrorStatus status = AcDbObject::dwgInFields(filer);
  if (status != Acad::eOk) return fail(status);
  Adesk::Int32 size = 0;
  if ((status = filer->readInt32(&size)) != Acad::eOk) return fail(status);
  if (size < 0 || size > KVS_DATA_CONTAINER_MAX) return fail(Acad::eRecordNotReadable);
  KvsArray<BYTE> blob;
  while (blob.GetSize() < size) {
    ads_binary chunk{0, nullptr};
    status = filer->readBChunk(&chunk);
    const bool fits = status == Acad::eOk && chunk.clen > 0 && chunk.clen <= size - blob.GetSize();
    if (fits) {
      try {
        blob.Append(chunk.clen, reinterpret_cast<const BYTE*>(chunk.buf));
      } catch (KvsThrowCode) {
        status = Acad::eOutOfMemory;
      }
    }
    acHeapFree(nullptr, chunk.buf);
    if (status == Acad::eOutOfMemory) return fail(status);
    if (!fits) return fail(Acad::eRecordNotReadable);  // the length claims more than the chunks hold
  }
  m_data = std::move(blob);
  return Acad::eOk;
}

std::function<void()> kvsDbDataContainer::kvsSnapshot() {
  return [this, kept = m_data]() { m_data = kept; };
}
