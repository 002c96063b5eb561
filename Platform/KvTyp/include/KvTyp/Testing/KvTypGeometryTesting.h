// Test control of KvTyp's geometry services: the answers of the object geometry reference's osnap query
// and a 3D server that answers part ids.
#pragma once

#include <IKvModeler.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/KvTypGeometry.h>

#include <map>
#include <utility>
#include <vector>

namespace kvs::testing::kvtyp {

// One kvsObjGeomRef::getOsnapPoints call: the reference and the arguments.
struct GeomRefOsnapCall {
  kvsWorkID id;
  KvGeMatrix3d transform;
  std::int32_t mode = 0;
  KvGePoint3d pickPoint;
  KvGePoint3d lastPoint;
  double value = 0.0;
};

// What every kvsObjGeomRef::getOsnapPoints answers in the current test (reset before each test): the
// code (S_FALSE unless set) and, with a success, the points appended. Each call is recorded in calls.
struct GeomRefOsnapAnswers {
  HRESULT answer = S_FALSE;
  std::vector<KvGePoint3d> points;
  std::vector<GeomRefOsnapCall> calls;
};
KVS_KVTYP_API GeomRefOsnapAnswers& geomRefOsnaps();

// One GetSubentGeometry call: the composite id and the flags.
struct SubentGeometryCall {
  kvsComplexWorkID id;
  DWORD flags = 0;
};

// A 3D server double. getBodyPartIds answers from its table: (body, mask) → ids, S_OK with the ids, and
// the default (ids emptied, E_NOTIMPL) for a pair without an entry; each call is recorded as (body,
// mask). GetSubentGeometry (slot 14) records each call in subentCalls and journals it to
// "kvtyp.3dserver" as "GetSubentGeometry <target id's Data1> <flags>"; it answers subentGeometry with
// subentAnswer (S_OK; geometry null on a failure). While it lives it is gp3dServer; its destructor puts
// the previous server back.
class KVS_KVTYP_API PartIdServer : public m3dServer {
 public:
  PartIdServer();
  ~PartIdServer();
  PartIdServer(const PartIdServer&) = delete;
  PartIdServer& operator=(const PartIdServer&) = delete;

  HRESULT getBodyPartIds(const kvsWorkID& body, DWORD mask, KvsArray<kvsWorkID>& ids) override;
  HRESULT GetSubentGeometry(const kvsComplexWorkID& id, DWORD flags, KvsEntityGeometry& geometry) override;

  KvsEntityGeometry subentGeometry;
  HRESULT subentAnswer = S_OK;
  std::vector<SubentGeometryCall> subentCalls;

  void setPartIds(const kvsWorkID& body, DWORD mask, std::vector<kvsWorkID> ids) {
    m_parts[{body, mask}] = std::move(ids);
  }
  const std::vector<std::pair<kvsWorkID, DWORD>>& calls() const { return m_calls; }

 private:
  struct Less {
    bool operator()(const std::pair<kvsWorkID, DWORD>& a, const std::pair<kvsWorkID, DWORD>& b) const;
  };
  m3dServer* m_previous;
  std::map<std::pair<kvsWorkID, DWORD>, std::vector<kvsWorkID>, Less> m_parts;
  std::vector<std::pair<kvsWorkID, DWORD>> m_calls;
};

}  // namespace kvs::testing::kvtyp
