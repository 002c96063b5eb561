// The property palette's extension protocol, as far as a command's dynamic properties: the
// property-extension factory attached to the database class, a command's protocol and its property
// manager. The palette's full interfaces come later.
//
// Implementation notes: the factory makes one protocol per command name (kept until the host reset);
// its property manager exists when a test gave the command properties
// (kvs::testing::host::setCommandProperties) and holds them in the order given. A property entry may
// be null: reading it then answers E_FAIL.
#pragma once

#include <Host/AcDb.h>
#include <Host/AcRx.h>

#include <Windows/Com.h>

// {8B384028-ACA9-11D1-A2B4-080009DC639A}
inline constexpr IID IID_IDynamicProperty = {
    0x8B384028, 0xACA9, 0x11D1, {0xA2, 0xB4, 0x08, 0x00, 0x09, 0xDC, 0x63, 0x9A}};

// A dynamic property of the palette (its members come with the palette).
struct IDynamicProperty : IUnknown {
 protected:
  ~IDynamicProperty() = default;
};

// The dynamic properties of an object class or a command.
struct IPropertyManager : IUnknown {
  // The property at the index with one reference for the caller: E_INVALIDARG outside the count or for
  // a null out pointer, E_FAIL (null) for an entry that cannot be read.
  virtual HRESULT GetDynamicProperty(LONG index, IDynamicProperty** property) = 0;
  // E_POINTER for a null count.
  virtual HRESULT GetDynamicPropertyCount(LONG* count) = 0;

 protected:
  ~IPropertyManager() = default;
};

// The protocol of one command.
class KVS_HOST_API OPMPropertyExtension : public AcRxObject {
 public:
  ACRX_DECLARE_MEMBERS(OPMPropertyExtension)
  // The command's property manager; null when it has none. The protocol keeps its reference.
  virtual IPropertyManager* GetPropertyManager();
};

// The property-extension factory: a protocol extension of the database class.
class KVS_HOST_API OPMPropertyExtensionFactory : public AcRxObject {
 public:
  ACRX_DECLARE_MEMBERS(OPMPropertyExtensionFactory)
  // The protocol of a command (made on first ask, owned by the factory); null for a null or empty name.
  // reserved: 0.
  virtual OPMPropertyExtension* CreateOPMCommandProtocol(const ACHAR* globalCommand, LONG reserved = 0);
};

// The factory attached to the database class.
#define GET_OPMEXTENSION_CREATE_PROTOCOL() \
  OPMPropertyExtensionFactory::cast(AcDbDatabase::desc()->queryX(OPMPropertyExtensionFactory::desc()))
