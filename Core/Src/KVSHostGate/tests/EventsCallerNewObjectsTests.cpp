// The event bridge's passes at the end of a command: the defaults of the dimensions and multileaders
// made during it, their guards, and the pending object updates.
#include "BridgeHostFixture.h"
#include "GateObjects/EntityFactoryRows.h"
#include "KVSHostGate/KvLayers.h"
#include "kvsBaseObject/kvsDbObject.h"
#include "scenario/ScenarioSetup.h"

#include <CKvDbEntity.h>
#include <KT/Testing/KtTesting.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <KvxCtl/Testing/Samples.h>
#include <MonitorWindow.h>

#include <Host/AcDbDimensions.h>
#include <Host/AcDbEntityClasses.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcEd.h>
#include <Host/Testing/EditorTesting.h>
#include <Host/Testing/HostTesting.h>
#include <Host/Testing/StubTesting.h>
#include <Windows/Testing/Faults.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::BridgeTest;

// A dimension whose next close round throws once armed (its downgrade after a change runs it).
class ThrowingDimension : public AcDbRotatedDimension {
 public:
  Acad::ErrorStatus subClose() override {
    if (armed) {
      armed = false;
      throw std::runtime_error("close round failed");
    }
    return AcDbRotatedDimension::subClose();
  }
  bool armed = false;
};

class NewObjectsTest : public BridgeTest {
 protected:
  void SetUp() override {
    BridgeTest::SetUp();
    m_previousStyles = gpKvStyleManager;
    gpKvStyleManager = &kvs::testing::kvtyp::styleManager();
    ASSERT_EQ(gpKvStyleManager->SetCurrentScale(2.0, true), S_OK);
  }
  void TearDown() override {
    kvs::testing::host::clearPoison();
    gEventsCaller.m_newDimensions.setLogicalLength(0);
    gEventsCaller.m_newMLeaders.setLogicalLength(0);
    gEventsCaller.m_pendingUpdates.RemoveAll();
    gpKvStyleManager = m_previousStyles;
    BridgeTest::TearDown();
  }

  // Parameters and the setting as a command's end reads them; the setting's value empty: absent.
  static void Settings(const char16_t* watch, bool dimCommand, int scale1035, int layer3039, const char16_t* layer) {
    kvs::testing::kt::seedSetting(u"KVSHostGate", u"WatchForNewDimensions", watch);
    gnWatchForNewDimensions = 0xFFFFFFFFu;
    gbDimCommand = dimCommand;
    kvs::testing::kvtyp::defParams().setParam(1035, scale1035);
    kvs::testing::kvtyp::defParams().setParam(3039, layer3039);
    kvs::testing::kvtyp::defParams().setValueParam(3038, KVSVariant(layer));
  }
  AcDbObjectId AddDimension(AcDbDimension* dimension = nullptr) {
    return Append(dimension ? dimension : new AcDbRotatedDimension);
  }
  static double DimScale(const AcDbObjectId& id) {
    AcDbObject* object = nullptr;
    EXPECT_EQ(acdbOpenObject(object, id, AcDb::kForRead), Acad::eOk);
    const double scale = object ? AcDbDimension::cast(object)->dimscale() : 0.0;
    if (object) object->close();
    return scale;
  }
  static double LeaderScale(const AcDbObjectId& id) {
    AcDbObject* object = nullptr;
    EXPECT_EQ(acdbOpenObject(object, id, AcDb::kForRead), Acad::eOk);
    const double scale = object ? AcDbMLeader::cast(object)->scale() : 0.0;
    if (object) object->close();
    return scale;
  }
  static AcDbObjectId LayerOf(const AcDbObjectId& id) {
    AcDbEntity* entity = nullptr;
    EXPECT_EQ(acdbOpenObject(entity, id, AcDb::kForRead), Acad::eOk);
    const AcDbObjectId layer = entity ? entity->layerId() : AcDbObjectId();
    if (entity) entity->close();
    return layer;
  }
  int LoggedLines(const std::string& text) const {
    int count = 0;
    for (const std::string& line : MonitorLines()) count += line.find(text) != std::string::npos;
    return count;
  }
  static void RunPasses() {
    gEventsCaller.ApplyNewDimensionDefaults();
    gEventsCaller.ApplyNewMLeaderScale();
  }

