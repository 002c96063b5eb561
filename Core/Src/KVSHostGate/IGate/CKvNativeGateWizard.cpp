// The native gate's wizard slot: the wizards' extended data of a host object handed to its platform
// entity as named values.
#include <Host/AcDbFiler.h>
#include <Host/AcDbXdata.h>
#include <IKvObjects.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/KvTypValues.h>

#include <cstddef>
#include <vector>

#include "IGate/CKvNativeGate.h"
#include "Managers/IdLinkMap.h"

namespace {

// The flags every wizard value is set with.
constexpr DWORD kWizardValueFlags = 16384;

constexpr const ACHAR* kObjectPropertiesApp = u"KVS_MWIZ_OBJPROP_XDATA";
constexpr const ACHAR* kArrayPropertiesApp = u"KVS_MWIZ_ARRPROP_XDATA";

// The array wizard's names, by item after the application name (1-based: item 1 is the first).
constexpr const char16_t* kArrayNames[] = {
    u"mw_rectIsSeted", u"mw_polarIsSeted", u"mw_rectNRow",     u"mw_rectDRow",
    u"mw_rectNColl",   u"mw_rectDColl",    u"mw_rectInsIdx",   u"mw_polarNum",
    u"mw_polarSAng",   u"mw_polarTurn",    u"mw_polarOffsetX", u"mw_polarOffsetY",
};

// A named value read from the extended data.
struct WizardValue {
  const char16_t* name;
  KVSVariant value;
};

// An item's value: texts as text, integers as integers, reals as reals; empty for other kinds.
KVSVariant ItemValue(const resbuf& item) {
  KVSVariant value;
  switch (item.restype) {
    case AcDb::kDxfXdAsciiString:
      value = item.resval.rstring ? item.resval.rstring : u"";
      break;
    case AcDb::kDxfXdInteger16:
      value = std::int32_t(item.resval.rint);
      break;
    case AcDb::kDxfXdInteger32:
      value = std::int32_t(item.resval.rlong);
      break;
    case AcDb::kDxfXdReal:
    case AcDb::kDxfXdDist:
    case AcDb::kDxfXdScale:
      value = item.resval.rreal;
      break;
    default:
      break;
  }
  return value;
}

// The items of an application's extended data after its name, in order; empty when it has none.
std::vector<const resbuf*> Items(const resbuf* chain) {
  std::vector<const resbuf*> items;
  for (const resbuf* item = chain ? chain->rbnext : nullptr; item; item = item->rbnext) items.push_back(item);
  return items;
}

// The object wizard's values: items 2 and 3, items 6, 5 and 4 joined by line feeds, item 8.
void ObjectValues(const resbuf* chain, std::vector<WizardValue>& values) {
  const std::vector<const resbuf*> items = Items(chain);
  const auto text = [&](std::size_t item) -> KvsStringW {
    if (item > items.size()) return KvsStringW();
    KVSVariant value = ItemValue(*items[item - 1]);
    return KvsStringW(static_cast<const WCHAR*>(value));
  };
  if (items.size() >= 2) values.push_back({u"mw_drawCondition", ItemValue(*items[1])});
  if (items.size() >= 3) values.push_back({u"mw_linetype", ItemValue(*items[2])});
  if (items.size() >= 4) {
    KvsStringW description = text(6);
    description += u"\n";
    description += text(5);
    description += u"\n";
    description += text(4);
    values.push_back({u"mw_description", KVSVariant(description)});
  }
  if (items.size() >= 8) values.push_back({u"mw_labelWork", ItemValue(*items[7])});
}

// The array wizard's values, one a name.
void ArrayValues(const resbuf* chain, std::vector<WizardValue>& values) {
  const std::vector<const resbuf*> items = Items(chain);
  for (std::size_t i = 0; i < items.size() && i < std::size(kArrayNames); ++i)
    values.push_back({kArrayNames[i], ItemValue(*items[i])});
}

}  // namespace

HRESULT CKvNativeGate::WizardDataToProperties(const kvsWorkID& id) {
  IKvObject* object = nullptr;
  if (!gpKvObjManager || gpKvObjManager->GetObjectByID(id, &object) != S_OK || !object) return S_OK;
  MComQIPtr<IKvDbEntity, &IID_IKvDbEntity> entity;
  entity = object;
  object->Release();
  const AcDbObjectId hostId = gIdsManager.getIdByKvsId(id);
  if (!entity || hostId.isNull()) return S_OK;

  std::vector<WizardValue> values;
  AcDbObject* pObj = nullptr;
  if (acdbOpenObject(pObj, hostId, AcDb::kForRead) != Acad::eOk) return S_OK;
  if (resbuf* chain = pObj->xData(kObjectPropertiesApp)) {
    ObjectValues(chain, values);
    acutRelRb(chain);
  }
  if (resbuf* chain = pObj->xData(kArrayPropertiesApp)) {
    ArrayValues(chain, values);
    acutRelRb(chain);
  }
  pObj->close();
  // The values go to the platform entity once the host object is closed: setting one may open it.
  for (const WizardValue& v : values) entity->setProperty(KvsStringW(v.name), kWizardValueFlags, v.value);
  return S_OK;
}
