// The event bridge as database reactor: what the object manager hears of objects appended, changed and
// erased, the flags that silence it, the new dimensions and multileaders kept for the command's end, the
// contents of an erased block, and the text size and dimension scale kept with the drawing scale.
#include "EventsCaller/CEventsCaller.h"
#include "IGate/CKvNativeGate.h"
#include "Managers/IdLinkMap.h"
#include "kvsBaseObject/kvsDbObject.h"

#include "CarrierTesting.h"
#include "EntCvtTestSupport.h"
#include "NativeGateFixture.h"
#include "StartupTestSupport.h"
#include "StyleManagerScope.h"

#include <CKvDbEntity.h>

#include <Host/AcDbAttribute.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbDictionary.h>
#include <Host/AcDbDimensions.h>
#include <Host/AcDbEntityClasses.h>
#include <Host/Testing/EventTesting.h>
#include <Host/Testing/HostTesting.h>
#include <KT/Testing/KtTesting.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <KvxCtl/Testing/KvxCtlTesting.h>
#include <KvxCtl/Testing/Samples.h>
#include <Windows/Testing/Journal.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::GuidText;
using kvs::testing::gate::NativeGateTest;

// The object manager's journal lines that start with one of the words.
std::vector<std::string> Notices(std::initializer_list<const char*> words = {"OnObjectAppended", "OnObjectErased",
                                                                                "OnDependency", "OnIdChanged"}) {
  std::vector<std::string> lines;
  for (const std::string& line : kvs::testing::journal("kvtyp.objmgr").lines())
    for (const char* word : words)
      if (line.rfind(std::string(word) + " ", 0) == 0) lines.push_back(line);
  return lines;
}

std::string Linked(const AcDbObjectId& id) { return GuidText(gIdsManager.getKvsIdByAcadId(id, false)); }
const std::string kNullId = GuidText(kvsWorkID());

AcDbDatabaseReactor* AsDatabaseReactor() { return &gEventsCaller; }

// The gate's entity object, journaling the notice that its host object was appended to "kvxctl.object"
// as "onHostObjectAppended <work id>".
class AppendNotedEntity : public CKvDbEntity {
 public:
  HRESULT onHostObjectAppended() override {
    kvs::testing::record("kvxctl.object", "onHostObjectAppended", GuidText(getWorkID()));
    return S_OK;
  }
};

class DatabaseReactorTest : public NativeGateTest {
 protected:
  void SetUp() override {
    NativeGateTest::SetUp();
    kvs::testing::host::checkHeapBlocksAtEnd();
    kvsDbObject::rxInit();
    ResetEventsCallerState();
    m_db->addReactor(AsDatabaseReactor());
  }
  void TearDown() override {
    m_db->removeReactor(AsDatabaseReactor());
    gEventsCaller.m_newDimensions.removeAll();
    gEventsCaller.m_newMLeaders.removeAll();
    gEventsCaller.m_savingDbs.RemoveAll();
    gEventsCaller.m_pDestroyingDb = nullptr;
    ResetEventsCallerState();
    NativeGateTest::TearDown();
  }

  // A platform entity (the gate's entity object with a test shape) carried by a new custom entity in
  // model space; the custom entity's id.
  AcDbObjectId AppendModuleEntity() {
    MObjPtr<CKvDbEntity> platform(new AppendNotedEntity);
    (new kvs::testing::TestShape)->attachTo(static_cast<IKvDbObject*>(platform.p));
    return kvs::testing::gate::AppendCarrier(m_db, platform.p);
  }
  AcDbObjectId AppendLine() { return Append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0))); }
  // A new entity of the class in the model space of database.
  template <class T>
  static AcDbObjectId AppendTo(AcDbDatabase* database) {
    AcDbObject* space = nullptr;
    EXPECT_EQ(acdbOpenObject(space, database->modelSpaceId(), AcDb::kForWrite), Acad::eOk);
    auto* entity = new T;
    AcDbObjectId id;
    EXPECT_EQ(AcDbBlockTableRecord::cast(space)->appendAcDbEntity(id, entity), Acad::eOk);
    entity->close();
    space->close();
    return id;
  }

  static void Touch(const AcDbObjectId& id) {
    AcDbObject* object = nullptr;
    ASSERT_EQ(acdbOpenObject(object, id, AcDb::kForWrite), Acad::eOk);
    object->assertWriteEnabled();
    object->close();
  }
};

