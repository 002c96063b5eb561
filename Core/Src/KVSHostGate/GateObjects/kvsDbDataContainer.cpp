// The host object holding a named binary blob: its class registration, data and filing.
#include "GateObjects/kvsDbDataContainer.h"

#include "kvsBaseObject/ModuleClasses.h"

#include <KVSTypes.h>
#include <KvsDebug.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The record's version; a reader takes no other.
constexpr Adesk::Int32 kRecordVersion = 1;
// The bytes are filed, and read back, in pieces of at most this size.
constexpr std::int32_t kFiledPiece = 64 * 1024;

const ACHAR* ClassNameOf(const AcRxClass* aClass) {
  const ACHAR* name = aClass ? aClass->name() : nullptr;
  return name ? name : u"kvsDbDataContainer";
}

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
  assertReadEnabled();
  const Acad::ErrorStatus status = AcDbObject::dwgOutFields(filer);
  if (status != Acad::eOk) return status;
  filer->writeInt32(kRecordVersion);
  const std::int32_t size = m_data.GetSize();
  filer->writeInt32(size);
  for (std::int32_t offset = 0; offset < size; offset += kFiledPiece)
    filer->writeBytes(m_data.GetData() + offset, static_cast<Adesk::UIntPtr>(std::min(kFiledPiece, size - offset)));
  return filer->filerStatus();
}

// The blob grows piece by piece as the pieces arrive, so a claimed length never allocates more than
// the filer really holds. A refused read stops the filer and puts the base fields back too.
Acad::ErrorStatus kvsDbDataContainer::dwgInFields(AcDbDwgFiler* filer) {
  if (filer->filerStatus() != Acad::eOk) return filer->filerStatus();
  const std::function<void()> undo = kvsFilingSnapshot();
  auto fail = [&](Acad::ErrorStatus status) {
    if (filer->filerStatus() == Acad::eOk) filer->setFilerStatus(status);
    undo();
    return status;
  };
  // The names of the texts the error macros report are the reader's own.
  Acad::ErrorStatus es = AcDbObject::dwgInFields(filer);
  RETERRIF3(es != Acad::eOk, E_FAIL, fail(es));
  Adesk::Int32 iVersion = 0;
  if ((es = filer->readInt32(&iVersion)) != Acad::eOk) return fail(Acad::eRecordNotReadable);
  static_assert(kRecordVersion == 1);
  RETERRIF3(iVersion != 1, E_FAIL, fail(Acad::eRecordNotReadable));
  Adesk::Int32 size = 0;
  if ((es = filer->readInt32(&size)) != Acad::eOk) return fail(Acad::eRecordNotReadable);
  if (size < 0 || size > KVS_DATA_CONTAINER_MAX) return fail(Acad::eRecordNotReadable);
  KvsArray<BYTE> blob;
  std::vector<BYTE> piece;
  while (blob.GetSize() < size) {
    const std::int32_t length = std::min(kFiledPiece, size - blob.GetSize());
    piece.resize(static_cast<std::size_t>(length));
    if (filer->readBytes(piece.data(), static_cast<Adesk::UIntPtr>(length)) != Acad::eOk ||
        filer->filerStatus() != Acad::eOk)
      return fail(Acad::eRecordNotReadable);  // the length claims more than the filer holds
    try {
      blob.Append(length, piece.data());
    } catch (KvsThrowCode) {
      return fail(Acad::eOutOfMemory);
    }
  }
  m_data = std::move(blob);
  return filer->filerStatus();
}

Acad::ErrorStatus kvsDbDataContainer::dxfOutFields(AcDbDxfFiler* filer) const {
  assertReadEnabled();
  if (const Acad::ErrorStatus status = AcDbObject::dxfOutFields(filer); status != Acad::eOk) return status;
  filer->writeString(AcDb::kDxfSubclass, ClassNameOf(desc()));
  filer->writeInt32(AcDb::kDxfInt32, kRecordVersion);
  return filer->filerStatus();
}

Acad::ErrorStatus kvsDbDataContainer::dxfInFields(AcDbDxfFiler* filer) {
  assertWriteEnabled();
  const std::function<void()> undo = kvsDxfFilingSnapshot();
  auto refuse = [&](Acad::ErrorStatus status) {
    undo();
    return status;
  };
  if (const Acad::ErrorStatus status = AcDbObject::dxfInFields(filer); status != Acad::eOk) return refuse(status);
  if (!filer->atSubclassData(ClassNameOf(desc()))) return refuse(Acad::eMissingSubclass);
  if (filer->atEndOfObject()) return refuse(Acad::eRecordNotReadable);
  resbuf rb{};
  if (filer->readItem(&rb) != Acad::eOk || rb.restype != AcDb::kDxfInt32 || rb.resval.rlong != kRecordVersion)
    return refuse(Acad::eRecordNotReadable);
  return Acad::eOk;
}

std::function<void()> kvsDbDataContainer::kvsSnapshot() {
  return [this, kept = m_data]() { m_data = kept; };
}
