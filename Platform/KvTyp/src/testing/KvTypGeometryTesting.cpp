// The answers of the object geometry reference's osnap query, and the 3D server double.
#include <KvTyp/Testing/KvTypGeometryTesting.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include <cstring>

namespace kvs::testing::kvtyp {

// Holds scripted answers for geometry queries and a 3D server that can stand in for the global
// one. The osnap answers live in one static object, returned by reference and replaced with fresh
// defaults at each reset. The server installs itself for its lifetime.
GeomRefOsnapAnswers& geomRefOsnaps() {
  static GeomRefOsnapAnswers answers;
  static bool registered = false;
  if (!registered && kvs::testing::active()) {
    registered = true;
    kvs::testing::registerReset(kvs::testing::ResetOrder::KvTyp, "kvtyp.geomRefOsnaps",
                                [] { answers = GeomRefOsnapAnswers(); });
  }
  return answers;
}

// Remembers the server it replaces, so nested instances must be destroyed in reverse order for
// gp3dServer to be restored correctly.
PartIdServer::PartIdServer() : m_previous(gp3dServer) { gp3dServer = this; }

PartIdServer::~PartIdServer() { gp3dServer = m_previous; }

bool PartIdServer::Less::operator()(const std::pair<kvsWorkID, DWORD>& a,
                                    const std::pair<kvsWorkID, DWORD>& b) const {
  // Orders by the id's bytes, then by mask, so one body can have separate parts for each mask.
  const int order = std::memcmp(&a.first.guid, &b.first.guid, sizeof(GUID));
  if (order != 0) return order < 0;
  return a.second < b.second;
}

HRESULT PartIdServer::getBodyPartIds(const kvsWorkID& body, DWORD mask, KvsArray<kvsWorkID>& ids) {
  m_calls.emplace_back(body, mask);
  const auto found = m_parts.find({body, mask});
  // Pairs the test did not set up go to the base class.
  if (found == m_parts.end()) return m3dServer::getBodyPartIds(body, mask, ids);
  ids.RemoveAll();
  for (const kvsWorkID& id : found->second) ids.Add(id);
  return S_OK;
}

HRESULT PartIdServer::GetSubentGeometry(const kvsComplexWorkID& id, DWORD flags, KvsEntityGeometry& geometry) {
  subentCalls.push_back({id, flags});
  kvs::testing::record("kvtyp.3dserver", "GetSubentGeometry",
                       std::to_string(id.getTargetId().guid.Data1) + " " + std::to_string(flags));
  // Cleared first, so a failing answer leaves null geometry.
  geometry.setNull();
  if (FAILED(subentAnswer)) return subentAnswer;
  geometry = subentGeometry;
  return subentAnswer;
}

}  // namespace kvs::testing::kvtyp
