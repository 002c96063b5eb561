// The platform entity over its host entity: the cached common properties, hyperlinks, visibility, the
// scales, highlight and explode.
#include <Host/AcDbBlockReference.h>
#include <Host/AcDbDictionary.h>
#include <Host/AcDbHyperlink.h>
#include <Host/AcDbWipeout.h>
#include <KvTyp/KvTypStream.h>
#include <Windows/Strings.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CDbEntityFixture.h"
#include "KVSHostGate/KvModuleEntities.h"
#include "Managers/CKvsTransactionManager.h"
#include "GateObjects/kvsDbNoGraphicObject.h"
#include "Dimensions/KvDbMarker.h"

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::journal;
using kvs::testing::gate::DbEntityTest;
using kvs::testing::host::idName;

std::string Text(const KvsStringW& text) { return kvs::standin::ToUtf8(text.GetString()); }
std::string Hex(DWORD value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(value));
  return text;
}

// One getter: its cache id, its answer as text, the host change that must not show once cached, and its
// answer when the entity cannot be opened.
struct GetterRow {
  const char* name;
  std::int32_t id;
  std::function<std::string(CDbEntity&)> get;
  std::function<void(AcDbEntity*)> change;
  std::string unopened;
};

std::vector<GetterRow> GetterRows() {
  return {
      {"layer", kGEP_LayerName, [](CDbEntity& e) { return Text(e.getLayer()); },
       [](AcDbEntity* h) { h->setLayer(u"Doors"); }, ""},
      {"colour", kGEP_Color, [](CDbEntity& e) { return Hex(e.getColor()); },
       [](AcDbEntity* h) { h->setColorIndex(3); }, "0xFC000000"},
      {"linetype code", kGEP_LinetypeCode, [](CDbEntity& e) { return std::to_string(e.getLinetype()); },
       [](AcDbEntity* h) { h->setLinetype(u"Continuous"); }, "0"},
      {"linetype name", kGEP_LinetypeName, [](CDbEntity& e) { return Text(e.getLinetypeName()); },
       [](AcDbEntity* h) { h->setLinetype(u"Continuous"); }, ""},
      {"linetype scale", kGEP_LinetypeScale, [](CDbEntity& e) { return std::to_string(e.getLinetypeScale()); },
       [](AcDbEntity* h) { h->setLinetypeScale(4.0); }, std::to_string(1.0)},
      {"lineweight", kGEP_LineWeight, [](CDbEntity& e) { return std::to_string(e.getLineWeight()); },
       [](AcDbEntity* h) { h->setLineWeight(AcDb::kLnWt013); }, "-4"},
  };
}

class CDbEntityProperties : public DbEntityTest {
 protected:
  // The bound line with colour 1, linetype DASHED, scale 2.5 and lineweight 0.50 mm.
  AcDbObjectId BindStyledLine() {
    const AcDbObjectId id = BindLine();
    ChangeHost(id, [](AcDbEntity* h) {
      h->setColorIndex(1);
      h->setLinetype(u"DASHED");
      h->setLinetypeScale(2.5);
      h->setLineWeight(AcDb::kLnWt050);
    });
    return id;
  }
};