  IKvStyleManager* m_previousStyles = nullptr;
};

// Three dimensions and two multileaders made during a command, by setting, command and parameters: the
// scale where the command is a dimension command and the setting is on, the default layer (found or
// made) after other commands whatever the setting, the multileaders' scale with the setting on and
// parameter 1035; both lists emptied every time.
TEST_F(NewObjectsTest, DefaultsFollowTheSettingTheCommandAndTheParameters) {
  struct Row {
    const char* name;
    const char16_t* watch;
    bool dimCommand;
    int p1035, p3039;
    const char16_t* layer;
    bool layerExists;
    double dimScale;
    bool layered;
    double leaderScale;
  };
  const Row rows[] = {
      {"dimension command", u"", true, 1, 1, u"DimsA", false, 2.0, false, 2.0},
      {"other command: layer made", u"", false, 1, 1, u"DimsB", false, 1.0, true, 2.0},
      {"other command: layer found", u"", false, 0, 1, u"DimsC", true, 1.0, true, 1.0},
      {"setting 0, dimension command", u"0", true, 1, 1, u"DimsD", false, 1.0, false, 1.0},
      {"setting 0 keeps the layer pass", u"0", false, 1, 1, u"DimsE", false, 1.0, true, 1.0},
      {"no layer name", u"", false, 1, 1, u"", false, 1.0, false, 2.0},
      {"parameter 3039 off", u"", false, 1, 0, u"DimsF", false, 1.0, false, 2.0},
      {"parameter 1035 off", u"", true, 0, 1, u"DimsG", false, 1.0, false, 1.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Settings(row.watch, row.dimCommand, row.p1035, row.p3039, row.layer);
    AcDbObjectId existing;
    if (row.layerExists) existing = AddRecord(&AcDbDatabase::getLayerTable, new AcDbLayerTableRecord, row.layer);
    std::vector<AcDbObjectId> dimensions, leaders;
    for (int i = 0; i < 3; ++i) dimensions.push_back(AddDimension());
    for (int i = 0; i < 2; ++i) leaders.push_back(Append(new AcDbMLeader));
    const AcDbObjectId layer0 = LayerOf(dimensions[0]);
    for (const AcDbObjectId& id : dimensions) gEventsCaller.m_newDimensions.append(id);
    for (const AcDbObjectId& id : leaders) gEventsCaller.m_newMLeaders.append(id);

    RunPasses();

    AcDbObjectId expectedLayer = layer0;
    if (row.layered) {
      AcDbObjectId found;
      KvGetLayerId(found, row.layer, false, m_db);
      ASSERT_FALSE(found.isNull()) << "the layer was made";
      if (row.layerExists) {
        EXPECT_EQ(found, existing);
      }
      expectedLayer = found;
    }
    for (const AcDbObjectId& id : dimensions) {
      EXPECT_DOUBLE_EQ(DimScale(id), row.dimScale);
      EXPECT_EQ(LayerOf(id), expectedLayer);
    }
    for (const AcDbObjectId& id : leaders) EXPECT_DOUBLE_EQ(LeaderScale(id), row.leaderScale);
    EXPECT_TRUE(gEventsCaller.m_newDimensions.isEmpty());
    EXPECT_TRUE(gEventsCaller.m_newMLeaders.isEmpty());
  }
}

// A transparent command inside DIMCONTINUE or MLEADER: the dimensions or multileaders appended before
// and after it are collected and get the scale when the outer command ends.
TEST_F(NewObjectsTest, ObjectsMadeAroundATransparentCommandGetTheirScale) {
  Settings(u"", false, 1, 0, u"");
  m_db->addReactor(&gEventsCaller);
  for (const bool leader : {false, true}) {
    SCOPED_TRACE(leader ? "MLEADER" : "DIMCONTINUE");
    const ACHAR* outer = leader ? u"MLEADER" : u"DIMCONTINUE";
    const auto make = [&] { return leader ? Append(new AcDbMLeader) : AddDimension(); };
    gEventsCaller.commandWillStart(outer);
    const AcDbObjectId before = make();
    gEventsCaller.commandWillStart(u"'ZOOM");
    gEventsCaller.commandEnded(u"'ZOOM");
    const AcDbObjectId after = make();
    gEventsCaller.commandEnded(outer);
    for (const AcDbObjectId& made : {before, after})
      EXPECT_DOUBLE_EQ(leader ? LeaderScale(made) : DimScale(made), 2.0);
  }
  m_db->removeReactor(&gEventsCaller);
}

// An entity another reader holds cannot be upgraded: it is closed and skipped; erased and null ids are
// skipped; the others get the scale.
TEST_F(NewObjectsTest, HeldErasedAndNullIdsAreSkipped) {
  Settings(u"", true, 1, 0, u"");
  const AcDbObjectId first = AddDimension(), held = AddDimension(), erased = AddDimension(), last = AddDimension();
  Erase(erased);
  for (const AcDbObjectId& id : {first, held, erased, AcDbObjectId(), last}) gEventsCaller.m_newDimensions.append(id);
  AcDbObject* reader = nullptr;
  ASSERT_EQ(acdbOpenObject(reader, held, AcDb::kForRead), Acad::eOk);

  gEventsCaller.ApplyNewDimensionDefaults();
  reader->close();

  EXPECT_DOUBLE_EQ(DimScale(first), 2.0);
  EXPECT_DOUBLE_EQ(DimScale(held), 1.0);
  EXPECT_DOUBLE_EQ(DimScale(last), 2.0);
  EXPECT_TRUE(gEventsCaller.m_newDimensions.isEmpty());
}

// A damaged second id is logged with the low 32 bits of its value and skipped; the first and third are
// processed. An exception while the second is changed ends the pass with one line: the first stays
// changed, the third untouched, the list emptied and nothing left open.
TEST_F(NewObjectsTest, GuardsSkipADamagedIdAndEndThePassOnAnException) {
  Settings(u"", true, 1, 0, u"");
  {
    SCOPED_TRACE("damaged id");
    const AcDbObjectId ids[] = {AddDimension(), AddDimension(), AddDimension()};
    for (const AcDbObjectId& id : ids) gEventsCaller.m_newDimensions.append(id);
    kvs::testing::host::poison(ids[1]);
    gEventsCaller.ApplyNewDimensionDefaults();
    kvs::testing::host::clearPoison();
    char expected[64];
    std::snprintf(expected, sizeof expected, "Exception in AcDbObjectId 0x%08X comparasion",
                  static_cast<unsigned>(static_cast<std::uint64_t>(ids[1].asOldId()) & 0xFFFFFFFFu));
    EXPECT_EQ(LoggedLines(expected), 1);
    EXPECT_EQ(LoggedLines("Exception in"), 1);
    EXPECT_DOUBLE_EQ(DimScale(ids[0]), 2.0);
    EXPECT_DOUBLE_EQ(DimScale(ids[1]), 1.0);
    EXPECT_DOUBLE_EQ(DimScale(ids[2]), 2.0);
    EXPECT_TRUE(gEventsCaller.m_newDimensions.isEmpty());
  }
  {
    SCOPED_TRACE("exception while changing");
    const std::size_t before = MonitorLines().size();
    auto* throwing = new ThrowingDimension;
    const AcDbObjectId ids[] = {AddDimension(), AddDimension(throwing), AddDimension()};
    throwing->armed = true;
    for (const AcDbObjectId& id : ids) gEventsCaller.m_newDimensions.append(id);
    gEventsCaller.ApplyNewDimensionDefaults();
    const std::vector<std::string> lines = MonitorLines();
    ASSERT_EQ(lines.size(), before + 1);
    EXPECT_NE(lines.back().find("Exception in applying default dimension layer and scale"), std::string::npos);
    EXPECT_DOUBLE_EQ(DimScale(ids[0]), 2.0);
    EXPECT_DOUBLE_EQ(DimScale(ids[2]), 1.0) << "not reached";
    EXPECT_TRUE(gEventsCaller.m_newDimensions.isEmpty());
  }
}

// What the host command "MAKETHREE" makes for the loaded gate: three rotated dimensions in the working
// drawing, the second with a damaged id or throwing at its change; with ktMissing, KT is gone before the
// command ends.
struct MadeByCommand {
  bool throwing = false;
  bool ktMissing = false;
  AcDbObjectId ids[3];
};
MadeByCommand gMade;

void MakeThree() {
  AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
  ThrowingDimension* throwing = nullptr;
  for (int i = 0; i < 3; ++i) {
    AcDbRotatedDimension* dimension =
        i == 1 && gMade.throwing ? (throwing = new ThrowingDimension) : new AcDbRotatedDimension;
    AcDbBlockTableRecord* space = nullptr;
    ASSERT_EQ(acdbOpenObject(space, db->modelSpaceId(), AcDb::kForWrite), Acad::eOk);
    EXPECT_EQ(space->appendAcDbEntity(gMade.ids[i], dimension), Acad::eOk);
    dimension->close();
    space->close();
  }
  if (throwing)
    throwing->armed = true;
  else
    kvs::testing::host::poison(gMade.ids[1]);
  if (gMade.ktMissing) kvs::testing::makeModuleMissing(u"KT.DLL");
}

AcDbObjectId LayerOfEntity(const AcDbObjectId& id) {
  AcDbEntity* entity = nullptr;
  EXPECT_EQ(acdbOpenObject(entity, id, AcDb::kForRead), Acad::eOk);
  const AcDbObjectId layer = entity ? entity->layerId() : AcDbObjectId();
  if (entity) entity->close();
  return layer;
}

// A freshly loaded gate, whose log records have not yet seen KT, ends a host command that made three
// dimensions (the default layer to apply). With KT gone both guards still skip the damaged id or end
// the pass at the exception, and the list is emptied, but no line reaches the monitor; with KT back
// (a negative answer is not remembered) the same passes send their line.
TEST(NewObjectsLoadedGate, WithoutKtTheGuardsStillSkipAndEndThePassButSendNoLine) {
  kvs::testing::core::MonitorWindow monitor;  // before the module's channels are made
  kvs::testing::kvtyp::defParams().setParam(3039, 1);
  kvs::testing::kvtyp::defParams().setValueParam(3038, KVSVariant(u"KvDims"));
  kvs::testing::gate::LoadedGate gate(u"kvsHostGate2021.dll");
  kvs::testing::gate::ScenarioSetup scenario(gate);
  ASSERT_NE(scenario.database(), nullptr);
  const AcDbObjectId layer0 = scenario.database()->clayer();
  ASSERT_EQ(acedRegCmds->addCommand(u"KT_ROWS", u"MAKETHREE", nullptr, ACRX_CMD_MODAL, &MakeThree),
            Acad::eOk);

  struct Row {
    const char* name;
    bool throwing, ktMissing;
    const char* line;  // the handler's line
    bool thirdLayered;
  };
  const Row rows[] = {
      // The KT-less rows first: a positive answer would be remembered.
      {"damaged id, KT missing", false, true, "Exception in AcDbObjectId 0x", true},
      {"exception while changing, KT missing", true, true, "Exception in applying default dimension", false},
      {"damaged id, KT loaded", false, false, "Exception in AcDbObjectId 0x", true},
      {"exception while changing, KT loaded", true, false, "Exception in applying default dimension", false},
  };
  std::vector<AcDbObjectId> untouched;  // ids no pass may change later: the lists were emptied
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::size_t before = monitor.texts().size();
    gMade = MadeByCommand{row.throwing, row.ktMissing, {}};
    ASSERT_TRUE(kvs::testing::host::runCommandLine(u"MAKETHREE"));
    kvs::testing::host::clearPoison();
    kvs::testing::faults().clear();

    AcDbObjectId layer;
    KvGetLayerId(layer, u"KvDims", false, scenario.database());
    ASSERT_FALSE(layer.isNull());
    EXPECT_EQ(LayerOfEntity(gMade.ids[0]), layer);
    if (!row.throwing) {
      EXPECT_EQ(LayerOfEntity(gMade.ids[1]), layer0) << "skipped";
    }
    EXPECT_EQ(LayerOfEntity(gMade.ids[2]), row.thirdLayered ? layer : layer0);
    untouched.push_back(row.throwing ? gMade.ids[2] : gMade.ids[1]);

    const std::vector<std::u16string> texts = monitor.texts();
    std::vector<std::string> lines;
    for (std::size_t i = before; i < texts.size(); ++i) {
      const std::string text = kvs::standin::ToUtf8(texts[i]);
      if (text.find("Exception in") != std::string::npos) lines.push_back(text);
    }
    if (row.ktMissing) {
      EXPECT_TRUE(lines.empty()) << lines.front();
    } else {
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_EQ(lines[0].rfind(row.line, 0), 0u) << lines[0];
    }
  }
  for (const AcDbObjectId& id : untouched) EXPECT_EQ(LayerOfEntity(id), layer0);
  acedRegCmds->removeGroup(u"KT_ROWS");
}

