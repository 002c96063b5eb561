// The recording sub-entity service: sub-entity ids the test declares, every id asked recorded.
#include <KvTyp/Testing/KvTypTesting.h>

#include "testing/KvTypReset.h"

#include <memory>
#include <utility>

namespace kvs::testing::kvtyp {

// Plays the sub-entity service from lists that a test fills: ids with their data, declared
// parents, and marker questions with their answers. The set methods replace the entry of a key
// already listed and append otherwise, while the get methods scan the lists and log each question
// in m_asked or m_markerAsked before searching, so unanswered questions are logged too. An id
// without an entry gives S_FALSE and leaves data unchanged here. reset() empties the answers and
// both logs together.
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

// Finds or creates: an owner, type and index already listed give back their existing id, so asking
// twice yields the same one. These calls are not added to m_asked.
HRESULT RecordingSubentIdent::makeSubentID(const kvsWorkID& owner, std::int32_t type, std::int32_t index,
                                           kvsWorkID& id) {
  kvs::standin::kvtyp::EnsureReset();
  if (owner.isNull()) return E_INVALIDARG;
  for (const auto& [subent, value] : m_subents) {
    if (value.owner == owner && value.type == type && value.index == index) {
      id = subent;
      return S_OK;
    }
  }
  // The new id is generated in a local, so a failure leaves both the list and the caller's id as
  // they were.
  kvsWorkID fresh;
  const HRESULT hr = fresh.Generate();
  if (FAILED(hr)) return hr;
  m_subents.emplace_back(fresh, KvSubentId{owner, type, index});
  id = fresh;
  return S_OK;
}

void RecordingSubentIdent::setSubent(const kvsWorkID& id, const KvSubentId& data) {
  for (auto& entry : m_subents) {
    if (!(entry.first == id)) continue;
    entry.second = data;
    return;
  }
  m_subents.emplace_back(id, data);
}

// A declared parent takes precedence over the owner in m_subents, and one declared null ends the
// search with S_FALSE even if an owner is known. The refKey handed out still belongs to the list
// entry: it lasts until that entry is replaced or reset() runs.
HRESULT RecordingSubentIdent::getSubentParent(const kvsWorkID& id, kvsWorkID& parentId,
                                              const KvFEVRefKeyData*& refKey) {
  kvs::standin::kvtyp::EnsureReset();
  m_asked.push_back(id);
  parentId = kvsWorkID();
  refKey = nullptr;
  for (const Parent& parent : m_parents) {
    if (!(parent.id == id)) continue;
    if (parent.parentId.isNull()) return S_FALSE;
    parentId = parent.parentId;
    refKey = parent.refKey.get();
    return S_OK;
  }
  for (const auto& [subent, value] : m_subents) {
    if (!(subent == id) || value.owner.isNull()) continue;
    parentId = value.owner;
    return S_OK;
  }
  return S_FALSE;
}

void RecordingSubentIdent::setSubentParent(const kvsWorkID& id, const kvsWorkID& parentId,
                                           const KvFEVRefKeyData* refKey) {
  // The key is copied, so the caller's object need not outlive this call.
  std::shared_ptr<const KvFEVRefKeyData> key = refKey ? std::make_shared<KvFEVRefKeyData>(*refKey) : nullptr;
  for (Parent& parent : m_parents) {
    if (!(parent.id == id)) continue;
    parent.parentId = parentId;
    parent.refKey = std::move(key);
    return;
  }
  m_parents.push_back(Parent{id, parentId, std::move(key)});
}

void RecordingSubentIdent::reset() {
  m_subents.clear();
  m_parents.clear();
  m_asked.clear();
  m_markerIds.clear();
  m_markerAsked.clear();
}

// ---- Sub-entity ids from markers ----

namespace {

bool SameQuestion(const RecordingSubentIdent::MarkerQuestion& a, const RecordingSubentIdent::MarkerQuestion& b) {
  return a.leafId == b.leafId && a.marker == b.marker && a.code == b.code;
}

}  // namespace

HRESULT RecordingSubentIdent::getSubentIdByMarker(const kvsWorkID& leafId, std::int64_t marker, std::int32_t code,
                                                  kvsWorkID& id) {
  kvs::standin::kvtyp::EnsureReset();
  const MarkerQuestion question{leafId, marker, code};
  m_markerAsked.push_back(question);
  for (const auto& [known, answer] : m_markerIds) {
    if (!SameQuestion(known, question)) continue;
    id = answer;
    return S_OK;
  }
  // Unlike getSubentDataByID, a miss overwrites the output, here with a null id.
  id = kvsWorkID();
  return S_FALSE;
}

void RecordingSubentIdent::setSubentIdByMarker(const kvsWorkID& leafId, std::int64_t marker, std::int32_t code,
                                               const kvsWorkID& id) {
  const MarkerQuestion question{leafId, marker, code};
  for (auto& entry : m_markerIds) {
    if (!SameQuestion(entry.first, question)) continue;
    entry.second = id;
    return;
  }
  m_markerIds.emplace_back(question, id);
}

}  // namespace kvs::testing::kvtyp
