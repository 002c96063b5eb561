// The host's own COM objects: IUnknown and one interface (and IDispatch when the interface is a
// dispatch interface), counted from 1, deleted at the last Release.
#pragma once

#include <Windows/Com.h>

#include <type_traits>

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
    const bool dispatch = std::is_base_of_v<IDispatch, Interface> && riid == IID_IDispatch;
    if (riid != IID_IUnknown && riid != InterfaceId() && !dispatch) return E_NOINTERFACE;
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

// A dispatch interface whose four IDispatch members answer E_NOTIMPL: the host's automation objects are
// only passed on, never called by name.
template <class Interface>
class NoLateBinding : public Interface {
 public:
  HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPWSTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }
};

}  // namespace kvs::standin::host
