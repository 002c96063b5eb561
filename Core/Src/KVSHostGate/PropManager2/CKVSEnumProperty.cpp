// List properties: the value list by kind, the host editors' value names, the conversions of colours,
// linetype names and Yes/No texts, and the formatting of a list's reals.
#include "PropManager2/CKVSEnumProperty.h"

#include "EntCvt/CEntCvt.h"
#include "EntCvt/EntCvtStyleNames.h"
#include "KVSHostGate/ModuleEntry.h"
#include "GateObjects/ImplementingObject.h"
#include "PropManager2/GetAcadProps.h"
#include "Resources/GateStrings.h"

#include <CKvDbEntity.h>
#include <KvsDebug.h>
#include <KvsPtr.h>

#include <Host/AcDb.h>

#include <algorithm>
#include <string>

namespace {

// Turns a platform property whose value comes from a list into what the host's palette shows, and
// turns the palette's choice back. The kind in m_info selects the branch in each method, and
// m_info.values holds the entries for the text, integer and real lists. GetValue reads the
// property source and converts outwards, while ConvertForWrite makes the opposite conversion.
// GetEntryCount may renew the list, and GetEntryName and GetEntryValue then read it by index, so a
// count should come before the entries. Colour, line weight and layer have no entries here, as
// GetValueName names a host editor for them.
enum Kind : std::int32_t {
  kYesNo = 4,
  kColor = 5,
  kLineWeight = 6,
  kLayer = 7,
  kTextStyle = 8,
  kIntegers = 20,
  kReals = 21,
  kTexts = 22,
  kIntegers2 = 24,
  kReals2 = 25,
  kTexts2 = 26,
  kDimensionStyle = 34,
  kLinetype = 45,
  kTexts3 = 56,
};

bool IsIntegerList(std::int32_t kind) { return kind == kIntegers || kind == kIntegers2; }
bool IsRealList(std::int32_t kind) { return kind == kReals || kind == kReals2; }
// The string lists whose empty entries are shown as a space.
bool IsSpacedTextList(std::int32_t kind) { return kind == kTexts || kind == kTexts2 || kind == kTexts3; }
// Kinds whose entries are a string array. Layer is also a text but stays out, because the host's
// layer editor supplies its choices.
bool IsTextList(std::int32_t kind) {
  return IsSpacedTextList(kind) || kind == kTextStyle || kind == kDimensionStyle || kind == kLinetype;
}

KvsStringW ModuleText(UINT id) { return KvsStringW(LoadModuleString(id).GetString()); }

BSTR NewBstr(const KvsStringW& text) { return SysAllocString(text.GetString()); }

// Overwrites the variant without clearing it, so it must not own anything yet; the new BSTR
// belongs to whoever receives the variant.
void PutText(VARIANT* value, const KvsStringW& text) {
  value->vt = VT_BSTR;
  value->bstrVal = NewBstr(text);
}

KvsStringW Local(kvs::gate::StandardNameIndex index) {
  return KvsStringW(kvs::gate::GetStandardNames()[index].c_str());
}

// The property state's linetype list brought up to date for the working drawing.
void RefreshLinetypeList() { WorkingLinetypeNames(); }

}  // namespace

namespace kvs::gate {

KvsStringW LinetypeListName(const KvsStringW& name) {
  // The count serves as the mark for "no standard name", since it lies past the valid indexes.
  StandardNameIndex local = kStandardNameCount;
  if (name.IsEmpty())
    local = kStdLocalByObject;
  else if (name == kByBlock)
    local = kStdLocalByBlock;
  else if (name == kByLayer)
    local = kStdLocalByLayer;
  else if (name == kContinuous)
    local = kStdLocalContinuous;
  if (local == kStandardNameCount) return name;
  const KvsStringW shown = Local(local);
  // Without the module's texts the name stays as stored.
  return shown.IsEmpty() ? name : shown;
}

// Reverse of LinetypeListName: the local by-object text goes back to the empty name, and a text
// that matches none of the four is taken as a linetype's own name.
KvsStringW LinetypeStoredName(const KvsStringW& shown) {
  const struct {
    StandardNameIndex local;
    const char16_t* stored;
  } names[] = {{kStdLocalByBlock, kByBlock},
               {kStdLocalByLayer, kByLayer},
               {kStdLocalContinuous, kContinuous},
               {kStdLocalByObject, u""}};
  for (const auto& entry : names) {
    const KvsStringW local = Local(entry.local);
    // A local text that could not be loaded is empty; without this test an empty input would match
    // it and be stored as ByBlock, the first entry.
    if (!local.IsEmpty() && shown == local) return KvsStringW(entry.stored);
  }
  return shown;
}

// Gives LUPREC of the drawing that holds the source's host object, which need not be the working
// drawing. Without an implementing object, host id or database the answer is 0, so reals are then
// written without decimals.
std::int32_t HostLinearPrecision(IKvPropertySource* source) {
  const MObjPtr<CKvDbEntity> object = ImplementingObject(static_cast<IKvObject*>(source));
  if (!object.p) return 0;
  const AcDbObjectId hostId = object->m_acadId;
  if (hostId.isNull()) return 0;
  AcDbDatabase* database = hostId.database();
  return database ? database->luprec() : 0;
}

}  // namespace kvs::gate

