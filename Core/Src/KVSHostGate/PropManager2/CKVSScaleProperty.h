// A palette line that picks a drawing scale among the style manager's scale names.
#pragma once

#include "PropManager2/CKVSProperty.h"

#include <Host/AcOpm.h>

class CKVSScaleProperty : public CKVSProperty, public IDynamicEnumProperty {
 public:
  BEGIN_COM_MAP(CKVSScaleProperty)
  COM_INTERFACE_ENTRY(IDynamicProperty)
  COM_INTERFACE_ENTRY_IID(IID_CKVSProperty, IDynamicProperty)
  COM_INTERFACE_ENTRY(ICategorizeProperties)
  COM_INTERFACE_ENTRY(IDynamicEnumProperty)
  END_COM_MAP()

  // Takes the list selector from the kind (the drafting-standard list for kind 27) and the scale's
  // text and extra-entry flag from the style manager's name of the value.
  void FillScale(double value);

  // ---- IDynamicProperty ----
  HRESULT GetValueType(VARTYPE* type) override;
  // The cached scale text; the platform is not asked.
  HRESULT GetValue(LONG_PTR objectId, VARIANT* value) override;

  // ---- IDynamicEnumProperty ----
  // The style manager's scale names, then the scale's own text when it is not one of them.
  HRESULT GetEntryCount(LONG* count) override;
  HRESULT GetEntryName(LONG index, BSTR* name) override;
  HRESULT GetEntryValue(LONG index, VARIANT* value) override;

  // Members in this order: the scale list selector, whether the scale's text is an extra entry, and the
  // scale as text.
  bool m_bDrawing = true;
  bool m_bExtra = true;
  KvsStringW m_stScale;

 protected:
  ~CKVSScaleProperty() = default;

  bool SkipsWrite() override { return PalettePreviewRunning(); }
  // The text read as a scale of the list (1.0 when the style manager cannot read it), written as a real.
  HRESULT ConvertForWrite(const VARIANT& value, KVSVariant& data) override;
  // After a write the platform accepted, the text and flag come from the value read back.
  void AfterSetProperty(HRESULT hr) override;
  void AtEndOfEdit() override { RefreshScaleDisplayForSelection(); }

 private:
  // The text of an entry: the list's name at the index, the scale text outside the list.
  KvsStringW EntryText(LONG index);
};
