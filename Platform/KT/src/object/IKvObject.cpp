// IKvObject: reference counting, the interface table and its query, and the default slots.
#include <KT/KtObject.h>


#include "object/KtInterfaceTable.h"
#include "object/KtObjectClassTable.h"
#include "object/KtObjectMisuse.h"

namespace {

// The null work id KT answers by default: the core's layout (zero GUID, index -1), kept here as plain
// bytes because KT does not see the core's type.
struct alignas(4) NullWorkIdBytes {
  GUID guid;
  std::int32_t index;
};
static_assert(sizeof(NullWorkIdBytes) == 20);
constexpr NullWorkIdBytes kNullWorkId{GUID_NULL, -1};

}  // namespace

IKvObject::IKvObject() = default;

IKvObject::~IKvObject() {
  kvs::standin::kt::ForgetObjectClassId(this);
}

HRESULT IKvObject::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (riid == IID_IUnknown) {
    *ppv = static_cast<IUnknown*>(this);
  } else if (riid == KT_IID_IKvObject) {
    *ppv = this;
  } else if (m_ktTable) {
    for (const KtInterfaceEntry& entry : m_ktTable->entries)
      if (entry.iid == riid) {
        *ppv = reinterpret_cast<char*>(this) + entry.offset;
        break;
      }
  }
  if (!*ppv) return E_NOINTERFACE;
  AddRef();
  return S_OK;
}

ULONG IKvObject::AddRef() {
  return static_cast<ULONG>(++m_ktRefs);
}

ULONG IKvObject::Release() {
  if (m_ktRefs <= 0) {
    kvs::standin::kt::ReportObjectMisuse("IKvObject::Release: the reference count is already 0");
    return 0;
  }
  if (--m_ktRefs > 0 || (m_ktStatus & KT_STATUS_REENTRY_GUARD)) return static_cast<ULONG>(m_ktRefs);
  // References taken and given back while the object is destroyed must not destroy it again.
  m_ktStatus |= KT_STATUS_REENTRY_GUARD;
  delete this;
  return 0;
}

const IID* IKvObject::getTypeID() {
  return &KT_IID_IKvObject;
}
HRESULT IKvObject::_onResetGrpPtrs() {
  return E_NOTIMPL;
}
HRESULT IKvObject::_onAppendGrpObjPtrs(void*, bool) {
  return E_NOTIMPL;
}
HRESULT IKvObject::_ktSlot6() {
  return E_NOTIMPL;
}
HRESULT IKvObject::_ktSlot7() {
  return E_NOTIMPL;
}
HRESULT IKvObject::_ktSlot8() {
  return E_NOTIMPL;
}
HRESULT IKvObject::_ktSlot9() {
  return E_NOTIMPL;
}
HRESULT IKvObject::_ktSlot10() {
  return E_NOTIMPL;
}
HRESULT IKvObject::_ktSlot11() {
  return E_NOTIMPL;
}
HRESULT IKvObject::_ktSlot14() {
  return E_NOTIMPL;
}
void IKvObject::invalidate() {}

const kvsWorkID& IKvObject::getWorkID() {
  return *reinterpret_cast<const kvsWorkID*>(&kNullWorkId);
}

bool IKvObject::isKindOf(REFIID id) {
  if (id == IID_IUnknown || id == KT_IID_IKvObject || id == *getTypeID()) return true;
  if (!m_ktTable) return false;
  for (const KtInterfaceEntry& entry : m_ktTable->entries)
    if (entry.iid == id) return true;
  return false;
}

void IKvObject::AddInterface(const KtInterfaceEntry& entry) {
  m_ktTable = kvs::standin::kt::ExtendedTable(m_ktTable, entry);
}

int IKvObject::GetInterfaceCount() const {
  return m_ktTable ? static_cast<int>(m_ktTable->entries.size()) : 0;
}

HRESULT IKvObject::QueryOwner(IKvObject* owner, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (!owner || (m_ktStatus & KT_STATUS_REENTRY_GUARD) || (owner->GetKtStatus() & KT_STATUS_REENTRY_GUARD))
    return E_NOINTERFACE;
  m_ktStatus |= KT_STATUS_REENTRY_GUARD;
  HRESULT hr = E_NOINTERFACE;
  try {
    hr = owner->QueryInterface(riid, ppv);
  } catch (...) {
    hr = E_NOINTERFACE;
  }
  m_ktStatus &= ~KT_STATUS_REENTRY_GUARD;
  if (FAILED(hr)) *ppv = nullptr;
  return hr;
}

// The object's own sequence of tables is rebuilt without the id's entries; the tables other objects of its
// class point at stay as they are.
void kvs::testing::kt::forgetInterface(IKvObject& object, REFIID iid) {
  const KtInterfaceTable* kept = nullptr;
  if (object.m_ktTable)
    for (const KtInterfaceEntry& entry : object.m_ktTable->entries)
      if (!(entry.iid == iid)) kept = kvs::standin::kt::ExtendedTable(kept, entry);
  object.m_ktTable = kept;
}