// Each getter reads the host entity once and then answers from the cache; an entity that cannot be
// opened answers the default without caching it, so the next call reads the host.
TEST_F(CDbEntityProperties, GettersReadTheHostOnceThenTheCache) {
  const AcDbObjectId line = BindStyledLine();
  const std::string hostAnswers[] = {"Walls",
                                     Hex(CEntCvt::ColorFromIndex(1)),
                                     std::to_string(CEntCvt::GetLinetypeCode(m_dashed)),
                                     "DASHED",
                                     std::to_string(2.5),
                                     std::to_string(CEntCvt::LineWeightFromAc(AcDb::kLnWt050))};
  auto erased = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0));
  const AcDbObjectId gone = Append(erased);
  Erase(gone);

  int index = 0;
  for (const GetterRow& row : GetterRows()) {
    SCOPED_TRACE(row.name);
    const std::string host = hostAnswers[index++];
    MObjPtr<CKvDbEntity> entity(new CKvDbEntity);
    entity->m_acadId = line;
    EXPECT_EQ(row.get(*entity), host) << "first read from the host";
    EXPECT_TRUE(entity->m_propCache.hasProperty(row.id));
    ChangeHost(line, row.change);
    EXPECT_EQ(row.get(*entity), host) << "then from the cache";
    ChangeHost(line, [](AcDbEntity* h) {  // the styled line again for the next row
      h->setLayer(u"Walls");
      h->setColorIndex(1);
      h->setLinetype(u"DASHED");
      h->setLinetypeScale(2.5);
      h->setLineWeight(AcDb::kLnWt050);
    });

    MObjPtr<CKvDbEntity> unbound(new CKvDbEntity);
    unbound->m_acadId = gone;
    EXPECT_EQ(row.get(*unbound), row.unopened) << "cannot be opened";
    EXPECT_EQ(unbound->m_propCache.count(), 0) << "nothing cached";
    unbound->m_acadId = line;
    EXPECT_EQ(row.get(*unbound), host) << "a later call retries";
  }
}

// A linetype set by name or by code through the base answers the other form from the entity's
// drawing, not from the host entity's current linetype, and caches nothing beside it.
TEST_F(CDbEntityProperties, LinetypeNameAndCodeFollowEachOther) {
  BindStyledLine();
  const std::int32_t dashed = CEntCvt::GetLinetypeCode(m_dashed);
  const AcDbObjectId continuous = CEntCvt::GetLinetypeIdByName(u"Continuous", m_db);
  ASSERT_FALSE(continuous.isNull());
  const std::int32_t continuousCode = CEntCvt::GetLinetypeCode(continuous);
  ASSERT_NE(dashed, continuousCode);

  m_entity->setLinetypeName(u"Continuous");
  EXPECT_EQ(m_entity->getLinetype(), continuousCode);
  EXPECT_FALSE(m_entity->m_propCache.hasProperty(kGEP_LinetypeCode));

  m_entity->setLinetype(dashed);
  EXPECT_EQ(Text(m_entity->getLinetypeName()), "DASHED");
  EXPECT_FALSE(m_entity->m_propCache.hasProperty(kGEP_LinetypeName));
}

// Visibility: the base's setting when it is set, else the host entity's, read anew each time.
TEST_F(CDbEntityProperties, VisibilityFollowsTheSettingThenTheHost) {
  const AcDbObjectId line = BindLine();
  EXPECT_EQ(m_entity->getVisibility(nullptr, 0, nullptr), 1.0);
  ChangeHost(line, [](AcDbEntity* h) { h->setVisibility(AcDb::kInvisible); });
  EXPECT_EQ(m_entity->getVisibility(nullptr, 0, nullptr), 0.0) << "not cached";
  m_entity->setVisibility(1);
  EXPECT_EQ(m_entity->getVisibility(nullptr, 0, nullptr), 1.0);
  m_entity->setVisibility(0);
  ChangeHost(line, [](AcDbEntity* h) { h->setVisibility(AcDb::kVisible); });
  EXPECT_EQ(m_entity->getVisibility(nullptr, 0, nullptr), 0.0);

  MObjPtr<CKvDbEntity> unbound(new CKvDbEntity);
  EXPECT_EQ(unbound->getVisibility(nullptr, 0, nullptr), 1.0);
}

