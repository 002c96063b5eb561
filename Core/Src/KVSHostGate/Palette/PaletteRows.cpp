// The palette rows and their defaults: a property source that has a name and offers no properties, and
// no scale bar window.
#include "Palette/PaletteRows.h"

#include <Host/AcOpm.h>
#include <Windows/Com.h>

namespace {

constexpr const WCHAR* kDefaultSourceName = u"KvPropertySource";

class NamedPropertySource final : public IPropertySource {
 public:
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (iid != IID_IUnknown && iid != IID_IPropertySource) return E_NOINTERFACE;
    *object = static_cast<IPropertySource*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++m_references; }
  ULONG Release() override {
    const ULONG left = --m_references;
    if (left == 0) delete this;
    return left;
  }
  HRESULT get_Name(BSTR* name) override {
    if (!name) return E_POINTER;
    *name = SysAllocString(kDefaultSourceName);
    return *name ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT GetProperties(IUnknown*, VARIANT* properties) override {
    if (properties) VariantInit(properties);
    return E_NOTIMPL;
  }

 private:
  ~NamedPropertySource() = default;
  ULONG m_references = 1;
};

IPropertySource* MakeNamedSource() { return new (std::nothrow) NamedPropertySource; }
HWND NoWindow() { return nullptr; }

}  // namespace

constinit WiringRow<IPropertySource*()> CreatePropertySource(&MakeNamedSource);
constinit WiringRow<HWND()> ScaleBarWindow(&NoWindow);
bool gbScaleBarHiddenByBridge = false;
