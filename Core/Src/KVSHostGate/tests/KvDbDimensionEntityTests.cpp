// The dimension adapter's entity slots: explode, the effective scale, the scale and matrix slots, the
// visibility test, the current scales and the attaching of the association container.
#include "Dimensions/KvDimensionPieces.h"
#include "KvDbDimensionSinkProbe.h"
#include "KvDbDimensionTestFixture.h"

#include <Host/AcDbDimensions.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/Testing/HostTesting.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <Windows/Com.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::AttachProbeDimension;
using kvs::testing::gate::ProbeDimension;

constexpr std::int32_t kParamDimensionScale = 1035;

class DimensionEntityTest : public kvs::testing::gate::DbDimensionTest {
 protected:
  void SetUp() override {
    DbDimensionTest::SetUp();
    if (HasFatalFailure()) return;
    m_previousStyles = gpKvStyleManager;
    gpKvStyleManager = &kvs::testing::kvtyp::styleManager();
    m_probe = AttachProbeDimension(m_adapter.p);
    m_sink = m_probe;
  }
  void TearDown() override {
    SetDimAssocAttachHook(nullptr);
    s_attachCalls.clear();
    gpKvStyleManager = m_previousStyles;
    m_probe = nullptr;
    DbDimensionTest::TearDown();
  }

  IKvDbEntity* Entity() const { return static_cast<IKvDbEntity*>(m_adapter.p); }

  // Records each attach: "<handle> <entry> <create> <adapter's work id matches> <open for write>".
  static HRESULT RecordAttach(AcDbDimension* pDim, IKvObject* adapter, const WCHAR* entry, bool create) {
    std::string call = pDim ? Handle(pDim->objectId()) : "null";
    call += " " + kvs::standin::ToUtf8(entry) + (create ? " create" : " find");
    call += adapter && adapter->getWorkID() == s_adapterId ? " adapter" : " other";
    call += pDim && pDim->isWriteEnabled() ? " write" : " read";
    s_attachCalls.push_back(call);
    return S_OK;
  }
  static std::string Handle(const AcDbObjectId& id) {
    ACHAR text[32] = u"";
    id.handle().getIntoAsciiBuffer(text, 32);
    return kvs::standin::ToUtf8(text);
  }

  IKvStyleManager* m_previousStyles = nullptr;
  ProbeDimension* m_probe = nullptr;  // held by the adapter
  static inline std::vector<std::string> s_attachCalls;
  static inline kvsWorkID s_adapterId;
};

// The pieces of the dimension's block, in world coordinates, each with its layer; appended to what the
// list held; the host dimension closed again.
TEST_F(DimensionEntityTest, ExplodeGivesTheBlockPieces) {
  kvsGeomEntArray pieces;
  pieces.Add(KvsEntityGeometry());
  ASSERT_EQ(m_adapter->explode(pieces), S_OK);
  ASSERT_GT(pieces.GetSize(), 3);
  EXPECT_TRUE(pieces[0].isNull());
  // The extension lines run from near their points up past the dimension line at y = 4.
  bool firstExtension = false, secondExtension = false, dimensionLine = false;
  for (int i = 1; i < pieces.GetSize(); ++i) {
    KvsStringW layer;
    EXPECT_TRUE(pieces[i].getSProperty(kGEP_LayerName, layer) && layer == KvsStringW(u"0")) << i;
    if (pieces[i].geometryType() != KvsEntityGeometry::kLine) continue;
    const KvGePoint3d s = pieces[i].line().startPoint(), e = pieces[i].line().endPoint();
    firstExtension |= std::fabs(s.x) < 1e-9 && std::fabs(e.x) < 1e-9 && std::fmax(s.y, e.y) >= 4.0;
    secondExtension |= std::fabs(s.x - 10) < 1e-9 && std::fabs(e.x - 10) < 1e-9 && std::fmax(s.y, e.y) >= 4.0;
    dimensionLine |= std::fabs(s.y - 4) < 1e-9 && std::fabs(e.y - 4) < 1e-9;
  }
  EXPECT_TRUE(firstExtension);
  EXPECT_TRUE(secondExtension);
  EXPECT_TRUE(dimensionLine);
  EXPECT_TRUE(kvs::testing::gate::IsClosed(m_dimId));
}