// Hyperlinks come from the host's collection, replacing what was kept, until the platform sets its own
// (0x100000): then the stored array is answered and the host is not asked.
TEST_F(CDbEntityProperties, HyperlinksFromTheHostUntilSetHere) {
  const AcDbObjectId line = BindLine();
  ChangeHost(line, [](AcDbEntity* h) {
    h->kvsSetHyperlinks({{u"http://a", u"A", u"s1"}, {u"http://b", u"", u""}});
  });
  KvHyperlink stale;
  stale.m_name = u"stale";
  m_entity->m_hyperlinks.Add(stale);

  KvsArray<KvHyperlink> links;
  ASSERT_EQ(m_entity->getHyperlinks(links), S_OK);
  ASSERT_EQ(links.GetSize(), 2);
  EXPECT_EQ(Text(links[0].m_name), "http://a");
  EXPECT_EQ(Text(links[0].m_description), "A");
  EXPECT_EQ(Text(links[0].m_subLocation), "s1");
  EXPECT_EQ(Text(links[1].m_name), "http://b");
  EXPECT_EQ(m_entity->m_hyperlinks.GetSize(), 2) << "the stale entry is gone";

  KvsArray<KvHyperlink> own;
  KvHyperlink mine;
  mine.m_name = u"mine";
  own.Add(mine);
  m_entity->setHyperlinks(own);
  journal("host.hyperlinks").clear();
  ASSERT_EQ(m_entity->getHyperlinks(links), S_OK);
  ASSERT_EQ(links.GetSize(), 1);
  EXPECT_EQ(Text(links[0].m_name), "mine");
  EXPECT_TRUE(journal("host.hyperlinks").empty()) << "the host is not asked";
}

// "Scale" and "DimScale" are set as properties of type 0x2000, which are the base's two real values.
TEST_F(CDbEntityProperties, ScalesGoThroughTheProperties) {
  EXPECT_EQ(m_entity->setScale(2.0), S_OK);
  EXPECT_EQ(m_entity->setDimScale(3.0), S_OK);
  KVSVariant value;
  ASSERT_EQ(m_entity->getProperty(KvsStringW(u"Scale"), KVS_PROPERTY_REAL_SCALE, value), S_OK);
  EXPECT_EQ(static_cast<double>(value), 2.0);
  ASSERT_EQ(m_entity->getProperty(KvsStringW(u"DimScale"), KVS_PROPERTY_REAL_SCALE, value), S_OK);
  EXPECT_EQ(static_cast<double>(value), 3.0);
  EXPECT_EQ(m_entity->getScale(), 2.0);
  EXPECT_EQ(m_entity->getDimScale(), 3.0);
  ASSERT_EQ(m_entity->getProperty(KvsStringW(u"Scale"), 0, value), E_INVALIDARG) << "a named value only by type";
}

// Slot 39: false sets bit 0x80000, true clears it; nothing else changes.
TEST_F(CDbEntityProperties, Slot39TogglesBit19) {
  const LONG before = m_entity->m_lStatus;
  IKvDbEntity* slots = m_entity.p;
  EXPECT_EQ(slots->_entSlot39(false), S_OK);
  EXPECT_EQ(m_entity->m_lStatus, before | KVS_DB_ENTITY_BIT19);
  EXPECT_EQ(slots->_entSlot39(true), S_OK);
  EXPECT_EQ(m_entity->m_lStatus, before & ~KVS_DB_ENTITY_BIT19);
}

// The stream: the entity base's block, then CDbObject's; a failure of either is reported by name.
TEST_F(CDbEntityProperties, StreamRoundTripAndFailures) {
  KvHyperlink link;
  link.m_name = u"http://a";
  link.m_description = u"A";
  KvsArray<KvHyperlink> links;
  links.Add(link);
  m_entity->setHyperlinks(links);
  m_entity->setVisibility(0);
  KvsStreamPtr stream;
  ASSERT_EQ(kvsCreateStream(stream), S_OK);
  ASSERT_EQ(m_entity->write(stream.p), S_OK);
  stream->resetRead();
  MObjPtr<CKvDbEntity> read(new CKvDbEntity);
  ASSERT_EQ(read->read(stream.p), S_OK);
  EXPECT_EQ(read->m_visibility, 0);
  ASSERT_EQ(read->m_hyperlinks.GetSize(), 1);
  EXPECT_EQ(Text(read->m_hyperlinks[0].m_description), "A");
  EXPECT_EQ(read->m_ID, m_entity->m_ID);
  EXPECT_TRUE(MonitorLines().empty());

  // The object part of another major version.
  KvsStreamPtr wrong;
  ASSERT_EQ(kvsCreateStream(wrong), S_OK);
  ASSERT_EQ(m_entity->CDbEntityPrototype::write(wrong.p), S_OK);
  ASSERT_EQ(wrong->putVersion(2, 0), S_OK);
  ASSERT_EQ(wrong->writeVersionBlockEnd(), S_OK);
  wrong->resetRead();
  MObjPtr<CKvDbEntity> refused(new CKvDbEntity);
  EXPECT_EQ(refused->read(wrong.p), KVS_E_STREAM_FORMAT);
  EXPECT_TRUE(Logged("ERRRET2 marco, expr:CDbObject::read(pStream) "));

  KvsStreamPtr empty;
  ASSERT_EQ(kvsCreateStream(empty), S_OK);
  EXPECT_TRUE(FAILED(refused->read(empty.p)));
  EXPECT_TRUE(Logged("ERRRET2 marco, expr:CDbEntityPrototype::read(pStream) "));
}

