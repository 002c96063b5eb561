// The host's own COM objects: IUnknown and one interface, counted from 1, deleted at the last Release.
#pragma once

#include <Windows/Com.h>

namespace kvs::standin::host {

template <class Interface>
class HostComObject : public Interface {
 public:
  HostComObject() = default;
  HostComObject(const HostComObject&) = delete;
  HostComObject& operator=(const HostComObject&) = delete;
  virtual ~HostComObject() = default;

  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (riid != IID_IUnknown && riid != InterfaceId()) return E_NOINTERFACE;
    *object = static_cast<Interface*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++m_refs; }
  ULONG Release() override {
    const ULONG left = --m_refs;
    if (left == 0) delete this;
    return left;
  }

 protected:
  virtual const IID& InterfaceId() const = 0;

 private:
  ULONG m_refs = 1;
};

}  // namespace kvs::standin::host