// Appended, changed and erased, by kind of object: the module's entity with code 1, a user entity with 0
// (7 for a change), an attribute's change by its block reference, any other object not at all.
TEST_F(DatabaseReactorTest, TheObjectManagerHearsOfModuleAndUserEntitiesOnly) {
  kvs::testing::host::setModifiedAfterAppend(false);
  struct Row {
    const char* name;
    std::function<AcDbObjectId()> make;
    const char* appended;  // the code appended and erased report; null: nothing
    const char* changed;   // the kind the change reports; null: nothing
  };
  const Row rows[] = {
      {"module entity", [this] { return AppendModuleEntity(); }, "1", "1"},
      {"user entity", [this] { return AppendLine(); }, "0", "7"},
      {"other object", [this] { return AddBlock(u"PLAIN"); }, nullptr, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    kvs::testing::journal("kvtyp.objmgr").clear();
    const AcDbObjectId id = row.make();
    const std::string work = Linked(id);
    EXPECT_NE(work, kNullId) << "every appended object gets its work id";
    Touch(id);
    if (!row.appended) {
      EXPECT_TRUE(Notices().empty());
      continue;
    }
    Erase(id);
    // The erase's close is a change like any other.
    const std::string changed = "OnDependency " + kNullId + " " + work + " " + row.changed;
    EXPECT_EQ(Notices(), (std::vector<std::string>{"OnObjectAppended " + work + " " + row.appended, changed,
                                                   "OnObjectErased " + work + " " + row.appended, changed}));
  }

  // An attribute's change is its block reference's.
  auto* reference = new AcDbBlockReference(AcGePoint3d(), AddBlock(u"TAGGED"));
  const AcDbObjectId referenceId = Append(reference);
  AcDbObject* opened = nullptr;
  ASSERT_EQ(acdbOpenObject(opened, referenceId, AcDb::kForWrite), Acad::eOk);
  AcDbObjectId attributeId;
  auto* attribute = new AcDbAttribute;
  ASSERT_EQ(AcDbBlockReference::cast(opened)->appendAttribute(attributeId, attribute), Acad::eOk);
  attribute->close();
  opened->close();
  kvs::testing::journal("kvtyp.objmgr").clear();
  Touch(attributeId);
  EXPECT_EQ(Notices({"OnDependency"}),
            std::vector<std::string>{"OnDependency " + kNullId + " " + Linked(referenceId) + " 7"});
}

// The close that follows an append reports the object as it is then: a block reference appended with an
// anonymous block and given a named one before its close is a user entity at the close.
TEST_F(DatabaseReactorTest, TheCloseAfterAnAppendReportsTheObjectAsItIsThen) {
  const AcDbObjectId anonymous = AddBlock(u"*U1");
  const AcDbObjectId named = AddBlock(u"NAMED");
  kvs::testing::journal("kvtyp.objmgr").clear();
  AcDbObject* space = nullptr;
  ASSERT_EQ(acdbOpenObject(space, m_db->modelSpaceId(), AcDb::kForWrite), Acad::eOk);
  auto* reference = new AcDbBlockReference(AcGePoint3d(), anonymous);
  AcDbObjectId id;
  ASSERT_EQ(AcDbBlockTableRecord::cast(space)->appendAcDbEntity(id, reference), Acad::eOk);
  EXPECT_TRUE(Notices().empty()) << "a reference to an anonymous block is no user entity";
  ASSERT_EQ(reference->setBlockTableRecord(named), Acad::eOk);
  reference->close();
  space->close();
  EXPECT_EQ(Notices(), std::vector<std::string>{"OnDependency " + kNullId + " " + Linked(id) + " 7"});

  // A line's close after its append, and a later change, both report it.
  kvs::testing::journal("kvtyp.objmgr").clear();
  const AcDbObjectId line = AppendLine();
  Touch(line);
  const std::string work = Linked(line);
  const std::string changed = "OnDependency " + kNullId + " " + work + " 7";
  EXPECT_EQ(Notices(), (std::vector<std::string>{"OnObjectAppended " + work + " 0", changed, changed}));
}

// An append reports the object's classes as they are linked at the time: an entity class made before its
// parent is nothing the object manager hears of until the hierarchy links it, then a user entity.
TEST_F(DatabaseReactorTest, AppendsReportTheClassesAsTheyAreLinkedThen) {
  newAcRxClass(u"LateLinkedChild", u"LateLinkedParent");
  kvs::testing::journal("kvtyp.objmgr").clear();
  Append(new kvs::testing::gate::NamedEntity(u"LateLinkedChild"));
  EXPECT_TRUE(Notices({"OnObjectAppended"}).empty()) << "no entity while its parent is missing";

  newAcRxClass(u"LateLinkedParent", u"AcDbEntity");
  acrxBuildClassHierarchy();
  const AcDbObjectId linked = Append(new kvs::testing::gate::NamedEntity(u"LateLinkedChild"));
  EXPECT_EQ(Notices({"OnObjectAppended"}), std::vector<std::string>{"OnObjectAppended " + Linked(linked) + " 0"});
}

// The own-append flag silences appends and changes; a save silences changes only; an unerase says
// nothing.
TEST_F(DatabaseReactorTest, FlagsSilenceTheNotices) {
  kvs::testing::host::setModifiedAfterAppend(false);
  gGateAppending = true;
  const AcDbObjectId own = AppendLine();
  Touch(own);
  gGateAppending = false;
  EXPECT_TRUE(Notices().empty());

  for (int byDatabase = 0; byDatabase < 2; ++byDatabase) {
    SCOPED_TRACE(byDatabase ? "the database in the saving set" : "the saving flag");
    if (byDatabase)
      gEventsCaller.m_savingDbs.Add(m_db);
    else
      gbSaving = true;
    kvs::testing::journal("kvtyp.objmgr").clear();
    const AcDbObjectId saved = AppendLine();
    Touch(saved);
    EXPECT_EQ(Notices(), std::vector<std::string>{"OnObjectAppended " + Linked(saved) + " 0"});
    gbSaving = false;
    gEventsCaller.m_savingDbs.RemoveAll();
  }

  const AcDbObjectId line = AppendLine();
  Erase(line);
  kvs::testing::journal("kvtyp.objmgr").clear();
  AcDbObject* object = nullptr;
  ASSERT_EQ(acdbOpenObject(object, line, AcDb::kForWrite, true), Acad::eOk);
  ASSERT_EQ(object->erase(false), Acad::eOk);
  object->close();
  EXPECT_TRUE(Notices({"OnObjectErased", "OnIdChanged"}).empty()) << "an unerase reports no erase";
}

// The carried platform object hears that its host object was appended; the collector list gets the
// entities appended while it is set; a re-append or an append empties the drawing's work set.
TEST_F(DatabaseReactorTest, AppendTellsTheCarriedObjectAndFillsTheCollectorAndEmptiesTheWorkSet) {
  kvs::testing::journal("kvxctl.object").clear();
  const AcDbObjectId carrier = AppendModuleEntity();
  const std::string work = Linked(carrier);
  int told = 0;
  for (const std::string& line : kvs::testing::journal("kvxctl.object").lines())
    if (line == "onHostObjectAppended " + work) ++told;
  EXPECT_EQ(told, 1);

  AcDbObjectIdArray collected;
  m_gate.m_pAppendedEntities = &collected;
  const AcDbObjectId line = AppendLine();
  AddBlock(u"NOT_AN_ENTITY");
  m_gate.m_pAppendedEntities = nullptr;
  AppendLine();
  ASSERT_EQ(collected.length(), 1);
  EXPECT_EQ(collected[0], line);

  // An empty work set (read from the long transaction when next asked) stays empty after an append.
  m_gate.AddWorkSet(m_db);
  EXPECT_FALSE(m_gate.isInWorkingSet(line)) << "no long transaction: an empty set";
  gEventsCaller.objectReAppended(m_db, nullptr);
  gEventsCaller.objectAppended(m_db, nullptr);
  EXPECT_FALSE(m_gate.isInWorkingSet(line));
  m_gate.RemoveWorkSet(m_db);
  EXPECT_TRUE(m_gate.isInWorkingSet(line));
}

// New dimensions are kept only for the working drawing, with bit 24 clear, parameter 1035 or 3039 on
// and the setting on; multileaders only during "mleader".
TEST_F(DatabaseReactorTest, NewDimensionsAndMultileadersAreKeptUnderTheirConditions) {
  struct Row {
    const char* name;
    DWORD flags;
    int param1035, param3039;
    const char16_t* setting;  // "WatchForNewDimensions"; null: none
    bool otherDatabase;
    bool mleaderCommand;
    int dimensions, mleaders;
  };
  const Row rows[] = {
      {"1035 on", 0, 1, 0, nullptr, false, false, 1, 0},
      {"3039 on", 0, 0, 1, nullptr, false, true, 1, 1},
      {"both off", 0, 0, 0, nullptr, false, true, 0, 0},
      {"bit 24", KVS_CONTEXT_FLAG_24, 1, 1, nullptr, false, true, 0, 0},
      {"setting off", 0, 1, 0, u"0", false, true, 0, 0},
      {"setting on", 0, 1, 0, u"1", false, true, 1, 1},
      {"not the working drawing", 0, 1, 1, nullptr, true, true, 0, 0},
      {"no mleader command", 0, 1, 0, nullptr, false, false, 1, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    kvs::testing::kvtyp::context().setFlags(row.flags);
    kvs::testing::kvtyp::defParams().setParam(1035, row.param1035);
    kvs::testing::kvtyp::defParams().setParam(3039, row.param3039);
    kvs::testing::kt::seedSetting(u"KVSHostGate", u"WatchForNewDimensions", row.setting ? row.setting : u"");
    ResetEventsCallerState();
    gbMLeaderCommand = row.mleaderCommand;
    AcDbDatabase other(true, true);
    AcDbDatabase* target = row.otherDatabase ? &other : m_db;
    other.addReactor(AsDatabaseReactor());
    AppendTo<AcDbRotatedDimension>(target);
    AppendTo<AcDbMLeader>(target);
    AppendTo<AcDbLine>(target);
    other.removeReactor(AsDatabaseReactor());
    EXPECT_EQ(gEventsCaller.m_newDimensions.length(), row.dimensions);
    EXPECT_EQ(gEventsCaller.m_newMLeaders.length(), row.mleaders);
    gEventsCaller.m_newDimensions.removeAll();
    gEventsCaller.m_newMLeaders.removeAll();
    gIdsManager.PurgeDatabase(&other);
  }
}

// Settings read once: 1 until read, then the settings' number; a missing key or a text that is no number
// leaves 1.
TEST_F(DatabaseReactorTest, TheWatchSettingIsReadOnce) {
  const struct {
    const char16_t* value;
    std::uint32_t watched;
  } rows[] = {{u"", 1}, {u"0", 0}, {u"2", 2}, {u"off", 1}};
  for (const auto& row : rows) {
    kvs::testing::kt::seedSetting(u"KVSHostGate", u"WatchForNewDimensions", row.value);
    ResetEventsCallerState();
    EXPECT_EQ(KvWatchForNewDimensions(), row.watched) << kvs::standin::ToUtf8(row.value);
    kvs::testing::kt::seedSetting(u"KVSHostGate", u"WatchForNewDimensions", u"5");
    EXPECT_EQ(KvWatchForNewDimensions(), row.watched) << "cached";
  }
  kvs::testing::kvtyp::context().setSectionAbsent(u"KVSHostGate");
  ResetEventsCallerState();
  EXPECT_EQ(KvWatchForNewDimensions(), 1u) << "no settings object";
  kvs::testing::kvtyp::context().setSectionAbsent(u"KVSHostGate", false);

  // Damage: every truncation and single-bit flip of a valid value answers a number or the default 1,
  // and a value with no leading number never switches the watch off.
  const std::u16string sample = u"12";
  std::vector<std::u16string> damaged;
  for (std::size_t length = 0; length < sample.size(); ++length) damaged.push_back(sample.substr(0, length));
  for (std::size_t at = 0; at < sample.size(); ++at)
    for (int bit = 0; bit < 16; ++bit) {
      std::u16string flipped = sample;
      flipped[at] = static_cast<char16_t>(flipped[at] ^ (1u << bit));
      if (flipped[at] >= 0xD800 && flipped[at] <= 0xDFFF) continue;  // not text
      damaged.push_back(flipped);
    }
  for (const std::u16string& value : damaged) {
    kvs::testing::kt::seedSetting(u"KVSHostGate", u"WatchForNewDimensions", value);
    ResetEventsCallerState();
    const std::uint32_t watched = KvWatchForNewDimensions();
    const bool number = !value.empty() && std::u16string_view(u"0123456789+- ").find(value[0]) != std::u16string_view::npos;
    if (!number) {
      EXPECT_EQ(watched, 1u) << kvs::standin::ToUtf8(value);
    }
  }
}

// An erased dimension leaves the dimension list, a multileader the multileader list.
TEST_F(DatabaseReactorTest, AnErasedDimensionLeavesItsList) {
  gbMLeaderCommand = true;
  kvs::testing::kvtyp::defParams().setParam(1035, 1);
  const AcDbObjectId dimension = AppendTo<AcDbRotatedDimension>(m_db);
  const AcDbObjectId leader = AppendTo<AcDbMLeader>(m_db);
  ASSERT_EQ(gEventsCaller.m_newDimensions.length(), 1);
  ASSERT_EQ(gEventsCaller.m_newMLeaders.length(), 1);
  Erase(leader);
  EXPECT_EQ(gEventsCaller.m_newMLeaders.length(), 0);
  EXPECT_EQ(gEventsCaller.m_newDimensions.length(), 1);
  Erase(dimension);
  EXPECT_EQ(gEventsCaller.m_newDimensions.length(), 0);
}

// An erased block: every known platform id among its entities, their extension dictionaries' entries and
// its associative network's actions changes once, then the block's own id.
TEST_F(DatabaseReactorTest, AnErasedBlockAnnouncesItsKnownContentsOnceThenItself) {
  const AcDbObjectId block = AddBlock(u"CONTENTS");
  const AcDbObjectId known = Append(new AcDbLine(AcGePoint3d(), AcGePoint3d(1, 1, 0)), block);
  const AcDbObjectId unknown = Append(new AcDbLine(AcGePoint3d(), AcGePoint3d(2, 1, 0)), block);
  // An extension dictionary entry of the known line.
  AcDbObject* object = nullptr;
  ASSERT_EQ(acdbOpenObject(object, known, AcDb::kForWrite), Acad::eOk);
  ASSERT_EQ(object->createExtensionDictionary(), Acad::eOk);
  const AcDbObjectId extension = object->extensionDictionary();
  object->close();
  auto addEntry = [](const AcDbObjectId& dictionaryId, const ACHAR* key, AcDbObject* entry) {
    AcDbObject* opened = nullptr;
    EXPECT_EQ(acdbOpenObject(opened, dictionaryId, AcDb::kForWrite), Acad::eOk);
    AcDbObjectId id;
    EXPECT_EQ(AcDbDictionary::cast(opened)->setAt(key, entry, id), Acad::eOk);
    entry->close();
    opened->close();
    return id;
  };
  const AcDbObjectId entry = addEntry(extension, u"ENTRY", new AcDbDictionary);
  // The block's associative network with one action.
  ASSERT_EQ(acdbOpenObject(object, block, AcDb::kForWrite), Acad::eOk);
  ASSERT_EQ(object->createExtensionDictionary(), Acad::eOk);
  const AcDbObjectId blockExtension = object->extensionDictionary();
  object->close();
  const AcDbObjectId networks = addEntry(blockExtension, u"ACAD_ASSOCNETWORK", new AcDbDictionary);
  const AcDbObjectId network = addEntry(networks, u"ACAD_ASSOCNETWORK", new AcDbDictionary);
  const AcDbObjectId action = addEntry(network, u"ACTION", new AcDbDictionary);

  std::vector<kvsWorkID> knownIds;
  for (const AcDbObjectId& id : {known, entry, action}) knownIds.push_back(gIdsManager.getKvsIdByAcadId(id, true));
  kvs::testing::kvtyp::objManager().setKnownIds(knownIds);
  ASSERT_FALSE(gIdsManager.getKvsIdByAcadId(unknown, true).isNull());

  kvs::testing::journal("kvtyp.objmgr").clear();
  Erase(block);
  EXPECT_EQ(Notices({"OnIdChanged", "OnObjectErased"}),
            (std::vector<std::string>{"OnIdChanged " + Linked(known), "OnIdChanged " + Linked(entry),
                                      "OnIdChanged " + Linked(action), "OnIdChanged " + Linked(block)}));
}

// A changed layer record refreshes the style manager's layer table; a changed block record known to the
// object manager marks its platform object changed and reports nothing else.
TEST_F(DatabaseReactorTest, ChangedLayersAndBlocksReachTheStyleManagerAndThePlatformBlock) {
  kvs::testing::gate::StyleManagerScope styles;
  IKvStyleManager* previous = gpKvStyleManager;
  gpKvStyleManager = &styles.manager();
  kvs::testing::journal("kvxctl.style").clear();
  AcDbObjectId layer;
  {
    auto* record = new AcDbLayerTableRecord;
    layer = AddRecord(&AcDbDatabase::getLayerTable, record, u"WALLS");
  }
  Touch(layer);
  int refreshed = 0;
  for (const std::string& line : kvs::testing::journal("kvxctl.style").lines())
    refreshed += line == "OnLayersTableChangedInternal";
  EXPECT_GE(refreshed, 1);
  gpKvStyleManager = previous;

  const AcDbObjectId block = AddBlock(u"MARKED");
  MObjPtr<CKvDbEntity> platform(new CKvDbEntity);
  ASSERT_TRUE(gIdsManager.Link(platform->getWorkID(), block));
  ASSERT_EQ(gpKvObjManager->RegisterObject(static_cast<IKvDbObject*>(platform.p)), S_OK);
  platform->m_lStatus = 0;
  Touch(block);
  EXPECT_EQ(platform->m_lStatus, 0) << "unknown to the object manager";
  kvs::testing::kvtyp::objManager().setKnownIds({platform->getWorkID()});
  kvs::testing::journal("kvtyp.objmgr").clear();
  Touch(block);
  EXPECT_EQ(platform->m_lStatus & KVS_DB_CHANGED, KVS_DB_CHANGED);
  EXPECT_TRUE(Notices().empty());
  gpKvObjManager->UnregisterObject(platform->getWorkID());
}

// The drawing scale s ties the text size and the dimension scale to the document: TEXTSIZE is stored as
// TEXTSIZE / s; TEXTSTYLE with parameter 1036 writes TEXTSIZE = s x stored, DIMSTYLE with parameter 1035
// DIMSCALE = s, without the writes coming back in; with bit 24 only TEXTSIZE counts; a database without
// a platform document and a failed change do nothing.
TEST_F(DatabaseReactorTest, HeaderVariablesFollowTheDrawingScale) {
  kvs::testing::kvtyp::RecordingStyleManager& styles = kvs::testing::kvtyp::styleManager();
  IKvStyleManager* previous = gpKvStyleManager;
  gpKvStyleManager = &styles;
  ASSERT_EQ(styles.SetCurrentScale(2.0, true), S_OK);
  auto scaleReads = [] {
    int reads = 0;
    for (const std::string& line : kvs::testing::journal("kvtyp.style").lines()) reads += line == "GetCurrentScale 1";
    return reads;
  };

  // No platform document yet: nothing.
  kvs::testing::journal("kvtyp.style").clear();
  ASSERT_EQ(m_db->setTextsize(5.0), Acad::eOk);
  EXPECT_EQ(scaleReads(), 0);

  IKvDocumentPtr document = gKvDocManager.GetOrCreateDocument(m_db, true);
  CKvDocument* pDoc = Impl(document);
  ASSERT_TRUE(pDoc);
  ASSERT_EQ(m_db->setTextsize(5.0), Acad::eOk);
  EXPECT_DOUBLE_EQ(pDoc->m_dTextHeight, 2.5);
  gEventsCaller.headerSysVarChanged(m_db, u"TEXTSIZE", false);
  ASSERT_EQ(m_db->setTextsize(6.0), Acad::eOk);
  EXPECT_DOUBLE_EQ(pDoc->m_dTextHeight, 3.0);

  struct Row {
    const char* name;
    DWORD flags;
    int param1035, param1036;
    double textSize, dimScale;  // after TEXTSTYLE and DIMSTYLE changed
  };
  const Row rows[] = {
      {"both parameters", 0, 1, 1, 4.0, 2.0},
      {"parameters off", 0, 0, 0, 1.0, 1.0},
      {"bit 24", KVS_CONTEXT_FLAG_24, 1, 1, 1.0, 1.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    kvs::testing::kvtyp::context().setFlags(row.flags);
    kvs::testing::kvtyp::defParams().setParam(1035, row.param1035);
    kvs::testing::kvtyp::defParams().setParam(1036, row.param1036);
    gbInHeaderSysVarChanged = true;
    ASSERT_EQ(m_db->setTextsize(1.0), Acad::eOk);
    ASSERT_EQ(m_db->setDimscale(1.0), Acad::eOk);
    gbInHeaderSysVarChanged = false;
    pDoc->m_dTextHeight = 2.0;
    kvs::testing::journal("kvtyp.style").clear();
    ASSERT_EQ(m_db->setTextstyle(m_db->textstyle()), Acad::eOk);
    ASSERT_EQ(m_db->setDimstyle(m_db->dimstyle()), Acad::eOk);
    EXPECT_DOUBLE_EQ(m_db->textsize(), row.textSize);
    EXPECT_DOUBLE_EQ(m_db->dimscale(), row.dimScale);
    EXPECT_DOUBLE_EQ(pDoc->m_dTextHeight, 2.0);
    EXPECT_EQ(scaleReads(), row.flags ? 0 : 2) << "one read each; the TEXTSIZE written does not come back in";
    EXPECT_FALSE(gbInHeaderSysVarChanged);
  }
  gpKvStyleManager = previous;
}

}  // namespace KVS_UNITY_ID
}  // namespace
