// The module's per-instance property source: the palette's platform properties of a selected host
// object, one property object per displayable property of the platform object behind it.
#pragma once

#include <Host/AcOpm.h>
#include <Windows/Com.h>

class CKvPropertySource final : public IPropertySource {
 public:
  // The count starts at 1: the creator holds that reference.
  CKvPropertySource() = default;
  CKvPropertySource(const CKvPropertySource&) = delete;
  CKvPropertySource& operator=(const CKvPropertySource&) = delete;

  // IPropertySource and IUnknown only.
  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override;
  // Deletes the source when the count drops to 0.
  ULONG Release() override;

  // "KvPropertySource".
  HRESULT get_Name(BSTR* name) override;
  // A SAFEARRAY of VT_UNKNOWN (lower bound 0) of the object's property objects, each handing its one
  // reference to the array. S_FALSE (nothing written) while the host's quick-select runs.
  HRESULT GetProperties(IUnknown* object, VARIANT* properties) override;

 private:
  ~CKvPropertySource() = default;

  ULONG m_references = 1;
};

// A new source (count 1), or null when memory runs out.
IPropertySource* CreateKvPropertySource();
