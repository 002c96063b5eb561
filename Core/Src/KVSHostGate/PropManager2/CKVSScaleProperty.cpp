// Drawing-scale properties: the style manager's scale names as the list, the scale's text cached
// between writes.
#include "PropManager2/CKVSScaleProperty.h"

#include <KvTyp/KvTyp.h>

namespace {

constexpr std::int32_t kDrawingScaleKind = 27;

}  // namespace

void CKVSScaleProperty::FillScale(double value) {
  // Set first because the name lookup below and every later list or conversion call use this
  // selector. Without a style manager the earlier text and extra flag stay.
  m_bDrawing = m_info.kind == kDrawingScaleKind;
  if (gpKvStyleManager) gpKvStyleManager->GetScaleName(value, m_stScale, m_bDrawing, &m_bExtra);
}

HRESULT CKVSScaleProperty::GetValueType(VARTYPE* type) {
  if (!type) return E_POINTER;
  *type = VT_BSTR;
  return S_OK;
}

HRESULT CKVSScaleProperty::GetValue(LONG_PTR /*objectId*/, VARIANT* value) {
  if (!value) return E_POINTER;
  // Returns what FillScale last stored, so FillScale must run before the palette first asks.
  value->vt = VT_BSTR;
  value->bstrVal = SysAllocString(m_stScale.GetString());
  return S_OK;
}

HRESULT CKVSScaleProperty::ConvertForWrite(const VARIANT& value, KVSVariant& data) {
  if (value.vt != VT_BSTR) return E_INVALIDARG;
  double scale = 1.0;
  // A text the style manager cannot read leaves 1.0.
  if (gpKvStyleManager) gpKvStyleManager->GetScaleByName(value.bstrVal ? value.bstrVal : u"", scale, m_bDrawing);
  data = scale;
  return S_OK;
}

void CKVSScaleProperty::AfterSetProperty(HRESULT hr) {
  // Anything but exactly S_OK keeps the earlier text.
  if (hr != S_OK) return;
  KVSVariant data;
  // A failed read or a value that is not a real also leaves the cached text as it was.
  if (FAILED(m_pPS.p->getProperty(m_stName, m_Type, data)) || data.GetType() != KVSVariant::kKvsReal) return;
  FillScale(static_cast<double>(data));
}

KvsStringW CKVSScaleProperty::EntryText(LONG index) {
  KvsArray<KvsStringW> names;
  KvsArray<double> scales;
  if (gpKvStyleManager) gpKvStyleManager->GetScales(names, scales, m_bDrawing);
  // With 12 names, index 12 is the extra entry and gives the scale's own text; a negative index
  // gives it too.
  return index >= 0 && index < names.GetSize() ? names[index] : m_stScale;
}

HRESULT CKVSScaleProperty::GetEntryCount(LONG* count) {
  if (!count) return E_POINTER;
  KvsArray<KvsStringW> names;
  KvsArray<double> scales;
  // The list is fetched anew on each call, so the count follows the style manager's present names.
  if (gpKvStyleManager) gpKvStyleManager->GetScales(names, scales, m_bDrawing);
  *count = names.GetSize() + (m_bExtra ? 1 : 0);
  return S_OK;
}

HRESULT CKVSScaleProperty::GetEntryName(LONG index, BSTR* name) {
  if (!name) return E_POINTER;
  *name = SysAllocString(EntryText(index).GetString());
  return S_OK;
}

HRESULT CKVSScaleProperty::GetEntryValue(LONG index, VARIANT* value) {
  if (!value) return E_POINTER;
  // The value is the same text as the entry's name, which is the form ConvertForWrite reads back.
  value->vt = VT_BSTR;
  value->bstrVal = SysAllocString(EntryText(index).GetString());
  return S_OK;
}
