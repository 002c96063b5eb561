// The standard property carrier: the platform's property source for a plain host entity whose key has
// an entry in the standard property table. It lists the General names and the key's names and reads
// the values through the table's getters, either on every read or once per block into its value list
// (while gbCacheStdProperties is on). Any interface it does not carry is asked of the platform object
// of the same entity.
#pragma once

#include <IKvObjects.h>
#include <KVSTypes.h>
#include <KvTyp/KvTypValues.h>
#include <KvsArray.h>
#include <KvsIds.h>
#include <KvsPtr.h>
#include <KvsStrings.h>
#include <Windows/Com.h>

#include <Host/AcDb.h>

class CKvStdPropertyCarrier final : public IKvPropertyCarrier {
 public:
  CKvStdPropertyCarrier() = default;

  // A new carrier bound to the host entity of workId under key, as its IKvObject part with one reference
  // held by the answer.
  static MComQIPtr<IKvObject, &IID_IKvObject> Create(REFGUID key, const kvsWorkID& workId);

  // ---- IKvPropertySource ----
  // Group 0x1000: the General names (for the six thickness keys the eight in place of the list, for any
  // other key the first seven appended); group 0x2000: the key's names appended. S_OK always.
  HRESULT getProperties(KvsArray<KvsStringW>& names, DWORD group) override;
  // The value of a name of the General group (0x1000, read first when both bits are set) or of the
  // key's group (0x2000); E_FAIL for a name, group or key without an entry or an entity that does not open.
  HRESULT getProperty(const KvsStringW& name, DWORD group, KVSVariant& value) override;
  HRESULT setProperty(const KvsStringW& /*name*/, DWORD /*group*/, const KVSVariant& /*value*/) override {
    return E_NOTIMPL;
  }
  // The table's description of the name; "Path" of a block reference to a block that is not an external
  // reference is also hidden and disabled. E_FAIL for a name without a description.
  HRESULT getPropertyInfo(const KvsStringW& name, DWORD group, KvPropertyInfo& info) override;

  // ---- IKvPropertyCarrier ----
  // The host id linked to the work id (null when it has none) and the key. S_OK.
  HRESULT bind(const kvsWorkID& id, const GUID& kindId) override;
  HRESULT AddProperty(const KvsStringW& /*name*/, DWORD /*group*/, const KvPropertyInfo& /*info*/,
                      const KVSVariant& /*value*/) override {
    return E_NOTIMPL;
  }
  void clear() override { m_values.RemoveAll(); }
  bool isEmpty() override { return m_values.GetSize() == 0; }

  // ---- IKvObject ----
  // The carrier's own interfaces, then the platform object of the same entity.
  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  // The key: the carrier answers as the kind of object it describes.
  const IID* getTypeID() override { return &m_key; }
  // The work id of the host entity, made when it has none; each carrier keeps its own.
  const kvsWorkID& getWorkID() override;
  // The carrier's own answer, else the platform object's.
  bool isKindOf(REFIID id) override;

  GUID m_key{};
  AcDbObjectId m_id;
  // General values at 0 to count - 1 (count 8 for the six thickness keys, else 7), then the key's own.
  KvsArray<KVSVariant> m_values;

 private:
  // Fills the blocks of the group that are still missing; E_FAIL when the key has no entry or the
  // entity does not open.
  HRESULT FillValues(DWORD group);
  // The platform object of the bound entity through the native gate; none while the object manager's
  // mode or its suspended state is set.
  MComQIPtr<IKvObject, &IID_IKvObject> PlatformObject();

  kvsWorkID m_workId;
};
