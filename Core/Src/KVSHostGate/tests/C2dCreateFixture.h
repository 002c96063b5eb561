// The 2D constraints manager's creation fixture: recording creation steps (each call kept with its
// operands, the answer and an effect set by the test), infos on three model-space lines, a block
// referenced twice, and an in-place block edit.
#pragma once

#include "C2dConstrManFixture.h"

#include <Host/AcDbBlockReference.h>
#include <Host/AcDbLongTransaction.h>
#include <Host/Testing/AppServicesTesting.h>
#include <Host/Testing/HostTesting.h>
#include <KvTyp/Testing/KvTypInputTesting.h>
#include <Windows/Com.h>
#include <Windows/Strings.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace kvs::testing::gate::create {

using Man = C2dCreationSteps::Man;
using Id = C2dCreationSteps::Id;
using Pt = C2dCreationSteps::Pt;
using Out = C2dCreationSteps::Out;
using Kind = C2dCreationSteps::Kind;

// One call of a creation step as it arrived.
struct StepCall {
  std::string step;
  int kind = -1;  // the host kind, or 1/0 for horizontal/radial flags; -1 without
  std::vector<Id> ids{};
  std::vector<Pt> pts{};
  std::vector<int> idx{};
  std::optional<double> value{};
  std::optional<Pt> dimPos{};
};

inline std::vector<StepCall> gCalls;
inline HRESULT gAnswer = S_OK;
inline bool gThrowOther = false;
// What a step does besides recording (make a real constraint, a variable).
inline std::function<void(Man&, Out&, AcDbObjectId*)> gEffect;

inline HRESULT Answer(Man& man, Out& out, AcDbObjectId* var, StepCall call) {
  gCalls.push_back(std::move(call));
  if (gThrowOther) throw std::runtime_error("step");
  if (gEffect) gEffect(man, out, var);
  return gAnswer;
}

// An effect: a real fix constraint on edge 1 of the last call's first operand, in the manager's group,
// handed out as the step's constraint.
inline void FixFirstOperand(Man& man, Out& out) {
  AcDbAssoc2dConstraintGroup* group = nullptr;
  ASSERT_EQ(acdbOpenObject(group, man.groupHostId(), AcDb::kForWrite), Acad::eOk);
  const AcDbFullSubentPath path(gIdsManager.getIdByKvsId(gCalls.back().ids[0].getTargetId()), AcDb::kEdgeSubentType,
                                1);
  AcConstrainedGeometry* node = nullptr;
  group->addConstrainedGeometry(path, node);
  AcArray<AcDbFullSubentPath> paths;
  paths.append(path);
  AcGeomConstraint* made = nullptr;
  EXPECT_EQ(group->addGeometricalConstraint(AcGeomConstraint::kFix, paths, &made), Acad::eOk);
  out = made;
  group->close();
}

inline C2dCreationSteps RecordingSteps() {
  C2dCreationSteps s{};
  s.coincident = [](Man& m, const Id& a, const Id& b, const Pt& p, const Pt& q, int i, int j, Out& o) {
    return Answer(m, o, nullptr, {"coincident", -1, {a, b}, {p, q}, {i, j}});
  };
  s.twoEdges = [](Man& m, Kind k, const Id& a, const Id& b, const Pt& p, const Pt& q, int i, int j, Out& o) {
    return Answer(m, o, nullptr, {"twoEdges", k, {a, b}, {p, q}, {i, j}});
  };
  s.horizOrVert = [](Man& m, Kind k, const Id& a, const Pt& p, int i, Out& o) {
    return Answer(m, o, nullptr, {"horizOrVert", k, {a}, {p}, {i}});
  };
  s.horizOrVert2Pts = [](Man& m, Kind k, const Id& a, const Id& b, const Pt& p, const Pt& q, int i, int j, Out& o) {
    return Answer(m, o, nullptr, {"horizOrVert2Pts", k, {a, b}, {p, q}, {i, j}});
  };
  s.fix = [](Man& m, const Id& a, const Pt& p, int i, Out& o) { return Answer(m, o, nullptr, {"fix", -1, {a}, {p}, {i}}); };
  s.smooth = [](Man& m, const Id& a, const Id& b, const Pt& p, const Pt& q, int i, int j, Out& o) {
    return Answer(m, o, nullptr, {"smooth", -1, {a, b}, {p, q}, {i, j}});
  };
  s.symmetric = [](Man& m, const Id& a, const Id& b, const Id& c, const Pt& p, const Pt& q, const Pt& r, int i, int j,
                   int k, Out& o) { return Answer(m, o, nullptr, {"symmetric", -1, {a, b, c}, {p, q, r}, {i, j, k}}); };
  s.equalGeom = [](Man& m, const Id& a, const Id& b, const Pt& p, const Pt& q, int i, int j, Out& o) {
    return Answer(m, o, nullptr, {"equalGeom", -1, {a, b}, {p, q}, {i, j}});
  };
  s.alignedDim = [](Man& m, double v, const Id& a, const Id& b, const Pt& p, const Pt& q, int i, int j,
                    AcDbObjectId& var, Out& o) {
    return Answer(m, o, &var, {"alignedDim", -1, {a, b}, {p, q}, {i, j}, v});
  };
  s.alignedDim1Ent = [](Man& m, double v, const Id& a, const Pt& p, int i, AcDbObjectId& var, Out& o) {
    return Answer(m, o, &var, {"alignedDim1Ent", -1, {a}, {p}, {i}, v});
  };
  s.horizVertDim = [](Man& m, double v, const Id& a, const Id& b, const Pt& p, const Pt& q, int i, int j, bool h,
                      AcDbObjectId& var, Out& o) {
    return Answer(m, o, &var, {"horizVertDim", h ? 1 : 0, {a, b}, {p, q}, {i, j}, v});
  };
  s.rotatedDim1Ent = [](Man& m, double v, const Id& a, const Pt& p, int i, bool h, AcDbObjectId& var, Out& o) {
    return Answer(m, o, &var, {"rotatedDim1Ent", h ? 1 : 0, {a}, {p}, {i}, v});
  };
  s.radialOrDiamDim = [](Man& m, double v, bool r, const Id& a, const Pt& p, int i, AcDbObjectId& var, Out& o) {
    return Answer(m, o, &var, {"radialOrDiamDim", r ? 1 : 0, {a}, {p}, {i}, v});
  };
  s.arcAngularDim = [](Man& m, double v, const Id& a, const Pt& p, int i, const Pt& d, AcDbObjectId& var, Out& o) {
    return Answer(m, o, &var, {"arcAngularDim", -1, {a}, {p}, {i}, v, d});
  };
  s.twoLineAngularDim = [](Man& m, double v, const Id& a, const Id& b, const Pt& p, const Pt& q, int i, int j,
                           const Pt& d, AcDbObjectId& var, Out& o) {
    return Answer(m, o, &var, {"twoLineAngularDim", -1, {a, b}, {p, q}, {i, j}, v, d});
  };
  s.threePointAngularDim = [](Man& m, double v, const Id& a, const Id& b, const Id& c, const Pt& p, const Pt& q,
                              const Pt& r, int i, int j, int k, const Pt& d, AcDbObjectId& var, Out& o) {
    return Answer(m, o, &var, {"threePointAngularDim", -1, {a, b, c}, {p, q, r}, {i, j, k}, v, d});
  };
  return s;
}

