// A palette line: its state and value read from the platform object, values written back to it, and
// the end of a palette edit (flush and palette refresh) after its last write.
#include "PropManager2/CKVSProperty.h"

#include "EntCvt/EntCvtStyleNames.h"
#include "EventsCaller/CEventsCaller.h"
#include "IGate/GateFlags.h"
#include "KVSHostGate/ModuleEntry.h"
#include "Managers/IdLinkMap.h"
#include "PropManager2/PropertyState.h"
#include "PropManager2/RefreshPropertyPalette.h"
#include "Resources/GateStrings.h"
#include "ScaleDlg/ScaleDisplay.h"

#include <KvTyp/KvTyp.h>
#include <KvTyp/KvTypUnits.h>
#include <KvsDebug.h>
#include <KvxCtl/KvxCtl.h>

#include <Host/AcAp.h>

namespace {

// Kinds of KvPropertyInfo (how a property is shown and edited).
enum Kind : std::int32_t {
  kInteger = 1,
  kReal = 2,
  kText = 3,
  kTextStyle = 8,
  kDimensionStyle = 34,
  kPoint2 = 37,
  kVector2 = 38,
  kPoint3 = 40,
  kVector3 = 41,
  kHatch = 46,
  kDialogText = 47,
  kAngleBased = 50,
  kLength = 52,
  kAngle = 53,
  kArea = 54,
  kVolume = 55,
};

// Indexed by component minus one, so component 2 takes " Y"; Init checks the 1 to 3 range before
// it looks here.
const WCHAR* const kComponentSuffixes[] = {u" X", u" Y", u" Z"};

// Formatted text as plain text, through the style manager (unchanged without one).
KvsStringW PlainText(const WCHAR* text) {
  // A null text becomes an empty string only on the path without a style manager; with one, the
  // pointer is handed on as it came.
  return gpKvStyleManager ? gpKvStyleManager->GetRtfRawW(text) : KvsStringW(text ? text : u"");
}

BSTR NewBstr(const KvsStringW& text) { return SysAllocString(text.GetString()); }

// Type tag and string are set together, and the string is a fresh allocation that passes to
// whoever receives the VARIANT.
void PutText(VARIANT* value, const KvsStringW& text) {
  value->vt = VT_BSTR;
  value->bstrVal = NewBstr(text);
}

bool IsPointKind(std::int32_t kind) { return kind == kPoint2 || kind == kPoint3; }

// Returns a reference, so the same helper reads a coordinate in GetValue and replaces one in
// ToPlatformValue. Any component other than 1 or 2 lands on z, which is why both callers refuse
// values outside 1 to 3 first.
double& Coordinate(KvGePoint3d& point, std::int32_t component) {
  return component == 1 ? point.x : component == 2 ? point.y : point.z;
}

// The product's own category: the name the platform context gave when the module started.
KvsStringW ProductName() {
  // The stored name wins; the context is asked only while that is empty, and without a context the
  // category name is empty too.
  const std::u16string& stored = kvs::gate::GetStandardNames()[kvs::gate::kStdContextName];
  if (!stored.empty()) return KvsStringW(stored.c_str());
  return gpKvContext ? gpKvContext->GetName(0) : KvsStringW();
}

}  // namespace

// The description is copied before it is adjusted, so suffixes, kinds and texts changed here stay
// with this line and do not reach the caller's info.
void CKVSProperty::Init(const KvsStringW& name, const KvPropertyInfo& info, std::int32_t component) {
  m_stName = name;
  m_info = info;
  m_component = component;
  if (component >= 1 && component <= 3) m_info.displayName += kComponentSuffixes[component - 1];
  UINT resource = 0;
  if (name == u"Text style") {
    // The kind is replaced whatever the description said, and it stays replaced even when the
    // module text below cannot be loaded.
    m_info.kind = kTextStyle;
    resource = kvs::gate::IDS_TEXT_STYLE;
  } else if (name == u"Dimension style") {
    m_info.kind = kDimensionStyle;
    resource = kvs::gate::IDS_DIMENSION_STYLE;
  }
  // Without the module's strings (no resources loaded) the platform's texts stay.
  const KvsStringW text = resource ? KvsStringW(LoadModuleString(resource).GetString()) : KvsStringW();
  if (!text.IsEmpty()) {
    m_info.displayName = text;
    m_info.description = text;
  }
}

// ---- IDynamicProperty -----------------------------------------------------------------------------

HRESULT CKVSProperty::GetIdentifier(GUID* identifier) {
  if (!identifier) return E_POINTER;
  return E_NOTIMPL;
}

HRESULT CKVSProperty::GetDisplayName(BSTR* name) {
  if (!name) return E_POINTER;
  *name = NewBstr(m_info.displayName);
  return S_OK;
}