// The query: the entity base's class id answers the object itself, then the entity, constraint driver
// and object interfaces; anything else is refused.
TEST_F(CDbEntityProperties, QueryAnswers) {
  CDbEntity* entity = m_entity.p;
  struct Row {
    const char* name;
    IID id;
    const void* expected;
  };
  const IID unknown = {0x12345678, 0x1, 0x2, {3, 4, 5, 6, 7, 8, 9, 10}};
  const Row rows[] = {
      {"class", CLSID_CDbEntityPrototype, entity},
      {"IKvDbEntity", IID_IKvDbEntity, static_cast<IKvDbEntity*>(entity)},
      {"IKvCtrDriver", IID_IKvCtrDriver, static_cast<IKvCtrDriver*>(entity)},
      {"IKvDbObject", IID_IKvDbObject, static_cast<IKvDbObject*>(entity)},
      {"unknown", unknown, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    void* part = nullptr;
    const HRESULT hr = entity->CDbEntity::QueryInterface(row.id, &part);
    EXPECT_EQ(part, row.expected);
    EXPECT_EQ(hr, row.expected ? S_OK : E_NOINTERFACE);
    if (part) static_cast<IKvObject*>(entity)->Release();
  }
  EXPECT_EQ(*entity->CDbEntity::getTypeID(), CLSID_CDbEntityPrototype);
}

// ---- highlight ----

class CDbEntityHighlight : public DbEntityTest {
 protected:
  void SetUp() override {
    DbEntityTest::SetUp();
    ClearJournals();
  }
  // The bound line's journal name, with the journals emptied after making it.
  std::string BindQuietLine() {
    const std::string id = idName(BindLine());
    ClearJournals();
    return id;
  }
  // The first line of the display refresh: the working drawing's graphics flushed.
  std::string Flush() const { return "flushGraphics " + kvs::testing::host::databaseName(m_db); }
  static void ClearJournals() {
    journal("host.gfx").clear();
    journal("host.undo").clear();
    journal("kvxctl.object").clear();
  }
  CKvsTransactionManager m_transactions;
};

// A plain entity is highlighted along the empty path in every view and drawn again; the same marker a
// second time and an unhighlight of an entity that is not highlighted touch nothing.
TEST_F(CDbEntityHighlight, PlainEntityOnceAndBack) {
  const std::string id = BindQuietLine();
  EXPECT_EQ(m_entity->highlight(true, 7), S_OK);
  EXPECT_EQ(m_entity->highlight(true, 7), S_OK);
  EXPECT_TRUE(m_entity->m_lStatus & KVS_DB_HIGHLIGHTED);
  EXPECT_EQ(m_entity->m_highlightMarker, 7u);
  EXPECT_EQ(journal("host.gfx").lines(),
            (std::vector<std::string>{"highlight " + id + " - all", "draw " + id, Flush(), "updateDisplay"}));
  EXPECT_EQ(journal("kvxctl.object").lines(), (std::vector<std::string>{"highlight 1 0x7"}));

  journal("host.gfx").clear();
  EXPECT_EQ(m_entity->highlight(true, 8), S_OK) << "another marker";
  EXPECT_EQ(m_entity->highlight(false, 8), S_OK);
  EXPECT_EQ(m_entity->highlight(false, 8), S_OK);
  EXPECT_EQ(journal("host.gfx").lines(),
            (std::vector<std::string>{"highlight " + id + " - all", "draw " + id, Flush(), "updateDisplay",
                                      "unhighlight " + id + " - all", "draw " + id, Flush(), "updateDisplay"}));
  EXPECT_FALSE(m_entity->m_lStatus & KVS_DB_HIGHLIGHTED);
  EXPECT_TRUE(journal("host.undo").empty());
}

// A module entity (here a marker) is not highlighted by the host: it is marked modified without undo
// and drawn again.
TEST_F(CDbEntityHighlight, ModuleEntityMarkedModifiedWithoutUndo) {
  KvDbMarker::rxInit();
  auto* marker = new KvDbMarker;
  marker->setContents(u"M");
  m_entity->m_acadId = Append(marker);
  const std::string id = idName(m_entity->m_acadId);
  ClearJournals();
  EXPECT_EQ(m_entity->highlight(true, 1), S_OK);
  EXPECT_EQ(journal("host.undo").lines(), (std::vector<std::string>{"modify " + id + " undo=0 modified=1"}));
  EXPECT_EQ(journal("host.gfx").lines(), (std::vector<std::string>{"draw " + id, Flush(), "updateDisplay"}));
  EXPECT_TRUE(m_entity->m_lStatus & KVS_DB_HIGHLIGHTED);
}

// A non-graphic object held in a dictionary passes the mark to the dictionary's owner.
TEST_F(CDbEntityHighlight, NonGraphicObjectMarksTheDictionaryOwner) {
  kvsDbNoGraphicObject::rxInit();
  const AcDbObjectId line = BindLine();
  AcDbObject* owner = nullptr;
  ASSERT_EQ(acdbOpenObject(owner, line, AcDb::kForWrite), Acad::eOk);
  ASSERT_EQ(owner->createExtensionDictionary(), Acad::eOk);
  const AcDbObjectId dictionaryId = owner->extensionDictionary();
  owner->close();
  AcDbObject* opened = nullptr;
  ASSERT_EQ(acdbOpenObject(opened, dictionaryId, AcDb::kForWrite), Acad::eOk);
  AcDbDictionary* dictionary = AcDbDictionary::cast(opened);
  ASSERT_NE(dictionary, nullptr);
  AcDbObjectId carrier;
  auto* object = new kvsDbNoGraphicObject;
  ASSERT_EQ(dictionary->setAt(u"KVS", object, carrier), Acad::eOk);
  object->close();
  dictionary->close();
  m_entity->m_acadId = carrier;
  ClearJournals();

  EXPECT_EQ(m_entity->highlight(true, 3), S_OK);
  EXPECT_EQ(journal("host.undo").lines(), (std::vector<std::string>{"modify " + idName(line) + " undo=0 modified=1"}));
  EXPECT_EQ(journal("host.gfx").lines(), (std::vector<std::string>{Flush(), "updateDisplay"})) << "nothing to draw";
  EXPECT_TRUE(m_entity->m_lStatus & KVS_DB_HIGHLIGHTED);
}

// An unbound entity keeps its own highlight state.
TEST_F(CDbEntityHighlight, UnboundEntityHighlightsItself) {
  EXPECT_EQ(m_entity->highlight(true, 2), S_OK);
  EXPECT_TRUE(m_entity->m_lStatus & KVS_DB_HIGHLIGHTED);
  EXPECT_EQ(journal("host.gfx").lines(), (std::vector<std::string>{Flush(), "updateDisplay"}));
}

// ---- explode ----

class CDbEntityExplode : public DbEntityTest {
 protected:
  void SetUp() override {
    DbEntityTest::SetUp();
    kvs::testing::kvxctl::entityPrototypeAnswers() = {};
  }
  // A reference to a block holding a line on "Walls", a wipeout and a circle on "Doors", bound.
  void BindBlockReference() {
    auto* block = new AcDbBlockTableRecord;
    const AcDbObjectId blockId = AddRecord(&AcDbDatabase::getBlockTable, block, u"PARTS");
    auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0));
    line->setLayer(u"Walls");
    Append(line, blockId);
    Append(new AcDbWipeout, blockId);
    auto* circle = new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 2.0);
    circle->setLayer(u"Doors");
    Append(circle, blockId);
    m_entity->m_acadId = Append(new AcDbBlockReference(AcGePoint3d(5, 0, 0), blockId));
  }
};

