// The property palette's COM interfaces and its extension protocol: the dynamic property with its
// enumeration, dialog and category companions, the per-instance property sources, the palette set the
// host shows them in, and the property-extension factory of the database class with a command's
// property manager.
//
// Implementation notes: the factory makes one protocol per command name (kept until the host reset);
// every command has an empty property manager until a test gives it properties or takes it away
// (kvs::testing::host::setCommandProperties, giveCommandPropertyManager). The manager holds the
// properties in the order given, then in the order added. A property entry may be null: reading it then
// answers E_FAIL.
#pragma once

#include <Host/AcDb.h>
#include <Host/AcRx.h>

#include <Windows/Com.h>
#include <Windows/Variant.h>

// The type of an object class's property categories.
using PROPCAT = LONG;

// The palette's editor procedure of a dialog property; its answer tells whether the value changed.
using OpmDialogProc = BOOL (*)();

// {8B384028-ACA9-11D1-A2B4-080009DC639A}
inline constexpr IID IID_IDynamicProperty = {
    0x8B384028, 0xACA9, 0x11D1, {0xA2, 0xB4, 0x08, 0x00, 0x09, 0xDC, 0x63, 0x9A}};
// {8B384028-ACB1-11D1-A2B4-080009DC639A}
inline constexpr IID IID_IDynamicEnumProperty = {
    0x8B384028, 0xACB1, 0x11D1, {0xA2, 0xB4, 0x08, 0x00, 0x09, 0xDC, 0x63, 0x9A}};
// {8B384028-ACB2-11D1-A2B4-080009DC639A}
inline constexpr IID IID_IDynamicDialogProperty = {
    0x8B384028, 0xACB2, 0x11D1, {0xA2, 0xB4, 0x08, 0x00, 0x09, 0xDC, 0x63, 0x9A}};
// {4D07FC10-F931-11CE-B001-00AA006884E5}
inline constexpr IID IID_ICategorizeProperties = {
    0x4D07FC10, 0xF931, 0x11CE, {0xB0, 0x01, 0x00, 0xAA, 0x00, 0x68, 0x84, 0xE5}};

// The notification sink the palette connects to a dynamic property. The palette keeps it; nothing in
// this host calls it.
struct IDynamicPropertyNotify : IUnknown {
 protected:
  ~IDynamicPropertyNotify() = default;
};

// One line of the palette. Slots after IUnknown's three, in order 3-13. objectId is the host object's
// id as an integer (AcDbObjectId::asOldId); 0 when the palette names none.
struct IDynamicProperty : IUnknown {
  virtual HRESULT GetIdentifier(GUID* identifier) = 0;                    // 3
  virtual HRESULT GetDisplayName(BSTR* name) = 0;                         // 4
  virtual HRESULT GetEnabled(LONG_PTR objectId, BOOL* enabled) = 0;       // 5
  virtual HRESULT GetReadOnly(BOOL* readOnly) = 0;                        // 6
  virtual HRESULT GetDescription(BSTR* description) = 0;                  // 7
  virtual HRESULT GetValueName(BSTR* name) = 0;                           // 8
  virtual HRESULT GetValueType(VARTYPE* type) = 0;                        // 9
  virtual HRESULT GetValue(LONG_PTR objectId, VARIANT* value) = 0;        // 10
  virtual HRESULT SetValue(LONG_PTR objectId, const VARIANT value) = 0;   // 11
  virtual HRESULT ConnectSink(IDynamicPropertyNotify* sink) = 0;          // 12
  virtual HRESULT DisconnectSink() = 0;                                   // 13

 protected:
  ~IDynamicProperty() = default;
};

// The choices of a list property: their count, and each entry's shown name and value (index from 0).
struct IDynamicEnumProperty : IUnknown {
  virtual HRESULT GetEntryCount(LONG* count) = 0;                   // 3
  virtual HRESULT GetEntryName(LONG index, BSTR* name) = 0;         // 4
  virtual HRESULT GetEntryValue(LONG index, VARIANT* value) = 0;    // 5

 protected:
  ~IDynamicEnumProperty() = default;
};

// A property edited in a dialog: the procedure the palette calls, and the macro it may run instead.
struct IDynamicDialogProperty : IUnknown {
  virtual HRESULT GetDialogProc(OpmDialogProc* procedure) = 0;  // 3
  virtual HRESULT GetMacroName(BSTR* name) = 0;                 // 4

 protected:
  ~IDynamicDialogProperty() = default;
};

// The category a property is shown under: its number, and the name of a number.
struct ICategorizeProperties : IUnknown {
  virtual HRESULT GetCategoryNumber(DISPID dispid, PROPCAT* category) = 0;               // 3
  virtual HRESULT GetCategoryName(PROPCAT category, LCID locale, BSTR* name) = 0;        // 4

 protected:
  ~ICategorizeProperties() = default;
};