inline std::string GuidText(const kvsWorkID& id) {
  WCHAR text[40] = {};
  StringFromGUID2(id.guid, text, 40);
  return kvs::standin::ToUtf8(text);
}

class C2dCreateTest : public kvs::testing::gate::C2dConstrManTest {
 protected:
  void SetUp() override {
    C2dConstrManTest::SetUp();
    gCalls.clear();
    gAnswer = S_OK;
    gThrowOther = false;
    gEffect = nullptr;
    SetC2dCreationSteps(RecordingSteps());
    m_lines = {AddLine(), AddLine(), AddLine()};
    // A block with two lines, referenced twice from model space.
    m_block = AddBlock(u"B");
    m_inner = {Append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0)), m_block),
               Append(new AcDbLine(AcGePoint3d(0, 1, 0), AcGePoint3d(1, 0, 0)), m_block)};
    m_refs = {Append(new AcDbBlockReference(AcGePoint3d(), m_block)),
              Append(new AcDbBlockReference(AcGePoint3d(5, 0, 0), m_block))};
    kvs::testing::journal("host.undo").clear();
  }
  void TearDown() override {
    gEffect = nullptr;
    if (m_document) {
      EndBlockEdit();
      kvs::testing::host::closeDocument(m_document);
      acdbHostApplicationServices()->setWorkingDatabase(m_db);
    }
    C2dConstrManTest::TearDown();
  }
  // An in-place block edit of the ids runs (in a document of its own, made current; the working
  // drawing stays).
  void BeginBlockEdit(const std::vector<AcDbObjectId>& workSet) {
    if (!m_document) m_document = kvs::testing::host::openDocument(u"Edit.dwg");
    ASSERT_NE(m_document, nullptr);
    acdbHostApplicationServices()->setWorkingDatabase(m_db);
    kvs::testing::host::beginLongTransaction(m_document, workSet);
    m_blockEdit = true;
  }
  void EndBlockEdit() {
    if (m_blockEdit) kvs::testing::host::endLongTransaction(m_document);
    m_blockEdit = false;
  }
  // An info of the kind on the model-space lines given by index (three at most).
  Kvs2dConstraintInfo Info(std::int32_t type, std::vector<int> lines) const {
    Kvs2dConstraintInfo info;
    info.type = type;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      info.idObject[i] = Complex({m_lines[static_cast<std::size_t>(lines[i])]});
      info.ptRefOnObj[i] = KvGePoint3d(static_cast<double>(i) + 1, 0, 0);
      info.idxPolylineSegment[i] = static_cast<int>(i) + 10;
    }
    info.ptDimPos = KvGePoint3d(7, 8, 0);
    return info;
  }
  // The manager bound to the current space (its group made).
  C2dConstrMan* BoundManager() {
    C2dConstrMan* manager = NewManager();
    EXPECT_EQ(manager->init(kvsWorkID(), true), S_OK);
    kvs::testing::journal("host.undo").clear();
    return manager;
  }

  AcApDocument* m_document = nullptr;
  bool m_blockEdit = false;
  std::vector<AcDbObjectId> m_lines;
  AcDbObjectId m_block;
  std::vector<AcDbObjectId> m_inner, m_refs;
};

}  // namespace kvs::testing::gate::create
