// The platform's own property carrier: rows of (English name, group, description, value) kept in the
// order they were added, answered through the property-source operations.
//
// Implementation notes: a name is looked up exactly; where a name was added twice the first row answers.
// A group selects the rows whose group shares a bit with it; group 0 selects every row. Before binding
// the carrier answers its own interface id as its kind and the null work id.
#include "objects/KvPropertyCarrier.h"

#include <IKvObjects.h>
#include <KVSTypes.h>
#include <KvTyp/KvTypValues.h>
#include <KvsArray.h>
#include <KvsIds.h>
#include <KvsStrings.h>

#include <vector>

namespace {

class KvPlatformPropertyCarrier final : public IKvPropertyCarrier {
 public:
  // ---- IKvPropertySource ----
  HRESULT getProperties(KvsArray<KvsStringW>& names, DWORD group) override {
    names.RemoveAll();
    for (const Row& row : m_rows)
      if (Selects(group, row.group)) names.Add(row.name);
    return S_OK;
  }
  HRESULT getProperty(const KvsStringW& name, DWORD /*group*/, KVSVariant& value) override {
    const Row* row = Find(name);
    if (!row) return E_FAIL;
    value = row->value;
    return S_OK;
  }
  HRESULT setProperty(const KvsStringW& name, DWORD /*group*/, const KVSVariant& value) override {
    Row* row = Find(name);
    if (!row) return E_FAIL;
    row->value = value;
    return S_OK;
  }
  HRESULT getPropertyInfo(const KvsStringW& name, DWORD /*group*/, KvPropertyInfo& info) override {
    const Row* row = Find(name);
    if (!row) return E_FAIL;
    info = row->info;
    return S_OK;
  }

  // ---- IKvPropertyCarrier ----
  HRESULT bind(const kvsWorkID& id, const GUID& kindId) override {
    m_id = id;
    m_key = kindId;
    return S_OK;
  }
  HRESULT AddProperty(const KvsStringW& name, DWORD group, const KvPropertyInfo& info,
                      const KVSVariant& value) override {
    m_rows.push_back(Row{name, group, info, value});
    return S_OK;
  }
  void clear() override { m_rows.clear(); }
  bool isEmpty() override { return m_rows.empty(); }

  // ---- IKvObject ----
  const IID* getTypeID() override { return &m_key; }
  const kvsWorkID& getWorkID() override { return m_id; }

 private:
  struct Row {
    KvsStringW name;
    DWORD group;
    KvPropertyInfo info;
    KVSVariant value;
  };

  static bool Selects(DWORD asked, DWORD group) { return asked == 0 || (asked & group) != 0; }
  Row* Find(const KvsStringW& name) {
    for (Row& row : m_rows)
      if (row.name == name) return &row;
    return nullptr;
  }

  GUID m_key = IID_IKvPropertyCarrier;
  kvsWorkID m_id;
  std::vector<Row> m_rows;
};

}  // namespace

namespace kvs::standin::kvtyp {

HRESULT MakePropertyCarrier(IKvObject** object) {
  if (!object) return E_POINTER;
  *object = static_cast<IKvPropertyCarrier*>(new KvPlatformPropertyCarrier());
  return S_OK;
}

}  // namespace kvs::standin::kvtyp