HRESULT CKVSProperty::GetDescription(BSTR* description) {
  if (!description) return E_POINTER;
  *description = NewBstr(m_info.description);
  return S_OK;
}

// Falls back to the flags stored by Init when there is no source or the question fails, so the
// palette still gets a state instead of an error. The fresh description is used for this one
// answer and is not stored in m_info.
DWORD CKVSProperty::CurrentFlags() {
  if (!(m_info.flags & KVS_PROPERTY_ASK_AGAIN) || !m_pPS) return m_info.flags;
  KvPropertyInfo fresh;
  return m_pPS.p->getPropertyInfo(m_stName, m_Type, fresh) == S_OK ? fresh.flags : m_info.flags;
}

HRESULT CKVSProperty::GetEnabled(LONG_PTR /*objectId*/, BOOL* enabled) {
  if (!enabled) return E_POINTER;
  *enabled = (CurrentFlags() & KVS_PROPERTY_DISABLED) ? FALSE : TRUE;
  return S_OK;
}

HRESULT CKVSProperty::GetReadOnly(BOOL* readOnly) {
  if (!readOnly) return E_POINTER;
  *readOnly = (CurrentFlags() & KVS_PROPERTY_READONLY) ? TRUE : FALSE;
  return S_OK;
}

HRESULT CKVSProperty::GetValueName(BSTR* name) {
  if (!name) return E_POINTER;
  return E_NOTIMPL;
}

HRESULT CKVSProperty::GetValueType(VARTYPE* type) {
  if (!type) return E_POINTER;
  *type = VT_NULL;
  // Coordinates are announced as single reals because a line shows one component of the point or
  // vector. Lengths, angles, areas and volumes are strings: GetValue formats them and
  // ToPlatformValue parses them back.
  switch (m_info.kind) {
    case kInteger:
      *type = VT_I4;
      return S_OK;
    case kReal:
    case kPoint2:
    case kVector2:
    case kPoint3:
    case kVector3:
      *type = VT_R8;
      return S_OK;
    case kText:
    case kDialogText:
    case kAngleBased:
    case kLength:
    case kAngle:
    case kArea:
    case kVolume:
      *type = VT_BSTR;
      return S_OK;
    default:
      return E_FAIL;
  }
}

HRESULT CKVSProperty::GetValue(LONG_PTR /*objectId*/, VARIANT* value) {
  if (!value) return E_POINTER;
  if (!m_pPS) return E_FAIL;
  KVSVariant data;
  const HRESULT hr = m_pPS.p->getProperty(m_stName, m_Type, data);
  // Only failures stop here. A success code other than S_OK goes on to the conversion and is
  // returned at the end unchanged.
  if (FAILED(hr)) {
    // The report ERRRET2 gives for this call; the code is kept for the answer below.
    ReportError(hr, u"ERRRET2 marco, expr:m_pPS.p->getProperty(m_stName, m_Type, data) ", __FILE__, __LINE__);
    return hr;
  }
  const std::int32_t kind = m_info.kind;
  const std::int32_t type = data.GetType();
  const std::int32_t precision = m_info.precision;
  KvsStringW text;
  switch (kind) {
    case kInteger:
      // The platform's value must already have the type that belongs to the kind; nothing is
      // coerced, so a real under an integer kind gives E_FAIL.
      if (type != KVSVariant::kKvsInt) return E_FAIL;
      value->vt = VT_I4;
      value->lVal = static_cast<std::int32_t>(data);
      break;
    case kReal:
      if (type != KVSVariant::kKvsReal) return E_FAIL;
      value->vt = VT_R8;
      value->dblVal = static_cast<double>(data);
      break;
    case kText:
    case kDialogText:
      if (type != KVSVariant::kKvsString) return E_FAIL;
      PutText(value, PlainText(static_cast<const WCHAR*>(data)));
      break;
    case kPoint2:
    case kPoint3:
    case kVector2:
    case kVector3: {
      // Points and vectors share the code below but must arrive with their own type, so a vector
      // under a point kind is refused.
      if (type != (IsPointKind(kind) ? KVSVariant::kKvsPoint : KVSVariant::kKvsVector)) return E_FAIL;
      if (m_component < 1 || m_component > 3) return E_FAIL;
      KvGePoint3d point = data;
      value->vt = VT_R8;
      value->dblVal = Coordinate(point, m_component);
      break;
    }
    case kHatch:
      PutText(value, PlainText(KvHatchParamGetInfoString(static_cast<const WCHAR*>(data)).GetString()));
      break;
    case kAngleBased:
    case kAngle:
    case kLength:
    case kArea:
    case kVolume: {
      if (type != KVSVariant::kKvsReal) return E_FAIL;
      // The arguments that steer each formatter, such as the precision or the angle base, must
      // match those of the parser for the same kind in ToPlatformValue, or a text shown here would
      // be read back as another number.
      const double number = data;
      if (kind == kAngleBased)
        KvAng2Str(number, text, -777.7777, -1, -1, 31, -1, -1, -1);
      else if (kind == kAngle)
        KvAng2Str(number, text, 0.0, 0, -1, 31, -1, -1, -1);
      else if (kind == kLength)
        KvLin2Str(number, text, precision, precision, -1, -1, -1, -1);
      else if (kind == kArea)
        KvArea2Str(number, text, precision, precision, -1, -1, -1, -1);
      else
        KvVolume2Str(number, text, precision, precision, -1, -1, -1, -1);
      PutText(value, text);
      break;
    }
    default:
      break;
  }
  return hr;
}