using namespace kvs::gate;

// ---- IDynamicProperty -----------------------------------------------------------------------------

HRESULT CKVSEnumProperty::GetValueName(BSTR* name) {
  if (!name) return E_POINTER;
  const char16_t* text = nullptr;
  switch (m_info.kind) {
    case kColor:
      text = u"ACAD_COLOR";
      break;
    case kLineWeight:
      text = u"ACAD_LWEIGHT";
      break;
    case kLayer:
      text = u"ACAD_LAYER";
      break;
    default:
      return E_NOTIMPL;
  }
  *name = SysAllocString(text);
  return S_OK;
}

// The three kinds answered with VT_USERDEFINED are the same ones for which GetValueName gives an
// editor name; keep the two methods in step when adding a kind.
HRESULT CKVSEnumProperty::GetValueType(VARTYPE* type) {
  if (!type) return E_POINTER;
  *type = VT_NULL;
  const std::int32_t kind = m_info.kind;
  if (kind == kYesNo || IsTextList(kind))
    *type = VT_BSTR;
  else if (kind == kColor || kind == kLineWeight || kind == kLayer)
    *type = VT_USERDEFINED;
  else if (IsIntegerList(kind))
    *type = VT_I4;
  else if (IsRealList(kind))
    *type = VT_R8;
  else
    return E_FAIL;
  return S_OK;
}

// Checks the type the source delivered against the kind before casting, and writes to the variant
// only after that, so a failure leaves the caller's variant as it was.
HRESULT CKVSEnumProperty::GetValue(LONG_PTR /*objectId*/, VARIANT* value) {
  if (!value) return E_POINTER;
  if (!m_pPS) return E_FAIL;
  KVSVariant data;
  ERRRET2(m_pPS.p->getProperty(m_stName, m_Type, data));
  const std::int32_t kind = m_info.kind;
  const std::int32_t type = data.GetType();
  const auto needs = [type](std::int32_t wanted) { return type == wanted; };
  if (kind == kYesNo) {
    if (!needs(KVSVariant::kKvsBool)) return E_FAIL;
    PutText(value, ModuleText(static_cast<bool>(data) ? IDS_YES : IDS_NO));
  } else if (kind == kColor) {
    if (!needs(KVSVariant::kKvsInt)) return E_FAIL;
    Adesk::UInt16 index = 0;
    CEntCvt::IndexFromColor(static_cast<DWORD>(static_cast<std::int32_t>(data)), index);
    value->vt = VT_I4;
    value->lVal = index;
  } else if (kind == kLineWeight || IsIntegerList(kind)) {
    if (!needs(KVSVariant::kKvsInt)) return E_FAIL;
    value->vt = VT_I4;
    value->lVal = static_cast<std::int32_t>(data);
  } else if (kind == kLayer || IsSpacedTextList(kind) || kind == kDimensionStyle) {
    if (!needs(KVSVariant::kKvsString)) return E_FAIL;
    PutText(value, KvsStringW(static_cast<const WCHAR*>(data)));
  } else if (kind == kLinetype) {
    if (!needs(KVSVariant::kKvsString)) return E_FAIL;
    RefreshLinetypeList();
    PutText(value, LinetypeListName(KvsStringW(static_cast<const WCHAR*>(data))));
  } else if (kind == kTextStyle) {
    if (!needs(KVSVariant::kKvsString)) return E_FAIL;
    KvsStringW text(static_cast<const WCHAR*>(data));
    // An empty style name stands for the standard text style, so the palette shows that style's
    // name instead of a blank.
    if (text.IsEmpty()) text = StandardTextStyleName().c_str();
    PutText(value, text);
  } else if (IsRealList(kind)) {
    if (!needs(KVSVariant::kKvsReal)) return E_FAIL;
    value->vt = VT_R8;
    value->dblVal = static_cast<double>(data);
  } else {
    return E_FAIL;
  }
  return S_OK;
}

