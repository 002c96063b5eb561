// Sample platform objects with scripted properties, for the property palette's tests: a property source
// and a platform entity that answer their four property operations from a table per group and record
// every call. Never included by the system's own code.
//
// The table (PropertyScript::groups) maps a property group (0x2000, 0x40000, 0x80000, ...) to its
// properties in order. The operations answer:
//   - getProperties(names, group): the group's listAnswer; with S_OK the group's names are appended to
//     names (never emptied: the caller lists several groups into one array); with anything else
//     nothing is appended. A group without an entry appends nothing and answers S_OK.
//   - getProperty(name, group, value): the property's getAnswer; S_OK and S_FALSE hand out its value,
//     a failure empties value. A name the group lacks empties value and answers E_INVALIDARG.
//   - setProperty(name, group, value): the property's setAnswer (S_OK, the platform's 0x0004BA0B or a
//     failure); a success stores the value as given (no conversion), so later reads see it; a failure
//     stores nothing. A name the group lacks answers E_INVALIDARG.
//   - getPropertyInfo(name, info, group): the property's infoAnswer; S_OK copies its description into
//     info, anything else leaves info as it was. A name the group lacks answers E_INVALIDARG.
// Every call, the entity's update among them, is appended to calls first, then onCall (when set) runs
// with it, so a test sees the caller's state at that moment; then the call is answered. A property
// changed by onCall answers as changed.
#pragma once

#include <IKvDocuments.h>
#include <IKvObjects.h>
#include <KvTyp/KvTypValues.h>
#include <KvsPtr.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kvs::testing {

// The platform's success code of a write after which the palette refreshes whole.
inline constexpr HRESULT KVS_S_PROPERTY_REFRESH = 0x0004BA0B;

// One property of a sample's table.
struct SampleProperty {
  std::u16string name;
  KvPropertyInfo info;
  KVSVariant value;
  HRESULT infoAnswer = S_OK;
  HRESULT getAnswer = S_OK;
  HRESULT setAnswer = S_OK;
};

// One group of a sample's table: its properties in listing order and the listing's answer (S_OK,
// E_NOTIMPL for an object without properties, or a failure).
struct SampleGroup {
  HRESULT listAnswer = S_OK;
  std::vector<SampleProperty> properties;
};

// A call a property sample received.
struct PropertyCall {
  std::string operation;  // "getProperties", "getProperty", "setProperty", "getPropertyInfo", "update"
  std::u16string name;    // empty for getProperties and update
  DWORD group = 0;        // 0 for update
  KVSVariant value;       // the value setProperty was given; empty for the others
};

// The table, the record of calls and the per-call callback the samples share.
class KVS_KVXCTL_API PropertyScript {
 public:
  std::map<DWORD, SampleGroup> groups;
  std::vector<PropertyCall> calls;
  std::function<void(const PropertyCall&)> onCall;

  // Appends a property to a group's list and answers it for further settings (the reference lives
  // until the group's list next grows).
  SampleProperty& add(DWORD group, std::u16string name, const KVSVariant& value,
                      const KvPropertyInfo& info = KvPropertyInfo());
  // The property of a name in a group; null when the group lacks it.
  SampleProperty* find(DWORD group, const std::u16string& name);
  // The calls of one operation, in order.
  std::vector<PropertyCall> callsOf(const std::string& operation) const;

  HRESULT getProperties(KvsArray<KvsStringW>& names, DWORD group);
  HRESULT getProperty(const KvsStringW& name, DWORD group, KVSVariant& value);
  HRESULT setProperty(const KvsStringW& name, DWORD group, const KVSVariant& value);
  HRESULT getPropertyInfo(const KvsStringW& name, DWORD group, KvPropertyInfo& info);
  // Records a call and runs onCall with it.
  void note(PropertyCall call);
};

// The scriptable property object: a platform object that is a property source only (no entity, no
// database object).
class KVS_KVXCTL_API TestPropertySource : public IKvPropertySource {
 public:
  PropertyScript script;

  HRESULT getProperties(KvsArray<KvsStringW>& names, DWORD group) override;
  HRESULT getProperty(const KvsStringW& name, DWORD group, KVSVariant& value) override;
  HRESULT setProperty(const KvsStringW& name, DWORD group, const KVSVariant& value) override;
  HRESULT getPropertyInfo(const KvsStringW& name, DWORD group, KvPropertyInfo& info) override;

  // The object's reference count.
  LONG refCount() const { return GetKtRefCount(); }

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }
};

// A platform entity with scripted properties: it answers IKvDbEntity (and through it IKvDbObject and
// IKvPropertySource), has a fresh work id, answers the four property operations from script and
// records update (answering updateAnswer). Every other slot it must give answers E_NOTIMPL (the value
// getters: empty texts, 0, 1.0; no document, no owner).
class KVS_KVXCTL_API TestPropertyEntity : public IKvDbEntity {
 public:
  TestPropertyEntity();

  PropertyScript script;
  HRESULT updateAnswer = S_OK;