// The host's parts come out last first, each with its layer name; the wipeout is left out.
TEST_F(CDbEntityExplode, HostPartsInReverseOrderWithLayers) {
  BindBlockReference();
  kvsGeomEntArray pieces;
  ASSERT_EQ(m_entity->explode(pieces), S_OK);
  ASSERT_EQ(pieces.GetSize(), 2);
  EXPECT_EQ(pieces[0].geometryType(), KvsEntityGeometry::kCircArc);
  EXPECT_EQ(pieces[1].geometryType(), KvsEntityGeometry::kLine);
  KvsStringW layer;
  ASSERT_TRUE(pieces[0].getSProperty(kGEP_LayerName, layer));
  EXPECT_EQ(Text(layer), "Doors");
  ASSERT_TRUE(pieces[1].getSProperty(kGEP_LayerName, layer));
  EXPECT_EQ(Text(layer), "Walls");
}

// The base's own explode ends it; a host entity that does not explode, or none, is a failure.
TEST_F(CDbEntityExplode, BaseFirstThenHostFailures) {
  BindBlockReference();
  kvsGeomEntArray pieces;
  kvs::testing::kvxctl::entityPrototypeAnswers().explode = S_OK;
  kvs::testing::kvxctl::entityPrototypeAnswers().pieces.Add(KvsEntityGeometry(KvGePoint3d(1, 1, 0)));
  ASSERT_EQ(m_entity->explode(pieces), S_OK);
  ASSERT_EQ(pieces.GetSize(), 1) << "the host is not exploded";
  kvs::testing::kvxctl::entityPrototypeAnswers() = {};

  pieces.RemoveAll();
  BindLine();
  EXPECT_EQ(m_entity->explode(pieces), E_FAIL) << "a line does not explode";
  ASSERT_EQ(pieces.GetSize(), 1) << "the line itself comes back with the failure";
  EXPECT_EQ(pieces[0].geometryType(), KvsEntityGeometry::kLine);
  pieces.RemoveAll();
  m_entity->m_acadId = AcDbObjectId();
  EXPECT_EQ(m_entity->explode(pieces), E_FAIL) << "unbound";
}