// Sets data only when it answers S_OK. A variant type that does not fit the kind gives
// E_INVALIDARG, an unknown kind E_FAIL; only Yes/No accepts whatever type arrives.
HRESULT CKVSEnumProperty::ConvertForWrite(const VARIANT& value, KVSVariant& data) {
  const std::int32_t kind = m_info.kind;
  const auto text = [&value] { return KvsStringW(value.bstrVal ? value.bstrVal : u""); };
  if (kind == kYesNo) {
    // Any value, read as text; true only for the module's "Yes" exactly.
    VARIANT converted;
    VariantInit(&converted);
    bool yes = false;
    // A value that cannot be converted to text counts as No and is not refused.
    if (SUCCEEDED(VariantChangeType(&converted, &value, 0, VT_BSTR)) && converted.vt == VT_BSTR) {
      const KvsStringW yesText = ModuleText(IDS_YES);
      // Without the module's texts "Yes" is empty, and an empty value would otherwise compare
      // equal and be written as true.
      yes = !yesText.IsEmpty() && KvsStringW(converted.bstrVal ? converted.bstrVal : u"") == yesText;
    }
    VariantClear(&converted);
    data = yes;
    return S_OK;
  }
  if (kind == kColor) {
    // A host colour index: the low 16 bits of the integer.
    LONG index = 0;
    // VT_USERDEFINED is accepted because GetValueType announces colours under that type.
    if (value.vt == VT_I4 || value.vt == VT_USERDEFINED)
      index = value.lVal;
    else if (value.vt == VT_I2)
      index = value.iVal;
    else
      return E_INVALIDARG;
    data = CEntCvt::ColorFromIndex(static_cast<Adesk::UInt16>(index & 0xFFFF));
    return S_OK;
  }
  if (kind == kLineWeight || IsIntegerList(kind)) {
    if (value.vt != VT_I4) return E_INVALIDARG;
    data = static_cast<std::int32_t>(value.lVal);
    return S_OK;
  }
  if (kind == kLayer || kind == kTextStyle || IsSpacedTextList(kind) || kind == kDimensionStyle) {
    if (value.vt != VT_BSTR) return E_INVALIDARG;
    data = text();
    return S_OK;
  }
  if (kind == kLinetype) {
    if (value.vt != VT_BSTR) return E_INVALIDARG;
    RefreshLinetypeList();
    data = LinetypeStoredName(text());
    return S_OK;
  }
  if (IsRealList(kind)) {
    if (value.vt != VT_R8) return E_INVALIDARG;
    data = value.dblVal;
    return S_OK;
  }
  return E_FAIL;
}

// ---- IDynamicEnumProperty -------------------------------------------------------------------------

std::int32_t CKVSEnumProperty::ListCount() {
  // Counts entries only when the stored array's type fits the kind, otherwise 0. GetEntryValue
  // relies on this: an index below the count may be used on the array without a further type
  // check.
  const std::int32_t kind = m_info.kind;
  const std::int32_t type = m_info.values.GetType();
  if (IsTextList(kind) && type == KVSVariant::kKvsStringArray) return m_info.values.StringArray().GetSize();
  if (IsIntegerList(kind) && type == KVSVariant::kKvsIntArray) return m_info.values.IntArray().GetSize();
  if (IsRealList(kind) && type == KVSVariant::kKvsRealArray) return m_info.values.DoubleArray().GetSize();
  if (kind == kYesNo) return 2;
  return 0;
}

