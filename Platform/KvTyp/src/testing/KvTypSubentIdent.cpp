// The recording sub-entity service: sub-entity ids the test declares, every id asked recorded.
#include <KvTyp/Testing/KvTypTesting.h>

#include "testing/KvTypReset.h"

namespace kvs::testing::kvtyp {

HRESULT RecordingSubentIdent::getSubentDataByID(const kvsWorkID& id, KvSubentId& data) {
  kvs::standin::kvtyp::EnsureReset();
  m_asked.push_back(id);
  for (const auto& [subent, value] : m_subents) {
    if (!(subent == id)) continue;
    data = value;
    return S_OK;
  }
  return S_FALSE;
}

void RecordingSubentIdent::setSubent(const kvsWorkID& id, const KvSubentId& data) {
  for (auto& entry : m_subents) {
    if (!(entry.first == id)) continue;
    entry.second = data;
    return;
  }
  m_subents.emplace_back(id, data);
}

void RecordingSubentIdent::reset() {
  m_subents.clear();
  m_asked.clear();
}

}  // namespace kvs::testing::kvtyp