// The dynamic properties of an object class or a command.
struct IPropertyManager : IUnknown {
  // The property at the index with one reference for the caller: E_INVALIDARG outside the count or for
  // a null out pointer, E_FAIL (null) for an entry that cannot be read.
  virtual HRESULT GetDynamicProperty(LONG index, IDynamicProperty** property) = 0;
  // E_POINTER for a null count.
  virtual HRESULT GetDynamicPropertyCount(LONG* count) = 0;
  // Appends the property, with a reference of the manager's own: E_INVALIDARG for null or for a
  // property already held. Journaled to "host.opm" as "AddProperty <command> <display name>".
  virtual HRESULT AddProperty(IDynamicProperty* property) = 0;
  // Takes the property out and releases the manager's reference: E_INVALIDARG for null or for one it
  // does not hold. Journaled "RemoveProperty <command> <display name>" (an unreadable name is empty).
  virtual HRESULT RemoveProperty(IDynamicProperty* property) = 0;

 protected:
  ~IPropertyManager() = default;
};

class AcApDocument;
// The document manager's operation that a command's property page is filled after, with the current
// document (the manager's slot 36 in the system's numbering). The host only notes it: journaled to
// "host.opm" as "SetPropertyDocument <file name>" ("null" for none). eInvalidInput for a null document.
KVS_HOST_API Acad::ErrorStatus acDocManagerSetPropertyDocument(AcApDocument* document);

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
  // The source names listed for the class, in order, as a new VT_ARRAY | VT_BSTR array in names (an
  // empty array when none are listed); object is the automation object asked about, which the list
  // does not depend on. False (names empty) for a null names or when memory runs out. A test can make
  // it answer false or another kind of value (kvs::testing::host::setObjectSourceNamesAnswer).
  virtual bool GetObjectPropertySourceNames(IUnknown* object, VARIANT* names);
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

// ---- The palette set ------------------------------------------------------------------------------
// The palette set is made through CoCreateInstance (class CLSID_OpmPaletteSet, in-process, interface
// IID_IOpmPaletteSet); the host registers it with the COM class registry at start and again at each
// host reset. Only the numbered slots below mean something: the current palette's index (slot 12), the
// palette at an index (slot 6), a palette's inner object (slot 5) and the inner object's refresh
// (slot 7), which makes the palette show the selected objects' current values. The other slots are
// placeholders that answer E_NOTIMPL.
//
// Implementation notes: every call, placeholders included, is journaled to "host.opm" ("PaletteSet
// slot12 -1", "PaletteSet slot6 0", "Palette slot5", "PaletteGrid slot7 0 0 128"). The index is -1 until
// a test sets one; a test can make the palette or its inner object missing (slots 6 and 5 then answer
// E_FAIL and null) and see how many of these objects are alive (Host/Testing/OpmTesting.h). Each
// object handed out carries one reference for the caller and is deleted by its last Release.

// {2FAA8BEA-AB1B-479A-97B2-6E7AAB38750E}
inline constexpr CLSID CLSID_OpmPaletteSet = {
    0x2FAA8BEA, 0xAB1B, 0x479A, {0x97, 0xB2, 0x6E, 0x7A, 0xAB, 0x38, 0x75, 0x0E}};
// {0CC0CED7-7D69-490B-A84B-A7500674A29C}
inline constexpr IID IID_IOpmPaletteSet = {
    0x0CC0CED7, 0x7D69, 0x490B, {0xA8, 0x4B, 0xA7, 0x50, 0x06, 0x74, 0xA2, 0x9C}};
// {E4F5BF07-0000-4000-8000-000000000001}, {...0002}: the palette's and its inner object's ids (ours).
inline constexpr IID IID_IOpmPalette = {0xE4F5BF07, 0x0000, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x01}};
inline constexpr IID IID_IOpmPaletteGrid = {0xE4F5BF07, 0x0000, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x02}};

// The inner object of a palette, which lists the selected objects' properties.
struct IOpmPaletteGrid : IUnknown {
  virtual HRESULT _slot3() = 0;
  virtual HRESULT _slot4() = 0;
  virtual HRESULT _slot5() = 0;
  virtual HRESULT _slot6() = 0;
  // 7: reads the selected objects' values again and shows them.
  virtual HRESULT Refresh(LONG first, LONG second, LONG flags) = 0;

 protected:
  ~IOpmPaletteGrid() = default;
};

// One palette of the set.
struct IOpmPalette : IUnknown {
  virtual HRESULT _slot3() = 0;
  virtual HRESULT _slot4() = 0;
  // 5: the palette's inner object; E_FAIL and null when it has none.
  virtual HRESULT GetGrid(IOpmPaletteGrid** grid) = 0;

 protected:
  ~IOpmPalette() = default;
};

// The set of the host's property palettes.
struct IOpmPaletteSet : IUnknown {
  virtual HRESULT _slot3() = 0;
  virtual HRESULT _slot4() = 0;
  virtual HRESULT _slot5() = 0;
  // 6: the palette at the index; E_FAIL and null when there is none.
  virtual HRESULT GetPalette(LONG index, IOpmPalette** palette) = 0;
  virtual HRESULT _slot7() = 0;
  virtual HRESULT _slot8() = 0;
  virtual HRESULT _slot9() = 0;
  virtual HRESULT _slot10() = 0;
  virtual HRESULT _slot11() = 0;
  // 12: the current palette's index, -1 when none is current; E_POINTER for a null out pointer.
  virtual HRESULT GetCurrentIndex(LONG* index) = 0;

 protected:
  ~IOpmPaletteSet() = default;
};
