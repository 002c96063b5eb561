// The platform's dynamic property as the property palette holds it, as far as the native gate reads
// it: the property's source and name. The palette bridge implements both.
#pragma once

#include <KvsStrings.h>
#include <Windows/Com.h>

#include <Host/AcOpm.h>

class CKVSProperty;

// The object a platform property reads its value from. Slots 0-2 are IUnknown's.
struct IKvPropertyValueSource : IUnknown {
  // 3: brings the property up to date with the source.
  virtual HRESULT UpdateProperty(CKVSProperty* property) = 0;

 protected:
  ~IKvPropertyValueSource() = default;
};

// {0C3DBB24-03F4-43CA-B73D-6CE6303EA893}: the platform's own dynamic properties answer this id.
inline constexpr IID IID_CKVSProperty = {0x0C3DBB24, 0x03F4, 0x43CA, {0xB7, 0x3D, 0x6C, 0xE6, 0x30, 0x3E, 0xA8, 0x93}};

class CKVSProperty : public IDynamicProperty {
 public:
  // The property's source; null when it has none.
  IKvPropertyValueSource* m_pSource = nullptr;
  KvsStringW m_strName;

 protected:
  ~CKVSProperty() = default;
};
