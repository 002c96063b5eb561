// One line of the host's property palette: one named property of a platform object, or one coordinate
// of a point or vector property. Reads and writes go to the platform object's property source under the
// property's name and group; nothing is cached.
#pragma once

#include <IKvObjects.h>
#include <KvTyp/KvTypValues.h>
#include <KvsPtr.h>
#include <KvsStrings.h>
#include <MFC/Atl.h>
#include <Windows/Com.h>

#include <Host/AcOpm.h>

#include <cstdint>

class CKVSProperty;

// What the native gate hands a property of a running command to: a platform object that brings one of
// its properties up to date with the property object.
class IKvPropertyValueSource {
 public:
  virtual HRESULT UpdateProperty(CKVSProperty* property) = 0;

 protected:
  ~IKvPropertyValueSource() = default;
};

// {0C3DBB24-03F4-43CA-B73D-6CE6303EA893}: the platform's own dynamic properties answer this id (with
// their IDynamicProperty part).
inline constexpr IID IID_CKVSProperty = {0x0C3DBB24, 0x03F4, 0x43CA, {0xB7, 0x3D, 0x6C, 0xE6, 0x30, 0x3E, 0xA8, 0x93}};

// The platform's success code of a write after which the palette is refreshed whole.
inline constexpr HRESULT KVS_S_REFRESH_PALETTE = 0x0004BA0B;

using kvsPropertyType = DWORD;

class CKVSProperty : public CComObjectRootEx<CComSingleThreadModel>,
                     public IDynamicProperty,
                     public ICategorizeProperties {
 public:
  BEGIN_COM_MAP(CKVSProperty)
  COM_INTERFACE_ENTRY(IDynamicProperty)
  COM_INTERFACE_ENTRY_IID(IID_CKVSProperty, IDynamicProperty)
  COM_INTERFACE_ENTRY(ICategorizeProperties)
  END_COM_MAP()

  CKVSProperty() = default;
  CKVSProperty(const CKVSProperty&) = delete;
  CKVSProperty& operator=(const CKVSProperty&) = delete;

  // Takes the property's name, a copy of its description and the component (0 the whole value; 1, 2, 3
  // the X, Y, Z of a point or vector): appends " X", " Y" or " Z" to the display name, and gives the
  // style properties "Text style" (kind 8) and "Dimension style" (kind 34) the module's own texts.
  void Init(const KvsStringW& name, const KvPropertyInfo& info, std::int32_t component);

  // ---- IDynamicProperty ----
  HRESULT GetIdentifier(GUID* identifier) override;
  HRESULT GetDisplayName(BSTR* name) override;
  HRESULT GetEnabled(LONG_PTR objectId, BOOL* enabled) override;
  HRESULT GetReadOnly(BOOL* readOnly) override;
  HRESULT GetDescription(BSTR* description) override;
  HRESULT GetValueName(BSTR* name) override;
  HRESULT GetValueType(VARTYPE* type) override;
  HRESULT GetValue(LONG_PTR objectId, VARIANT* value) override;
  HRESULT SetValue(LONG_PTR objectId, const VARIANT value) override;
  HRESULT ConnectSink(IDynamicPropertyNotify* sink) override;
  HRESULT DisconnectSink() override;

  // ---- ICategorizeProperties ----
  HRESULT GetCategoryNumber(DISPID dispid, PROPCAT* category) override;
  HRESULT GetCategoryName(PROPCAT category, LCID locale, BSTR* name) override;

  // Members in this order; destroyed in the reverse one (description, name, sink, source).
  MComQIPtr<IKvPropertySource, &IID_IKvPropertySource> m_pPS;
  MObjPtr<IDynamicPropertyNotify> m_pSink;
  KvsStringW m_stName;
  KvPropertyInfo m_info;
  kvsPropertyType m_Type = 0;
  std::int32_t m_component = 0;

 protected:
  ~CKVSProperty() = default;

  // The flags that decide the state: under flag 0x8 those of a fresh description when the platform
  // answers exactly S_OK, otherwise the stored ones.
  DWORD CurrentFlags();
  // The VARIANT turned into the platform's value by kind (no coercion). E_INVALIDARG for a VARIANT of
  // another type, a text the conversion refuses or a kind without conversion.
  HRESULT ToPlatformValue(const VARIANT& value, KVSVariant& data);

  // ---- The steps of a write that the list and scale properties change (the base's by default) ----
  // True when the write is not to be made and answers S_OK (asked after the null-source check).
  virtual bool SkipsWrite() { return false; }
  // The VARIANT turned into the platform's value; a failure ends the write after the countdown.
  virtual HRESULT ConvertForWrite(const VARIANT& value, KVSVariant& data) { return ToPlatformValue(value, data); }
  // Runs between setProperty (its answer given) and the entity's update.
  virtual void AfterSetProperty(HRESULT /*hr*/) {}
  // Runs at the end of an edit, after the object manager's flush and before the palette refresh.
  virtual void AtEndOfEdit() {}

  // Shared by the list and scale properties: the palette previews a value (its preview command runs)
  // and writes nothing; the drawing-scale display refreshed for the event bridge's pick-first list.
  static bool PalettePreviewRunning();
  static void RefreshScaleDisplayForSelection();

  // The write path: the host object's document locked, the edit's countdown, the value converted and
  // written, the entity updated, and the end of the edit after its last write.
  HRESULT WriteValue(LONG_PTR objectId, const VARIANT& value);
};