  HRESULT getProperties(KvsArray<KvsStringW>& names, DWORD group) override;
  HRESULT getProperty(const KvsStringW& name, DWORD group, KVSVariant& value) override;
  HRESULT setProperty(const KvsStringW& name, DWORD group, const KVSVariant& value) override;
  HRESULT getPropertyInfo(const KvsStringW& name, DWORD group, KvPropertyInfo& info) override;
  HRESULT update() override;

  // The object's reference count.
  LONG refCount() const { return GetKtRefCount(); }

#define KVS_PROPERTY_SAMPLE_NOTIMPL(NAME, PARAMS) \
  HRESULT NAME PARAMS override { return E_NOTIMPL; }
  KVS_PROPERTY_SAMPLE_NOTIMPL(writeEnabled, (DWORD))
  KVS_PROPERTY_SAMPLE_NOTIMPL(erase, ())
  KVS_PROPERTY_SAMPLE_NOTIMPL(write, (IKvsStream*))
  KVS_PROPERTY_SAMPLE_NOTIMPL(read, (IKvsStream*))
  KVS_PROPERTY_SAMPLE_NOTIMPL(getCopy, (MComQIPtr<IKvDbObject, &IID_IKvDbObject>&))
  KVS_PROPERTY_SAMPLE_NOTIMPL(AddDependentId, (const kvsWorkID&, bool))
  KVS_PROPERTY_SAMPLE_NOTIMPL(RemoveDependentId, (const kvsWorkID&, bool))
  KVS_PROPERTY_SAMPLE_NOTIMPL(GetDependentIds, (KvsArray<kvsWorkID>&))
  KVS_PROPERTY_SAMPLE_NOTIMPL(removeFromDocument, ())
  KVS_PROPERTY_SAMPLE_NOTIMPL(syncEntity, (const kvsWorkID*))
  KVS_PROPERTY_SAMPLE_NOTIMPL(setGUID, (const GUID&))
  KVS_PROPERTY_SAMPLE_NOTIMPL(getObjectGuid, (kvsWorkID&))
  KVS_PROPERTY_SAMPLE_NOTIMPL(getGUID, (GUID&))
  KVS_PROPERTY_SAMPLE_NOTIMPL(getHandle, (KvsStringW&))
  KVS_PROPERTY_SAMPLE_NOTIMPL(setLayer, (const WCHAR*))
  KVS_PROPERTY_SAMPLE_NOTIMPL(setColor, (DWORD))
  KVS_PROPERTY_SAMPLE_NOTIMPL(setLinetype, (std::int32_t))
  KVS_PROPERTY_SAMPLE_NOTIMPL(setLinetypeName, (const WCHAR*))
  KVS_PROPERTY_SAMPLE_NOTIMPL(setLinetypeScale, (double))
  KVS_PROPERTY_SAMPLE_NOTIMPL(setLineWeight, (std::int32_t))
  KVS_PROPERTY_SAMPLE_NOTIMPL(getHyperlinks, (KvsArray<KvHyperlink>&))
  KVS_PROPERTY_SAMPLE_NOTIMPL(setHyperlinks, (const KvsArray<KvHyperlink>&))
  KVS_PROPERTY_SAMPLE_NOTIMPL(setScale, (double))
  KVS_PROPERTY_SAMPLE_NOTIMPL(setDimScale, (double))
  KVS_PROPERTY_SAMPLE_NOTIMPL(getMatrix, (KvGeMatrix3d&))
  KVS_PROPERTY_SAMPLE_NOTIMPL(transform, (const KvGeMatrix3d&))
  KVS_PROPERTY_SAMPLE_NOTIMPL(getBoundingBox, (kvsBoundBlock&))
  KVS_PROPERTY_SAMPLE_NOTIMPL(getOsnapPoints,
                              (std::int32_t, const KvGePoint3d&, const KvGePoint3d&, KvsArray<KvGePoint3d>&))
  KVS_PROPERTY_SAMPLE_NOTIMPL(getContextMenu, (KvsArray<ContextCommandEntry>&))
  KVS_PROPERTY_SAMPLE_NOTIMPL(explode, (kvsGeomEntArray&))
  KVS_PROPERTY_SAMPLE_NOTIMPL(setVisibility, (std::int32_t))
  KVS_PROPERTY_SAMPLE_NOTIMPL(highlight, (bool, DWORD))
#undef KVS_PROPERTY_SAMPLE_NOTIMPL

  MComQIPtr<IKvDocument, &IID_IKvDocument> getDocument() override { return {}; }
  kvsWorkID getOwnerId() override { return {}; }
  KvsStringW getLayer() override { return {}; }
  DWORD getColor() override { return 0; }
  std::int32_t getLinetype() override { return 0; }
  KvsStringW getLinetypeName() override { return {}; }
  double getLinetypeScale() override { return 1.0; }
  std::int32_t getLineWeight() override { return 0; }
  double getScale() override { return 1.0; }
  double getDimScale() override { return 1.0; }
  double getVisibility(const kvsWorkID*, std::int32_t, void*) override { return 1.0; }

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }
};

}  // namespace kvs::testing