// A host object that does not open, or that does not explode, gives E_FAIL and nothing.
TEST_F(DimensionEntityTest, ExplodeFailures) {
  struct Case {
    const char* what;
    std::function<void()> setup;
  } cases[] = {
      {"unbound", [&] { m_adapter->m_acadId = KvsHostObjectId(); }},
      {"erased", [&] { Erase(m_dimId); }},
      {"open refused", [&] { kvs::testing::host::failOpen(m_dimId, Acad::eWasOpenForWrite); }},
      {"no explode", [&] {
         auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0));
         m_adapter->m_acadId = Append(line);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_dimId = AppendDimension();
    m_adapter->m_acadId = m_dimId;
    c.setup();
    kvsGeomEntArray pieces;
    pieces.Add(KvsEntityGeometry());
    EXPECT_EQ(m_adapter->explode(pieces), E_FAIL);
    EXPECT_EQ(pieces.GetSize(), 1);
    kvs::testing::faults().clear();
  }
}

// The host dimension's effective DIMSCALE while the work id leads to it; the stored scale when that
// is 0 or there is no host object; 1.0, reported, for an object that is no dimension.
TEST_F(DimensionEntityTest, ScaleFromTheHostDimension) {
  kvs::testing::kvtyp::defParams().setParam(kParamDimensionScale, 0);
  auto* record = new AcDbDimStyleTableRecord;
  ASSERT_EQ(record->setDimscale(0), Acad::eOk);
  const AcDbObjectId style = AddRecord(&AcDbDatabase::getDimStyleTable, record, u"ZeroScale");
  ASSERT_EQ(m_db->setDimscale(0), Acad::eOk);
  struct Case {
    const char* what;
    std::function<void()> setup;
    double expected;
    bool reported;
  } cases[] = {
      {"own DIMSCALE",
       [&] { WithHostDimension(AcDb::kForWrite, [](AcDbDimension* d) { EXPECT_EQ(d->setDimscale(2.5), Acad::eOk); }); },
       2.5, false},
      {"DIMSCALE 0, style and drawing 0",
       [&] {
         WithHostDimension(AcDb::kForWrite, [&](AcDbDimension* d) {
           EXPECT_EQ(d->setDimensionStyle(style), Acad::eOk);
           EXPECT_EQ(d->setDimscale(0), Acad::eOk);
         });
       },
       3.0, false},
      {"work id without a host object", [&] { m_adapter->m_ID = kvs::testing::gate::NewWorkId(); }, 3.0, false},
      {"host object no dimension", [&] { Bind(Append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)))); },
       1.0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bind(m_dimId = AppendDimension());
    m_adapter->m_dimScale = 3.0;
    c.setup();
    EXPECT_EQ(Entity()->getScale(), c.expected);
    EXPECT_EQ(Logged("RETERRIF3 marco, expr: !pDim "), c.reported);
    EXPECT_TRUE(kvs::testing::gate::IsClosed(m_dimId));
  }
}

// Slots 15 and 17 set "Scale" and "DimScale" through this adapter's property source (so a refused
// update refuses both), slot 18 answers the stored scale.
TEST_F(DimensionEntityTest, ScaleSlots) {
  IKvDbEntity* entity = Entity();
  m_adapter->m_dimScale = 1.0;
  EXPECT_EQ(entity->setScale(2.0), S_OK);
  EXPECT_EQ(entity->getDimScale(), 2.0);
  EXPECT_EQ(m_probe->notices, std::vector<std::string>{"2 OldScale=1 (type 4)"});
  EXPECT_EQ(entity->setDimScale(4.0), S_OK);
  EXPECT_EQ(entity->getDimScale(), 4.0);
  EXPECT_EQ(m_probe->notices.size(), 1u);

  m_adapter->m_lStatus |= KVS_DB_UPDATE_REFUSED;
  EXPECT_EQ(entity->setScale(5.0), KVS_E_CHANGE_REFUSED);
  EXPECT_EQ(entity->setDimScale(5.0), KVS_E_CHANGE_REFUSED);
  EXPECT_EQ(entity->getDimScale(), 4.0);
}