// Of three pending updates one is written into its host object (through the open the bridge holds),
// one whose host object does not open and one the object manager does not know are skipped; the map
// is emptied.
TEST_F(NewObjectsTest, PendingUpdatesAreWrittenIntoTheirHostObjects) {
  kvsDbObject::rxInit();
  kvs::testing::registerSamples();
  ASSERT_EQ(gpKvObjManager->RegisterFactory(CLSID_CKvDbEntityFactory, &NewKvDbEntity, nullptr, -1, 0, 0), S_OK);
  IKvDocumentPtr top = gKvDocManager.GetOrCreateDocument(m_db, true);
  IKvDocumentPtr space = gKvDocManager.GetSpaceDocument(m_db->modelSpaceId(), false);
  ASSERT_TRUE(!!top && !!space);
  MObjPtr<IKvObject> objects[2];
  for (MObjPtr<IKvObject>& object : objects) {
    IKvObject* made = nullptr;
    ASSERT_EQ(gpKvObjManager->CreateObject(kvs::testing::CLSID_TestShape, &made), S_OK);
    object.Attach(made);
    ASSERT_EQ(space->AddObjectToDocument(made), S_OK);
    auto* platform = dynamic_cast<IKvDbObject*>(made);
    platform->writeEnabled(0);
    ASSERT_TRUE(platform->m_lStatus & KVS_DB_CHANGED);
    gEventsCaller.m_pendingUpdates[made->getWorkID()] = 0;
  }
  const AcDbObjectId refused = gIdsManager.getIdByKvsId(objects[1]->getWorkID());
  kvs::testing::host::failOpen(refused, Acad::eWasOpenForWrite);
  gEventsCaller.m_pendingUpdates[kvs::testing::gate::NewWorkId()] = 0;

  gEventsCaller.ApplyPendingUpdates();
  kvs::testing::faults().clear();

  EXPECT_FALSE(dynamic_cast<IKvDbObject*>(objects[0].p)->m_lStatus & KVS_DB_CHANGED) << "written";
  EXPECT_TRUE(dynamic_cast<IKvDbObject*>(objects[1].p)->m_lStatus & KVS_DB_CHANGED) << "skipped";
  EXPECT_TRUE(gEventsCaller.m_pendingUpdates.IsEmpty());
  top.Release();
  space.Release();
}

}  // namespace KVS_UNITY_ID
}  // namespace
