// The drawing's variables following the current drawing scale: which of DIMSCALE, CELTSCALE, TEXTSIZE,
// HPSPACE and HPSCALE change, in which order, and when nothing changes.
#include "Documents/CKvDocument.h"
#include "Documents/CKvDocumentManager.h"
#include "DocumentTestFixture.h"
#include "StyleManagerScope.h"
#include "Styles/CKvStyleManager.h"
#include "Styles/KvScale.h"

#include <KvsHostBridge.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <KvxCtl/Testing/KvxCtlTesting.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>

#include <Host/AcAp.h>
#include <Host/AcDb.h>
#include <Host/AcEd.h>
#include <Host/Testing/HostTesting.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

double RealVar(const ACHAR* name) {
  resbuf value{};
  EXPECT_EQ(acedGetVar(name, &value), RTNORM);
  return value.resval.rreal;
}

class ScaleVariablesTest : public kvs::testing::gate::DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    m_document = gKvDocManager.GetOrCreateDocument(m_db, true);
    ASSERT_TRUE(m_document);
  }
  void TearDown() override {
    m_document = IKvDocumentPtr();
    DocumentTest::TearDown();
  }

  CKvDocument& Document() { return *AsDocument(m_document.p); }
  static void SetParams(bool dim, bool celt, bool text, bool hatch) {
    auto& params = kvs::testing::kvtyp::defParams();
    params.setParam(1035, dim);
    params.setParam(1041, celt);
    params.setParam(1036, text);
    params.setParam(1053, hatch);
  }
  // The variables changed since the journal was cleared, in order.
  std::vector<std::string> Changed() const {
    std::vector<std::string> names;
    const std::string prefix = "headerSysVarChanged " + kvs::testing::host::databaseName(m_db) + " ";
    for (const std::string& line : kvs::testing::journal("host.events").lines())
      if (line.rfind(prefix, 0) == 0) names.push_back(line.substr(prefix.size()));
    return names;
  }

  kvs::testing::gate::StyleManagerScope m_styles;
  IKvDocumentPtr m_document;
};

// Every combination of the four parameters, the document's base values (unknown or known) and LTSCALE:
// only the due variables change, in the fixed order, to their scaled values.
TEST_F(ScaleVariablesTest, OnlyTheDueVariablesChangeInOrder) {
  for (int mask = 0; mask < 16; ++mask) {
    for (bool bases : {false, true}) {
      for (double ltscale : {1.0, 2.0}) {
        const bool dim = mask & 1, celt = mask & 2, text = mask & 4, hatch = mask & 8;
        SCOPED_TRACE(std::to_string(mask) + (bases ? " bases" : " no bases") + " ltscale " + std::to_string(ltscale));
        ASSERT_EQ(m_db->setDimscale(1.0), Acad::eOk);
        ASSERT_EQ(m_db->setCeltscale(1.0), Acad::eOk);
        ASSERT_EQ(m_db->setTextsize(2.5), Acad::eOk);
        ASSERT_EQ(m_db->setLtscale(ltscale), Acad::eOk);
        SetSysVarDouble(u"HPSPACE", 1.0, m_db);
        SetSysVarDouble(u"HPSCALE", 1.0, m_db);
        Document().m_dTextHeight = bases ? 0.25 : -1.0;
        Document().m_dHatchScale = bases ? 0.5 : -1.0;
        Document().m_dHatchSpace = bases ? 2.0 : -1.0;
        SetParams(dim, celt, text, hatch);
        kvs::testing::journal("host.events").clear();

        EXPECT_EQ(KvScale::SetCurrentScaleDefault(100.0, true, m_db), S_OK);

        std::vector<std::string> expected;
        if (dim) expected.push_back("DIMSCALE");
        if (celt) expected.push_back("CELTSCALE");
        if (text && bases) expected.push_back("TEXTSIZE");
        if (hatch && bases) expected.push_back("HPSPACE");
        if (hatch && bases) expected.push_back("HPSCALE");
        EXPECT_EQ(Changed(), expected);
        EXPECT_EQ(m_db->dimscale(), dim ? 100.0 : 1.0);
        EXPECT_EQ(m_db->celtscale(), celt ? 100.0 / ltscale : 1.0);
        EXPECT_EQ(m_db->textsize(), text && bases ? 25.0 : 2.5);
        EXPECT_EQ(RealVar(u"HPSPACE"), hatch && bases ? 200.0 : 1.0);
        EXPECT_EQ(RealVar(u"HPSCALE"), hatch && bases ? 50.0 : 1.0);
      }
    }
  }
}