HRESULT CKVSEnumProperty::GetEntryCount(LONG* count) {
  if (!count) return E_POINTER;
  // Only the values are taken from the fresh description; if the source does not answer S_OK, the
  // previous list stays in use.
  if ((m_info.flags & KVS_PROPERTY_ASK_AGAIN) && m_pPS) {
    KvPropertyInfo fresh;
    if (m_pPS.p->getPropertyInfo(m_stName, m_Type, fresh) == S_OK) m_info.values = fresh.values;
  }
  *count = ListCount();
  return S_OK;
}

// Writes the number with the drawing's precision, then strips the trailing zeros. With precision 4
// the format becomes "%0.4f", so 2.5 goes from "2.5000" to "2.5", and 3 from "3.0000" through "3."
// to "3".
KvsStringW CKVSEnumProperty::RealText(double value) {
  // LUPREC runs from 0 to 8; anything outside is held to what the format can write.
  const std::int32_t precision = std::clamp<std::int32_t>(HostLinearPrecision(m_pPS.p), 0, 15);
  KvsStringW format;
  format.Format(u"%%0.%df", precision);
  KvsStringW formatted;
  formatted.Format(format.GetString(), value);
  std::u16string text(formatted.GetString());
  // With precision 0 there is no decimal point, and stripping would eat digits of the whole
  // number: "100" would become "1".
  if (precision > 0) {
    while (!text.empty() && text.back() == u'0') text.pop_back();
    if (!text.empty() && text.back() == u'.') text.pop_back();
  }
  return KvsStringW(text.c_str());
}

// An index past the end fails for text lists, while integer and real lists answer it with an empty
// text.
HRESULT CKVSEnumProperty::GetEntryName(LONG index, BSTR* name) {
  if (!name) return E_POINTER;
  if (index < 0) return E_FAIL;
  *name = nullptr;
  const std::int32_t kind = m_info.kind;
  const std::int32_t type = m_info.values.GetType();
  // Entry 0 is No and entry 1 is Yes; GetEntryValue must keep the same order, or the palette would
  // write the opposite of what it shows.
  if (kind == kYesNo) {
    *name = NewBstr(ModuleText(index == 0 ? IDS_NO : IDS_YES));
  } else if (IsTextList(kind)) {
    if (type != KVSVariant::kKvsStringArray) return E_FAIL;
    const KvsArray<KvsStringW>& names = m_info.values.StringArray();
    if (index >= names.GetSize()) return E_FAIL;
    const KvsStringW& entry = names[index];
    *name = NewBstr(IsSpacedTextList(kind) && entry.IsEmpty() ? KvsStringW(u" ") : entry);
  } else if (IsIntegerList(kind)) {
    KvsStringW text;
    if (type == KVSVariant::kKvsIntArray && index < m_info.values.IntArray().GetSize())
      text.Format(u"%d", m_info.values.IntArray()[index]);
    *name = NewBstr(text);
  } else if (IsRealList(kind)) {
    KvsStringW text;
    if (type == KVSVariant::kKvsRealArray && index < m_info.values.DoubleArray().GetSize())
      text = RealText(m_info.values.DoubleArray()[index]);
    *name = NewBstr(text);
  }
  // Still null for a kind without a list here, or when the string could not be allocated.
  return *name ? S_OK : E_FAIL;
}

HRESULT CKVSEnumProperty::GetEntryValue(LONG index, VARIANT* value) {
  if (!value) return E_POINTER;
  value->vt = VT_EMPTY;
  // This also turns away the host-editor kinds, whose count is 0.
  if (index < 0 || index >= ListCount()) return E_FAIL;
  const std::int32_t kind = m_info.kind;
  if (kind == kYesNo) {
    PutText(value, ModuleText(index == 0 ? IDS_NO : IDS_YES));
  } else if (IsTextList(kind)) {
    // The entry goes out as stored: an empty one that GetEntryName shows as a space stays empty
    // here, so the space does not get into the property.
    PutText(value, m_info.values.StringArray()[index]);
  } else if (IsIntegerList(kind)) {
    value->vt = VT_I4;
    value->lVal = m_info.values.IntArray()[index];
  } else if (IsRealList(kind)) {
    value->vt = VT_R8;
    value->dblVal = m_info.values.DoubleArray()[index];
  }
  return value->vt == VT_EMPTY ? E_FAIL : S_OK;
}