// The explode reaches every level: a reference inside the block is flattened too, and a part on layer
// "0" takes the layer of the reference it came from.
TEST_F(CDbEntityExplode, NestedReferencesFlattenWithResolvedLayers) {
  auto* inner = new AcDbBlockTableRecord;
  const AcDbObjectId innerId = AddRecord(&AcDbDatabase::getBlockTable, inner, u"INNER");
  Append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(0, 3, 0)), innerId);  // on layer "0"
  auto* outer = new AcDbBlockTableRecord;
  const AcDbObjectId outerId = AddRecord(&AcDbDatabase::getBlockTable, outer, u"OUTER");
  auto* nested = new AcDbBlockReference(AcGePoint3d(1, 0, 0), innerId);
  nested->setLayer(u"Doors");
  Append(nested, outerId);
  m_entity->m_acadId = Append(new AcDbBlockReference(AcGePoint3d(10, 0, 0), outerId));

  kvsGeomEntArray pieces;
  ASSERT_EQ(m_entity->explode(pieces), S_OK);
  ASSERT_EQ(pieces.GetSize(), 1);
  ASSERT_EQ(pieces[0].geometryType(), KvsEntityGeometry::kLine);
  KvsStringW layer;
  ASSERT_TRUE(pieces[0].getSProperty(kGEP_LayerName, layer));
  EXPECT_EQ(Text(layer), "Doors") << "layer 0 resolved against the nested reference";
}

}  // namespace KVS_UNITY_ID
}  // namespace