HRESULT CKVSProperty::ToPlatformValue(const VARIANT& value, KVSVariant& data) {
  const std::int32_t kind = m_info.kind;
  const std::int32_t precision = m_info.precision;
  switch (kind) {
    case kInteger:
      // The VARIANT type must match exactly; a VT_I2 or a numeric string is refused rather than
      // converted.
      if (value.vt != VT_I4) return E_INVALIDARG;
      data = static_cast<std::int32_t>(value.lVal);
      return S_OK;
    case kReal:
      if (value.vt != VT_R8) return E_INVALIDARG;
      data = value.dblVal;
      return S_OK;
    case kText:
      if (value.vt != VT_BSTR) return E_INVALIDARG;
      // A null BSTR is a valid empty string in COM, so it is written as empty text and not treated
      // as an error.
      data = KvsStringW(value.bstrVal ? value.bstrVal : u"");
      return S_OK;
    case kPoint2:
    case kPoint3: {
      if (value.vt != VT_R8) return E_INVALIDARG;
      // The whole point is read first because the line edits one coordinate and the platform takes
      // all of them. With (1, 2, 3) stored and component 2 set to 5, the value written is (1, 5,
      // 3).
      ERRRET2(m_pPS.p->getProperty(m_stName, m_Type, data));
      RETERRIF(data.GetType() != KVSVariant::kKvsPoint, E_INVALIDARG);
      if (m_component < 1 || m_component > 3) return E_FAIL;
      KvGePoint3d point = data;
      Coordinate(point, m_component) = value.dblVal;
      data = point;
      return S_OK;
    }
    case kVector2:
    case kVector3: {
      if (value.vt != VT_R8) return E_INVALIDARG;
      ERRRET2(m_pPS.p->getProperty(m_stName, m_Type, data));
      RETERRIF(data.GetType() != KVSVariant::kKvsVector, E_INVALIDARG);
      if (m_component < 1 || m_component > 3) return E_FAIL;
      const KvGeVector3d vector = data;
      // Coordinate works on points, so the vector passes through one and is turned back before it
      // is stored; otherwise the platform would be given a point for a vector property.
      KvGePoint3d coordinates(vector.x, vector.y, vector.z);
      Coordinate(coordinates, m_component) = value.dblVal;
      data = KvGeVector3d(coordinates.x, coordinates.y, coordinates.z);
      return S_OK;
    }
    case kLength:
    case kArea:
    case kVolume:
    case kAngle:
    case kAngleBased: {
      if (value.vt != VT_BSTR) return E_INVALIDARG;
      const WCHAR* text = value.bstrVal ? value.bstrVal : u"";
      double number = 0.0;
      HRESULT parsed = E_FAIL;
      if (kind == kLength)
        parsed = KvStr2Lin(text, number, precision, precision);
      else if (kind == kArea)
        parsed = KvStr2Area(text, number, precision, precision);
      else if (kind == kVolume)
        parsed = KvStr2Volume(text, number, precision, precision);
      else if (kind == kAngle)
        parsed = KvStr2Ang(text, number, 0.0, 0, 255, 31);
      else
        parsed = KvStr2Ang(text, number, -777.7777, -1, 255, 31);
      // Whatever the parser's own code was, the caller sees E_INVALIDARG, and data is left
      // untouched.
      if (FAILED(parsed)) return E_INVALIDARG;
      data = number;
      return S_OK;
    }
    default:
      return E_INVALIDARG;
  }
}

bool CKVSProperty::PalettePreviewRunning() {
  return gEventsCaller.CommandName().CompareNoCase(u"OPM_CHGPROP_PREVIEW") == 0;
}

void CKVSProperty::RefreshScaleDisplayForSelection() {
  UpdateScaleDisplay(gEventsCaller.Selection());
}