// Slot 19 is the platform dimension's matrix (the identity and E_FAIL without one); slot 37 the identity
// with E_NOTIMPL; slot 40 true below a visibility of 0.01.
TEST_F(DimensionEntityTest, MatrixAndVisibilitySlots) {
  const KvGeMatrix3d moved = KvGeMatrix3d::translation(KvGeVector3d(1, 2, 3));
  struct Case {
    const char* what;
    std::function<void()> setup;
    HRESULT answer;
    bool identity;
  } cases[] = {
      {"placement", [&] { m_probe->matrix = moved; }, S_OK, false},
      {"none kept", [] {}, E_NOTIMPL, true},
      {"no platform dimension",
       [&] {
         m_adapter->m_pSink = nullptr;
         m_probe = nullptr;
         m_sink = nullptr;
       },
       E_FAIL, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeAdapter();
    m_probe = AttachProbeDimension(m_adapter.p);
    m_sink = m_probe;
    c.setup();
    KvGeMatrix3d matrix = moved;
    EXPECT_EQ(Entity()->getMatrix(matrix), c.answer);
    EXPECT_EQ(matrix.isIdentity(), c.identity);
    if (!c.identity) {
      EXPECT_TRUE(matrix.isEqualTo(moved));
    }
  }

  KvGeMatrix3d block = moved;
  EXPECT_EQ(Entity()->getBlockTransform(block), E_NOTIMPL);
  EXPECT_TRUE(block.isIdentity());

  EXPECT_EQ(Entity()->setVisibility(0), S_OK);
  EXPECT_TRUE(Entity()->isInvisible(nullptr, 0, nullptr));
  EXPECT_EQ(Entity()->setVisibility(1), S_OK);
  EXPECT_FALSE(Entity()->isInvisible(nullptr, 0, nullptr));
}

// The current scales come from the style manager, asked without and then with the drawing flag.
TEST_F(DimensionEntityTest, ResetScalesAsksTheStyleManager) {
  kvs::testing::kvtyp::RecordingStyleManager& styles = kvs::testing::kvtyp::styleManager();
  ASSERT_EQ(styles.SetCurrentScale(2.0, false), S_OK);
  ASSERT_EQ(styles.SetCurrentScale(4.0, true), S_OK);
  kvs::testing::journal("kvtyp.style").clear();
  EXPECT_EQ(m_adapter->resetScales(), S_OK);
  EXPECT_EQ(m_adapter->m_currentScales[0], 2.0);
  EXPECT_EQ(m_adapter->m_currentScales[1], 4.0);
  EXPECT_EQ(kvs::testing::journal("kvtyp.style").lines(),
            (std::vector<std::string>{"GetCurrentScale 0", "GetCurrentScale 1"}));
}

// The container is attached under "KV_XOBJECT1", with creation, on the host dimension open for write,
// once per change of the change counter and only while the attached flag is clear; S_OK always.
TEST_F(DimensionEntityTest, AttachAssociationsOncePerChange) {
  SetDimAssocAttachHook(&RecordAttach);
  s_adapterId = m_adapter->m_ID;
  const std::string attached = Handle(m_dimId) + " KV_XOBJECT1 create adapter write";
  struct Step {
    const char* what;
    std::function<void()> setup;
    bool calls;
  } steps[] = {
      {"first", [] {}, true},
      {"flag set", [] {}, false},
      {"flag clear, counter as stored", [&] { m_adapter->m_dwFlags2 &= ~KVS_DIM_ASSOC_ATTACHED; }, false},
      {"flag clear, counter changed",
       [&] {
         m_adapter->m_dwFlags2 &= ~KVS_DIM_ASSOC_ATTACHED;
         m_adapter->m_lChangeCount = 5;
       },
       true},
      {"unbound",
       [&] {
         m_adapter->m_dwFlags2 &= ~KVS_DIM_ASSOC_ATTACHED;
         m_adapter->m_lChangeCount = 6;
         m_adapter->m_acadId = KvsHostObjectId();
       },
       false},
      {"host dimension does not open",
       [&] {
         m_adapter->m_acadId = m_dimId;
         kvs::testing::host::failOpen(m_dimId, Acad::eWasOpenForWrite);
       },
       false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    s_attachCalls.clear();
    step.setup();
    const LONG stored = m_adapter->m_attachedChangeCount;
    EXPECT_EQ(m_adapter->attachAssociations(), S_OK);
    EXPECT_EQ(s_attachCalls, step.calls ? std::vector<std::string>{attached} : std::vector<std::string>{});
    EXPECT_EQ(m_adapter->m_attachedChangeCount, step.calls ? m_adapter->m_lChangeCount : stored);
    EXPECT_EQ((m_adapter->m_dwFlags2 & KVS_DIM_ASSOC_ATTACHED) != 0, step.calls || std::string(step.what) == "flag set");
  }
  kvs::testing::faults().clear();
  EXPECT_TRUE(kvs::testing::gate::IsClosed(m_dimId));
}

// The default attach is the association container's: an adapter whose platform dimension does not
// answer the dimension interface id gets no container, the attach still counts as done.
TEST_F(DimensionEntityTest, AttachWithoutADimensionKindMakesNoContainer) {
  m_probe->answersDimension = false;
  EXPECT_EQ(m_adapter->attachAssociations(), S_OK);
  EXPECT_NE(m_adapter->m_dwFlags2 & KVS_DIM_ASSOC_ATTACHED, 0u);
  AcDbObject* object = nullptr;
  ASSERT_EQ(acdbOpenObject(object, m_dimId, AcDb::kForRead), Acad::eOk);
  EXPECT_TRUE(object->extensionDictionary().isNull());
  object->close();
  EXPECT_TRUE(kvs::testing::gate::IsClosed(m_dimId));
}

}  // namespace KVS_UNITY_ID
}  // namespace
