// The object template the property objects are made on: a reference-counted root, a COM map, the
// creation of an object with a count of 0, and the module object whose lock each live object holds.
//
// Implementation notes: single-threaded only (the count is a plain integer). A class lists its
// interfaces between BEGIN_COM_MAP and END_COM_MAP; COM_INTERFACE_ENTRY(I) answers IID_I with the
// object's I, COM_INTERFACE_ENTRY_IID(id, I) answers another id with the same I. IUnknown is the first
// entry's interface. The lock is taken before the class is constructed and given back after it is
// destroyed. CComObject<T>::CreateInstance consults the fault point "mfc.atl.create" (a refused
// allocation: E_OUTOFMEMORY).
#pragma once

#include <MFC/Afx.h>
#include <Windows/Com.h>

#include <limits>
#include <new>

// One entry of a COM map: the id, and how to reach its interface from the class's `this`; the list
// ends with a null id.
struct _ATL_INTMAP_ENTRY {
  const IID* piid;
  IUnknown* (*cast)(void* object);
};

// The module object: the count of locks live objects (and callers) hold.
class KVS_MFC_API CAtlModule {
 public:
  // Each answers the count after the change.
  LONG Lock();
  LONG Unlock();
  LONG GetLockCount() const;

 private:
  LONG m_nLockCnt = 0;
};

// The module object of the process.
extern KVS_MFC_API CAtlModule* const _pAtlModule;

namespace ATL {

// The single-threaded model: plain increments.
class CComSingleThreadModel {
 public:
  static ULONG Increment(LONG* value) { return static_cast<ULONG>(++*value); }
  static ULONG Decrement(LONG* value) { return static_cast<ULONG>(--*value); }
};

template <class Derived, class Interface>
IUnknown* AtlCastTo(void* object) {
  return static_cast<Interface*>(static_cast<Derived*>(object));
}

}  // namespace ATL

using ATL::CComSingleThreadModel;

class KVS_MFC_API CComObjectRootBase {
 public:
  HRESULT FinalConstruct() { return S_OK; }
  void FinalRelease() {}
  void SetVoid(void*) {}
  void InternalFinalConstructAddRef() {}
  void InternalFinalConstructRelease() {}

  // Looks the id up in the map of the object at `object`: E_POINTER for a null out pointer; the first
  // entry's interface for IID_IUnknown; E_NOINTERFACE (out pointer null) for an id not listed. A found
  // interface gains one reference.
  static HRESULT InternalQueryInterface(void* object, const _ATL_INTMAP_ENTRY* entries, REFIID iid, void** result);

  LONG m_dwRef = 0;
};

template <class ThreadModel>
class CComObjectRootEx : public CComObjectRootBase {
 public:
  ULONG InternalAddRef() { return ThreadModel::Increment(&m_dwRef); }
  ULONG InternalRelease() { return ThreadModel::Decrement(&m_dwRef); }
  void Lock() {}
  void Unlock() {}
};

#define BEGIN_COM_MAP(x)                                                                              \
 public:                                                                                              \
  using _ComMapClass = x;                                                                             \
  HRESULT _InternalQueryInterface(REFIID iid, void** result) {                                        \
    return this->InternalQueryInterface(static_cast<void*>(static_cast<_ComMapClass*>(this)), _GetEntries(), \
                                        iid, result);                                                 \
  }                                                                                                   \
  static const ::_ATL_INTMAP_ENTRY* _GetEntries() {                                                   \
    static const ::_ATL_INTMAP_ENTRY _entries[] = {
#define COM_INTERFACE_ENTRY(x) {&IID_##x, &::ATL::AtlCastTo<_ComMapClass, x>},
#define COM_INTERFACE_ENTRY_IID(iid, x) {&(iid), &::ATL::AtlCastTo<_ComMapClass, x>},
#define END_COM_MAP()                         \
  {nullptr, nullptr}                          \
  }                                           \
  ;                                           \
  return _entries;                            \
  }                                           \
  virtual ULONG AddRef() override = 0;        \
  virtual ULONG Release() override = 0;       \
  virtual HRESULT QueryInterface(REFIID, void**) override = 0;

namespace kvs::standin {

// Whether the fault point "mfc.atl.create" refuses this creation (always false in programs).
KVS_MFC_API bool AtlCreationRefused();

// Holds one module lock for as long as it lives: the first base of every CComObject.
class AtlObjectLock {
 protected:
  AtlObjectLock() { _pAtlModule->Lock(); }
  ~AtlObjectLock() { _pAtlModule->Unlock(); }
};

}  // namespace kvs::standin

// A class with a COM map made into a live object. The count starts at 0; the last Release deletes it.
template <class Base>
class CComObject : private kvs::standin::AtlObjectLock, public Base {
 public:
  CComObject(void* = nullptr) {}
  virtual ~CComObject() {
    // A Release from FinalRelease must not delete the object a second time.
    this->m_dwRef = -(std::numeric_limits<LONG>::max() / 2);
    this->FinalRelease();
  }

  ULONG AddRef() override { return this->InternalAddRef(); }
  ULONG Release() override {
    const ULONG count = this->InternalRelease();
    if (count == 0) delete this;
    return count;
  }
  HRESULT QueryInterface(REFIID iid, void** result) override { return this->_InternalQueryInterface(iid, result); }

  // A new object with count 0 in *object: E_POINTER for a null out pointer, E_OUTOFMEMORY (null) when
  // the allocation is refused, FinalConstruct's failure (object deleted, null).
  static HRESULT CreateInstance(CComObject<Base>** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (kvs::standin::AtlCreationRefused()) return E_OUTOFMEMORY;
    auto* made = new (std::nothrow) CComObject<Base>();
    if (!made) return E_OUTOFMEMORY;
    made->SetVoid(nullptr);
    made->InternalFinalConstructAddRef();
    const HRESULT status = made->FinalConstruct();
    made->InternalFinalConstructRelease();
    if (FAILED(status)) {
      delete made;
      return status;
    }
    *object = made;
    return status;
  }
};