HRESULT CKVSProperty::WriteValue(LONG_PTR objectId, const VARIANT& value) {
  if (!m_pPS) return E_FAIL;
  // Leaves before the document lock and the countdown, so a previewed value does not use up one of
  // the edit's writes.
  if (SkipsWrite()) return S_OK;
  // The host object: the palette's, or the one linked to the platform object's own work id.
  AcDbObjectId hostId;
  // A zero object id means the palette named no host object, so the link map supplies one from the
  // work id.
  if (objectId)
    hostId.setFromOldId(objectId);
  else
    hostId = gIdsManager.getIdByKvsId(m_pPS.p->getWorkID());
  // Held until the method returns, so it also covers the entity update, the flush and the palette
  // refresh.
  const AcAxDocLock lock(hostId.database());
  const Acad::ErrorStatus locked = lock.lockStatus();
  // An object without a document may still be written; any other lock failure on a known object
  // refuses the write before anything changes.
  if (!hostId.isNull() && locked != Acad::eOk && locked != Acad::eNoDocument) return E_ACCESSDENIED;

  // One palette edit writes once per object under edit; the last write finishes the edit.
  PropertyState& state = gPropertyState;
  // A count of zero marks the first write of a new edit. With three objects under edit it starts
  // at 3 and falls to 2, 1 and 0, and only the third write runs the closing steps. With no ids it
  // drops to -1, so that single write closes its own edit.
  if (state.writeCountdown <= 0) {
    KvsArray<kvsWorkID> ids;
    if (gpKvObjManager) gpKvObjManager->GetEditIds(ids);
    state.writeCountdown = ids.GetSize();
  }
  // Counted before the conversion, so a refused value still uses up its turn.
  --state.writeCountdown;

  KVSVariant data;
  if (const HRESULT converted = ConvertForWrite(value, data); FAILED(converted)) return converted;

  const HRESULT hr = m_pPS.p->setProperty(m_stName, m_Type, data);
  AfterSetProperty(hr);
  // Needs exactly S_OK: other success codes, KVS_S_REFRESH_PALETTE among them, do not update the
  // entity here. The suspension lasts only for the update call.
  if (hr == S_OK) {
    MComQIPtr<IKvDbEntity, &IID_IKvDbEntity> entity(m_pPS.p);
    if (entity) {
      const RefreshDisplaySuspension suspension;
      entity.p->update();
    }
  }
  if (state.writeCountdown <= 0) {
    // Brings a negative count back to zero before the next edit starts.
    state.writeCountdown = 0;
    if (gpKvObjManager) {
      // The order matters: pending changes are flushed and the edit finished before the derived
      // class's hook and the palette refresh run, so both work on the finished state.
      gpKvObjManager->Flush();
      gpKvObjManager->FinishEdit();
    }
    AtEndOfEdit();
    // The whole refresh takes precedence over the values-only one. The code tested is that of the
    // last write, and the flags are the stored ones, not a fresh description's.
    if (hr == KVS_S_REFRESH_PALETTE || (m_info.flags & KVS_PROPERTY_REFRESH_WHOLE))
      RefreshPropertyPalette(true);
    else if (m_info.flags & KVS_PROPERTY_REFRESH_VALUES)
      RefreshPropertyPalette(false);
  }
  return hr;
}

HRESULT CKVSProperty::SetValue(LONG_PTR objectId, const VARIANT value) {
  return WriteValue(objectId, value);
}

HRESULT CKVSProperty::ConnectSink(IDynamicPropertyNotify* sink) {
  if (!sink) return E_POINTER;
  m_pSink = sink;
  return S_OK;
}

HRESULT CKVSProperty::DisconnectSink() {
  m_pSink = nullptr;
  return S_OK;
}

// ---- ICategorizeProperties ------------------------------------------------------------------------

HRESULT CKVSProperty::GetCategoryNumber(DISPID /*dispid*/, PROPCAT* category) {
  if (!category) return E_POINTER;
  const KvsStringW& name = m_info.category;
  // Properties without a category share number 1, which GetCategoryName answers with the product's
  // name.
  if (name.IsEmpty()) {
    *category = 1;
    return S_OK;
  }
  PropertyState& state = gPropertyState;
  std::int32_t number = 0;
  if (!state.categoryNumbers.Lookup(name, number)) {
    // Taken before the name is added, so the first new category gets 2 and the next 3. The number
    // is always the name's index in categoryNames plus 2; map and array must grow together to keep
    // that true.
    number = state.categoryNumbers.GetCount() + 2;
    state.categoryNumbers.SetAt(name, number);
    state.categoryNames.Add(name);
  }
  *category = number;
  return S_OK;
}

HRESULT CKVSProperty::GetCategoryName(PROPCAT category, LCID /*locale*/, BSTR* name) {
  if (!name) return E_POINTER;
  const PropertyState& state = gPropertyState;
  if (category == 1) {
    *name = NewBstr(ProductName());
    return S_OK;
  }
  // Reverses the numbering: with three stored names, 2 to 4 are valid and 4 reads index 2.
  if (category < 2 || category > state.categoryNames.GetSize() + 1) return E_FAIL;
  *name = NewBstr(state.categoryNames[category - 2]);
  return S_OK;
}
