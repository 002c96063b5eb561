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
#include <Windows/Variant.h>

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

// {61D0A8E3-C792-4956-8E96-594315B95902}
inline constexpr IID IID_IPropertySource = {
    0x61D0A8E3, 0xC792, 0x4956, {0x8E, 0x96, 0x59, 0x43, 0x15, 0xB9, 0x59, 0x02}};

// A source of per-instance properties (its properties are asked for by the palette, which comes later).
struct IPropertySource : IUnknown {
  // The source's name (a new BSTR the caller frees); E_POINTER for a null out pointer.
  virtual HRESULT get_Name(BSTR* name) = 0;
  // The dynamic properties the source gives an object, as a SAFEARRAY of VT_UNKNOWN in the variant.
  virtual HRESULT GetProperties(IUnknown* object, VARIANT* properties) = 0;

 protected:
  ~IPropertySource() = default;
};

// The per-instance property sources by name: a protocol extension of the database class.
// Implementation notes: a source is kept with one reference until it is removed or the host reset;
// names compare exactly. Journaled to "host.opm" as "AddPropertySourceAPI <name> accepted|refused" and
// "RemovePropertySourceAPI <name> removed|absent". A test may make every add refused
// (kvs::testing::host::refusePropertySources).
class KVS_HOST_API OPMPerInstancePropertySources : public AcRxObject {
 public:
  ACRX_DECLARE_MEMBERS(OPMPerInstancePropertySources)
  // Keeps the source under the name: false (nothing kept) for a null source, a null or empty name, a
  // name already held, or while refusing.
  virtual bool AddPropertySourceAPI(const ACHAR* name, IPropertySource* source);
  // The source of that name (no reference added), or null.
  virtual IPropertySource* GetPropertySourceAPI(const ACHAR* name);
  // Releases and forgets the source; false when no source has that name.
  virtual bool RemovePropertySourceAPI(const ACHAR* name);
};

// The names of the per-instance property sources one class uses.
// Implementation notes: one list per class name, kept until the host reset, names in the order added
// and each once. Journaled to "host.opm" as "AddObjectPropertySourceName <class> <name>" and
// "RemoveObjectPropertySourceName <class> <name>".
class KVS_HOST_API OPMPerInstancePropertyExtension : public AcRxObject {
 public:
  ACRX_DECLARE_MEMBERS(OPMPerInstancePropertyExtension)
  // False for a null or empty name or one already listed.
  virtual bool AddObjectPropertySourceName(const ACHAR* name);
  // False when the name is not listed.
  virtual bool RemoveObjectPropertySourceName(const ACHAR* name);
};

// Makes (once per class name) the per-instance property extension of a class: a protocol extension
// of the database class.
class KVS_HOST_API OPMPerInstancePropertyExtensionFactory : public AcRxObject {
 public:
  ACRX_DECLARE_MEMBERS(OPMPerInstancePropertyExtensionFactory)
  // The class's extension, owned by the factory; null for a null class.
  virtual OPMPerInstancePropertyExtension* CreateOPMPerInstancePropertyExtension(AcRxClass* aClass);
};

#define GET_OPM_PERINSTANCE_SOURCES() \
  OPMPerInstancePropertySources::cast(AcDbDatabase::desc()->queryX(OPMPerInstancePropertySources::desc()))
#define GET_OPM_PERINSTANCE_EXTENSION_PROTOCOL(aClass)                                      \
  OPMPerInstancePropertyExtensionFactory::cast(                                             \
      AcDbDatabase::desc()->queryX(OPMPerInstancePropertyExtensionFactory::desc()))         \
      ->CreateOPMPerInstancePropertyExtension(aClass)