// CELTSCALE is compared with the value it gets (scale ÷ LTSCALE): a second call finds it there and
// writes nothing, so the drawing is not marked changed on every call.
TEST_F(ScaleVariablesTest, EntityLinetypeScaleIsWrittenOnceUnderALinetypeScale) {
  SetParams(false, true, false, false);
  ASSERT_EQ(m_db->setLtscale(2.0), Acad::eOk);
  kvs::testing::journal("host.events").clear();
  kvs::testing::journal("host.sysvar").clear();
  EXPECT_EQ(KvScale::SetCurrentScaleDefault(100.0, true, m_db), S_OK);
  EXPECT_EQ(m_db->celtscale(), 50.0);
  EXPECT_THAT(Changed(), ElementsAre("CELTSCALE"));
  kvs::testing::journal("host.events").clear();
  EXPECT_EQ(KvScale::SetCurrentScaleDefault(100.0, true, m_db), S_OK);
  EXPECT_THAT(Changed(), IsEmpty());
  EXPECT_THAT(kvs::testing::journal("host.sysvar").lines(), IsEmpty());
}

// Nothing changes without the rules or under context flag 24; a missing database is reported.
TEST_F(ScaleVariablesTest, NothingChangesWithoutRulesOrUnderFlag24) {
  SetParams(true, true, true, true);
  Document().m_dHatchScale = 0.5;
  kvs::testing::journal("host.events").clear();
  EXPECT_EQ(KvScale::SetCurrentScaleDefault(100.0, false, m_db), S_OK);
  kvs::testing::kvtyp::context().setFlags(KVS_CONTEXT_FLAG_24);
  EXPECT_EQ(KvScale::SetCurrentScaleDefault(100.0, true, m_db), S_OK);
  kvs::testing::kvtyp::context().setFlags(0);
  EXPECT_THAT(Changed(), IsEmpty());
  EXPECT_EQ(m_db->dimscale(), 1.0);

  EXPECT_EQ(KvScale::SetCurrentScaleDefault(100.0, true, nullptr), E_FAIL);
  EXPECT_EQ(MonitorLines().back(), "ERROR(80004005) 'RETERRIF marco, expr: !pBase '");
}

// A drawing with a host document changes under its lock, which is released after; a refused lock
// changes nothing.
TEST_F(ScaleVariablesTest, ADocumentsDrawingChangesUnderItsLockAndARefusedLockChangesNothing) {
  AcApDocument* hostDocument = kvs::testing::host::openDocument(u"scaled.dwg");
  ASSERT_NE(hostDocument, nullptr);
  AcDbDatabase* database = hostDocument->database();
  SetParams(true, true, false, false);
  kvs::testing::faults().failAlways("host.docLock", Acad::eLockViolation);
  EXPECT_EQ(KvScale::SetCurrentScaleDefault(100.0, true, database), S_OK);
  kvs::testing::faults().clear();
  EXPECT_EQ(database->dimscale(), 1.0);
  EXPECT_EQ(database->celtscale(), 1.0);
  EXPECT_EQ(KvScale::SetCurrentScaleDefault(100.0, true, database), S_OK);
  EXPECT_EQ(database->dimscale(), 100.0);
  EXPECT_EQ(database->celtscale(), 100.0);
  EXPECT_EQ(hostDocument->lockCount(), 0);
}

// The style manager's scale reaches the variables through the default hook.
TEST_F(ScaleVariablesTest, TheStyleManagersScaleReachesTheVariables) {
  SetParams(true, false, false, false);
  EXPECT_EQ(m_styles.manager().SetCurrentScale(50.0, true), S_OK);
  EXPECT_EQ(m_db->dimscale(), 50.0);
}

}  // namespace KVS_UNITY_ID
}  // namespace
