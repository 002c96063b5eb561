// A palette line that picks its value from a list: Yes/No, the platform's lists of integers, reals and
// texts, text styles, linetypes, and the host's own colour, lineweight and layer editors.
#pragma once

#include "PropManager2/CKVSProperty.h"

#include <Host/AcOpm.h>

#include <cstdint>

class CKVSEnumProperty : public CKVSProperty, public IDynamicEnumProperty {
 public:
  BEGIN_COM_MAP(CKVSEnumProperty)
  COM_INTERFACE_ENTRY(IDynamicProperty)
  COM_INTERFACE_ENTRY_IID(IID_CKVSProperty, IDynamicProperty)
  COM_INTERFACE_ENTRY(ICategorizeProperties)
  COM_INTERFACE_ENTRY(IDynamicEnumProperty)
  END_COM_MAP()

  // ---- IDynamicProperty ----
  // The host's own value names of the colour, lineweight and layer kinds; E_NOTIMPL for the others.
  HRESULT GetValueName(BSTR* name) override;
  HRESULT GetValueType(VARTYPE* type) override;
  // The platform's value as the list shows it (colours as host colour indexes, linetypes by their
  // displayed names, Yes/No as the module's texts, an empty text style as the standard one).
  HRESULT GetValue(LONG_PTR objectId, VARIANT* value) override;

  // ---- IDynamicEnumProperty ----
  // Under flag 0x8 the list is first taken again from a fresh description (only on exactly S_OK).
  HRESULT GetEntryCount(LONG* count) override;
  HRESULT GetEntryName(LONG index, BSTR* name) override;
  HRESULT GetEntryValue(LONG index, VARIANT* value) override;

 protected:
  ~CKVSEnumProperty() = default;

  // A list value is not written while the palette previews it.
  bool SkipsWrite() override { return PalettePreviewRunning(); }
  HRESULT ConvertForWrite(const VARIANT& value, KVSVariant& data) override;
  void AtEndOfEdit() override { RefreshScaleDisplayForSelection(); }

 private:
  // The number of entries of the stored list the kind offers.
  std::int32_t ListCount();
  // A real of the list as text, with the linear precision of the drawing of the object's host object.
  KvsStringW RealText(double value);
};

namespace kvs::gate {
// A linetype name as the linetype list shows it ("ByBlock", "ByLayer", "Continuous" and the empty name
// as the module's local texts) and back; exact comparisons.
KvsStringW LinetypeListName(const KvsStringW& name);
KvsStringW LinetypeStoredName(const KvsStringW& shown);
// The linear precision (LUPREC) of the drawing of the platform object's host object; 0 when the
// object, its host id or its drawing cannot be found.
std::int32_t HostLinearPrecision(IKvPropertySource* source);
}  // namespace kvs::gate
