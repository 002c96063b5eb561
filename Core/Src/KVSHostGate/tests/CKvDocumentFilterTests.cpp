// Tests of the filtered enumeration of a space (document slot 12): one small space of entities on layers
// of every kind, the filter's flags alone and combined, the box collector's units, and the failures of
// the host on the way.
#include "GateObjects/CBBoxUnit.h"
#include "GateObjects/EntityFactoryRows.h"
#include "IGate/GateFlags.h"
#include "NativeGateFixture.h"
#include "kvsBaseObject/kvsDbObject.h"
#include "StartupTestSupport.h"

#include <CKvDbEntity.h>
#include <KT/Testing/KtTesting.h>
#include <KvTyp/KvTypFilter.h>
#include <KvTyp/Testing/KvTypBoxCollector.h>
#include <KvxCtl/Testing/Samples.h>
#include <Windows/Testing/Faults.h>

#include <Host/AcAp.h>
#include <Host/AcDbBlockReference.h>
#include <Host/AcDbCurves.h>
#include <Host/Testing/AppServicesTesting.h>
#include <Host/Testing/HostTesting.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::GuidText;
using kvs::testing::gate::NativeGateTest;
using kvs::testing::kvtyp::RecordingBoxCollector;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

constexpr GUID kLineClass = {0x1B450530, 0x75C5, 0x4C54, {0xBB, 0x69, 0xC2, 0x44, 0x74, 0x6D, 0xDA, 0x70}};
constexpr GUID kXrefClass = {0x94A8E67A, 0x8D8D, 0x4D16, {0xB9, 0x4D, 0xF3, 0x74, 0x85, 0x80, 0x1C, 0x05}};

KvsArray<KvsStringW> Layers(std::initializer_list<const char16_t*> names) {
  KvsArray<KvsStringW> layers;
  for (const char16_t* name : names) layers.Add(KvsStringW(name));
  return layers;
}

// A space document over a drawing of the test's own (sub-document without a record of the manager's).
class LooseSpaceDocument : public CKvDocument {
 public:
  LooseSpaceDocument(AcDbDatabase* database, const AcDbObjectId& record) {
    m_pDbBase = database;
    m_idTableRecord = record;
    m_idTop = kvs::testing::gate::NewWorkId();
  }
};

// A top document whose current space is the given document.
class TopWithSpace : public CKvDocument {
 public:
  explicit TopWithSpace(IKvDocument* space) : m_space(space) {}
  HRESULT getCurrentSpace(IKvDocumentPtr& space) override {
    space = m_space;
    return m_space ? S_OK : E_FAIL;
  }
  IKvDocumentPtr m_space;
};

// The space, in model space of a document's drawing, in this order (lines from (1,1) to (2,2) unless
// said otherwise):
//   zero       layer "0"                      param      layer "Hidden1" (named by parameter 1034)
//   qx         layer "QX_INVISIBLE"           off        a layer that is off
//   frozen     a frozen layer                 dependent  "Site|Walls", off but dependent
//   refedit    layer "xRefEdit1"              listed     layer "Listed"
//   invisible  an invisible entity on "0"     sysYes     custom entity, category bits 0x4, no extents
//   sysNo      custom entity, bits 0x1        sysNone    custom entity without category bits
//   near       (10.00005,5)-(12,5): outside by less than 1e-4
//   far        (10.001,5)-(12,5)              outside    an entity outside the long transaction's work set
//   xref       a block reference of an external reference's block, no extents
class ObjectFilterTest : public NativeGateTest {
 protected:
  void SetUp() override {
    NativeGateTest::SetUp();
    kvsDbObject::rxInit();
    kvs::testing::registerSamples();
    m_document = kvs::testing::host::openDocument(u"Plan.dwg");
    ASSERT_NE(m_document, nullptr);
    m_drawing = m_document->database();
    {
      AcAxDocLock lock(m_drawing);
      BuildSpace();
    }
    std::vector<AcDbObjectId> workSet;
    for (const auto& [name, id] : m_ids)
      if (name != "outside") workSet.push_back(id);
    kvs::testing::host::beginLongTransaction(m_document, workSet);
    m_gate.AddWorkSet(m_drawing);
    m_top = gKvDocManager.GetOrCreateDocument(m_drawing, true);
    m_space = gKvDocManager.GetSpaceDocument(m_drawing->modelSpaceId(), false);
    ASSERT_TRUE(!!m_space);
    KVSVariant hidden;
    hidden = Layers({u"Hidden1"});
    kvs::testing::testDocumentParams(m_top)->setParam(1034, hidden);
  }
  void TearDown() override {
    m_space = nullptr;
    m_top = nullptr;
    m_gate.RemoveWorkSet(m_drawing);
    kvs::testing::host::endLongTransaction(m_document);
    Forget();
    gIdsManager.PurgeDatabase(m_drawing);
    kvs::testing::host::closeDocument(m_document);
    NativeGateTest::TearDown();
  }

  AcDbObjectId AddLayer(const ACHAR* name, bool off = false, bool frozen = false) {
    AcDbLayerTable* table = nullptr;
    EXPECT_EQ(m_drawing->getLayerTable(table, AcDb::kForWrite), Acad::eOk);
    auto* layer = new AcDbLayerTableRecord;
    layer->setName(name);
    layer->setIsOff(off);
    layer->setIsFrozen(frozen);
    AcDbObjectId id;
    EXPECT_EQ(table->add(id, layer), Acad::eOk);
    layer->close();
    table->close();
    return id;
  }
  void Append(const char* name, AcDbEntity* entity, const ACHAR* layer = u"0") {
    AcDbBlockTableRecord* space = nullptr;
    AcDbObject* object = nullptr;
    ASSERT_EQ(acdbOpenObject(object, m_drawing->modelSpaceId(), AcDb::kForWrite), Acad::eOk);
    space = AcDbBlockTableRecord::cast(object);
    AcDbObjectId id;
    EXPECT_EQ(space->appendAcDbEntity(id, entity), Acad::eOk);
    EXPECT_EQ(entity->setLayer(layer), Acad::eOk);
    entity->close();
    space->close();
    m_ids.emplace_back(name, id);
  }
  static AcDbLine* Line(double x0 = 1, double y0 = 1, double x1 = 2, double y1 = 2) {
    return new AcDbLine(AcGePoint3d(x0, y0, 0), AcGePoint3d(x1, y1, 0));
  }
  // A custom entity carrying a platform object with the category bits (none for nullopt).
  kvsDbObject* Custom(std::optional<DWORD> bits) {
    IKvObject* made = nullptr;
    EXPECT_EQ(NewKvDbEntity(&made), S_OK);
    MObjPtr<IKvObject> platform(made);
    auto* entity = dynamic_cast<CKvDbEntity*>(made);
    if (bits) entity->setCategory(*bits);
    auto* carrier = new kvsDbObject;
    carrier->setDbObject(entity);
    return carrier;
  }
  void BuildSpace() {
    AddLayer(u"Hidden1");
    AddLayer(u"QX_INVISIBLE");
    AddLayer(u"OffLayer", true);
    AddLayer(u"FrozenLayer", false, true);
    AddLayer(u"Site|Walls", true);
    AddLayer(u"xRefEdit1");
    m_listed = AddLayer(u"Listed");
    auto* site = new AcDbBlockTableRecord;
    site->kvsSetFromExternalReference(true);
    AcDbBlockTable* blocks = nullptr;
    ASSERT_EQ(m_drawing->getBlockTable(blocks, AcDb::kForWrite), Acad::eOk);
    site->setName(u"Site");
    AcDbObjectId siteId;
    EXPECT_EQ(blocks->add(siteId, site), Acad::eOk);
    site->close();
    blocks->close();

    Append("zero", Line());
    Append("param", Line(), u"Hidden1");
    Append("qx", Line(), u"QX_INVISIBLE");
    Append("off", Line(), u"OffLayer");
    Append("frozen", Line(), u"FrozenLayer");
    Append("dependent", Line(), u"Site|Walls");
    Append("refedit", Line(), u"xRefEdit1");
    Append("listed", Line(), u"Listed");
    AcDbLine* invisible = Line();
    invisible->setVisibility(AcDb::kInvisible);
    Append("invisible", invisible);
    Append("sysYes", Custom(0x4));
    Append("sysNo", Custom(0x1));
    Append("sysNone", Custom(std::nullopt));
    Append("near", Line(10.00005, 5, 12, 5));
    Append("far", Line(10.001, 5, 12, 5));
    Append("outside", Line());
    Append("xref", new AcDbBlockReference(AcGePoint3d(0, 0, 0), siteId));
  }

  // The names of the entities whose work ids the output holds, in its order.
  std::vector<std::string> Names(const KvsArray<kvsWorkID>& objects) const {
    std::vector<std::string> names;
    for (int i = 0; i < objects.GetSize(); ++i) {
      const AcDbObjectId id = gIdsManager.getIdByKvsId(objects[i]);
      std::string name = "?";
      for (const auto& [entry, entryId] : m_ids)
        if (entryId == id) name = entry;
      names.push_back(name);
    }
    return names;
  }
  // Every name of the space but those given.
  std::vector<std::string> AllBut(std::initializer_list<const char*> left) const {
    std::vector<std::string> names;
    for (const auto& [name, id] : m_ids)
      if (std::find(left.begin(), left.end(), name) == left.end()) names.push_back(name);
    return names;
  }
  AcApDocument* m_document = nullptr;
  AcDbDatabase* m_drawing = nullptr;
  AcDbObjectId m_listed;
  std::vector<std::pair<std::string, AcDbObjectId>> m_ids;
  // The monitor lines from index first on.
  std::vector<std::string> LinesFrom(std::size_t first) const {
    std::vector<std::string> lines = MonitorLines();
    lines.erase(lines.begin(), lines.begin() + std::ptrdiff_t(std::min(first, lines.size())));
    return lines;
  }

  IKvDocumentPtr m_top;
  IKvDocumentPtr m_space;
};

TEST_F(ObjectFilterTest, FlagsAloneAndCombined) {
  // Always dropped: the entity on the reference-edit layer, the one outside the work set, and (without
  // 0x100) the invisible one.
  const std::vector<std::string> plain = AllBut({"refedit", "outside", "invisible"});
  struct Row {
    const char* what;
    DWORD flags;
    bool hidden, skipOff;
    DWORD mask;
    std::vector<GUID> classes;
    std::initializer_list<const char16_t*> layers;
    std::vector<std::string> expected;
  };
  const Row rows[] = {
      {"no flags", 0, false, false, 0, {}, {}, plain},
      {"invisible ones kept", 0x100, false, false, 0, {}, {}, AllBut({"refedit", "outside"})},
      {"hidden layers", 0, true, false, 0, {}, {}, AllBut({"refedit", "outside", "invisible", "param", "qx"})},
      {"off and frozen layers", 0, false, true, 0, {}, {}, AllBut({"refedit", "outside", "invisible", "off", "frozen"})},
      {"listed layers (any case)", 0x40, false, false, 0, {}, {u"LISTED", u"0"},
       {"zero", "listed", "sysYes", "sysNo", "sysNone", "near", "far", "xref"}},
      {"listed layers beside hidden ones", 0x40, true, false, 0, {}, {u"Hidden1", u"Listed"}, {"listed"}},
      {"category bits", 0x80, false, false, 0x6, {}, {}, AllBut({"refedit", "outside", "invisible", "sysNo", "sysNone"})},
      {"no category bits met", 0x80, false, false, 0x8, {}, {}, AllBut({"refedit", "outside", "invisible", "sysNo", "sysNone", "sysYes"})},
      {"bounds, 1e-4 tolerance", 0x02, false, false, 0, {}, {}, AllBut({"refedit", "outside", "invisible", "far"})},
      {"class list", 0x01 | 0x40, false, false, 0, {IID_IKvBlockRef, IID_IKvLine}, {u"0"}, {"zero", "near", "far", "xref"}},
      {"class list by 0x08", 0x08 | 0x40, false, false, 0, {IID_IKvLine}, {u"0"}, {"zero", "near", "far"}},
      {"0x01 with an empty class list", 0x01, false, false, 0, {}, {}, plain},
      {"first only", 0x10000, false, false, 0, {}, {}, {"zero"}},
      {"first only, after the filters", 0x10000 | 0x40 | 0x02, false, false, 0, {}, {u"Listed"}, {"listed"}},
      {"combined", 0x40 | 0x80 | 0x02 | 0x100, true, true, 0x4, {}, {u"0", u"Hidden1"}, {"zero", "invisible", "sysYes", "near", "xref"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    KvsObjectFilter filter;
    filter.flags = row.flags;
    filter.useHiddenLayerList = row.hidden;
    filter.skipOffLayers = row.skipOff;
    filter.categoryMask = row.mask;
    for (const GUID& id : row.classes) filter.classIds.Add(id);
    filter.layers = Layers(row.layers);
    filter.bounds.set(KvGePoint3d(0, 0, 0), KvGePoint3d(10, 10, 0));
    KvsArray<kvsWorkID> objects;
    EXPECT_EQ(m_space->getObjByFilter(objects, filter, nullptr), S_OK);
    EXPECT_THAT(Names(objects), ElementsAreArray(row.expected));
  }
  // An empty result answers S_FALSE.
  KvsObjectFilter nothing;
  nothing.flags = 0x40;
  nothing.layers = Layers({u"Nowhere"});
  KvsArray<kvsWorkID> objects;
  EXPECT_EQ(m_space->getObjByFilter(objects, nothing, nullptr), S_FALSE);
  EXPECT_EQ(objects.GetSize(), 0);
}

TEST_F(ObjectFilterTest, ClassIdsOnceEachAndTheTopDocumentForwards) {
  KvsObjectFilter filter;
  filter.flags = 0x1000 | 0x40 | 0x80;
  filter.categoryMask = 0x100;  // no custom entity of the space
  filter.layers = Layers({u"0", u"Listed"});
  RecordingBoxCollector collector;
  filter.boxCollector = &collector;
  KvsArray<kvsWorkID> objects;
  objects.Add(kvsWorkID(IID_IKvLine));  // the output is appended to
  MObjPtr<IKvDocument> top(new TopWithSpace(m_space));
  ASSERT_EQ(top->getObjByFilter(objects, filter, nullptr), S_OK) << "the top document forwards";
  std::vector<std::string> ids;
  for (int i = 0; i < objects.GetSize(); ++i) ids.push_back(GuidText(objects[i].guid));
  EXPECT_THAT(ids, ElementsAre(GuidText(IID_IKvLine), GuidText(kLineClass), GuidText(kXrefClass)));
  EXPECT_FALSE(collector.used()) << "class ids hand no units over";
}

TEST_F(ObjectFilterTest, DocumentsWithoutAWalkableSpace) {
  KvsObjectFilter filter;
  KvsArray<kvsWorkID> objects;
  // A top document without a current space, and one whose "space" is a top document again.
  MObjPtr<IKvDocument> alone(new TopWithSpace(nullptr));
  EXPECT_EQ(alone->getObjByFilter(objects, filter, nullptr), E_FAIL);
  MObjPtr<IKvDocument> loop(new TopWithSpace(alone));
  EXPECT_EQ(loop->getObjByFilter(objects, filter, nullptr), E_FAIL);
  // A space without a drawing; a record that is no block yields nothing.
  MObjPtr<IKvDocument> noDrawing(new LooseSpaceDocument(nullptr, m_drawing->modelSpaceId()));
  EXPECT_EQ(noDrawing->getObjByFilter(objects, filter, nullptr), E_FAIL);
  MObjPtr<IKvDocument> layer(new LooseSpaceDocument(m_drawing, m_listed));
  EXPECT_EQ(layer->getObjByFilter(objects, filter, nullptr), S_FALSE);
  EXPECT_EQ(objects.GetSize(), 0);
}

TEST_F(ObjectFilterTest, BoxCollectorGetsOneUnitPerPassingEntity) {
  KvsObjectFilter filter;
  filter.flags = 0x40 | 0x01;
  filter.layers = Layers({u"0"});
  // Walked from the end: a line is of both classes, and the last one listed is the one it matched.
  filter.classIds.Add(IID_IKvLine);
  filter.classIds.Add(IID_IKvGeometry);
  filter.classIds.Add(IID_IKvBlockRef);
  RecordingBoxCollector collector;
  filter.boxCollector = &collector;
  KvsArray<kvsWorkID> objects;
  ASSERT_EQ(m_space->getObjByFilter(objects, filter, nullptr), S_OK);
  ASSERT_THAT(Names(objects), ElementsAre("zero", "near", "far", "xref"));
  EXPECT_TRUE(collector.used());
  ASSERT_EQ(collector.units().size(), 4u);
  const auto* zero = dynamic_cast<const CBBoxUnit*>(collector.units()[0].p);
  ASSERT_NE(zero, nullptr);
  EXPECT_EQ(zero->m_id, objects[0]);
  EXPECT_EQ(zero->m_minPoint, KvGePoint3d(1, 1, 0));
  EXPECT_EQ(zero->m_maxPoint, KvGePoint3d(2, 2, 0));
  EXPECT_EQ(GuidText(zero->m_classId), GuidText(IID_IKvGeometry));
  const auto* xref = dynamic_cast<const CBBoxUnit*>(collector.units()[3].p);
  EXPECT_EQ(xref->m_id, objects[3]);
  EXPECT_EQ(GuidText(xref->m_classId), GuidText(IID_IKvBlockRef));
  EXPECT_EQ(xref->m_minPoint, KvGePoint3d(0, 0, 0)) << "no extents";
  EXPECT_EQ(xref->m_maxPoint, KvGePoint3d(0, 0, 0));
  for (const auto& unit : collector.units()) EXPECT_EQ(unit->GetKtRefCount(), 1) << "the collector holds the last one";
  auto units = [] {
    int count = 0;
    for (const auto& block : kvs::testing::kt::liveBlocks())
      if (block.file == KVS_BBOX_UNIT_ALLOC_FILE && block.line == KVS_BBOX_UNIT_ALLOC_LINE) ++count;
    return count;
  };
  EXPECT_EQ(units(), 4);

  // Without a class list every unit carries 16 zero bytes.
  collector.clear();
  EXPECT_EQ(units(), 0);
  filter.flags = 0x40;
  objects.RemoveAll();
  ASSERT_EQ(m_space->getObjByFilter(objects, filter, nullptr), S_OK);
  ASSERT_EQ(collector.units().size(), 7u);
  for (const auto& unit : collector.units())
    EXPECT_EQ(GuidText(static_cast<const CBBoxUnit*>(unit.p)->m_classId), GuidText(GUID_NULL));

  // Nothing passes: the collector is not marked.
  collector.clear();
  filter.layers = Layers({u"Nowhere"});
  objects.RemoveAll();
  EXPECT_EQ(m_space->getObjByFilter(objects, filter, nullptr), S_FALSE);
  EXPECT_FALSE(collector.used());
}

TEST(BBoxUnitTest, DestructionClearsTheHeldObjectsTwoBitsAndReleasesIt) {
  MObjPtr<IKvObject> held(new IKvObject);
  held->SetKtStatusBits(0x107);
  {
    MObjPtr<IKvObject> unit(new CBBoxUnit);
    static_cast<CBBoxUnit*>(unit.p)->m_pObject = held.p;
    EXPECT_EQ(held->GetKtRefCount(), 2);
  }
  EXPECT_EQ(held->GetKtStatus(), 0x104u) << "bits 0 and 1 only";
  EXPECT_EQ(held->GetKtRefCount(), 1);
  // An empty pointer: nothing is touched.
  MObjPtr<IKvObject> empty(new CBBoxUnit);
  EXPECT_TRUE(!static_cast<CBBoxUnit*>(empty.p)->m_pObject);
}

TEST_F(ObjectFilterTest, HostFailuresOnTheWay) {
  KvsObjectFilter filter;
  KvsArray<kvsWorkID> objects;

  // A layer whose record does not open passes, whatever the layer list says.
  kvs::testing::host::failOpen(m_listed, Acad::eWasOpenForWrite);
  filter.flags = 0x40;
  filter.layers = Layers({u"Nowhere"});
  EXPECT_EQ(m_space->getObjByFilter(objects, filter, nullptr), S_OK);
  EXPECT_THAT(Names(objects), ElementsAre("listed"));
  kvs::testing::faults().clear();

  // No iterator over the space: E_FAIL, nothing left open.
  kvs::testing::faults().failAlways("host.space.iterator", Acad::eOutOfMemory,
                                    kvs::testing::host::idName(m_drawing->modelSpaceId()));
  objects.RemoveAll();
  filter.flags = 0;
  EXPECT_EQ(m_space->getObjByFilter(objects, filter, nullptr), E_FAIL);
  EXPECT_EQ(objects.GetSize(), 0);
  kvs::testing::faults().clear();

  // No iterator over the layer table: traced, and the walk goes on without the off and frozen names.
  const std::size_t first = MonitorLines().size();
  kvs::testing::faults().failAlways("host.table.iterator", Acad::eOutOfMemory, "AcDbLayerTable");
  filter.skipOffLayers = true;
  EXPECT_EQ(m_space->getObjByFilter(objects, filter, nullptr), S_OK);
  EXPECT_THAT(Names(objects), ElementsAreArray(AllBut({"refedit", "outside", "invisible"})));
  EXPECT_THAT(LinesFrom(first), ElementsAre("Cant get Iterator"));
}

TEST_F(ObjectFilterTest, VerboseLogsTheFiveCounts) {
  KvsObjectFilter filter;
  filter.flags = 0x40 | 0x80 | 0x02;
  filter.categoryMask = 0x4;
  filter.layers = Layers({u"0"});
  filter.bounds.set(KvGePoint3d(0, 0, 0), KvGePoint3d(10, 10, 0));
  KvsArray<kvsWorkID> objects;
  const std::size_t first = MonitorLines().size();
  EXPECT_EQ(m_space->getObjByFilter(objects, filter, nullptr), S_OK);
  EXPECT_THAT(LinesFrom(first), ElementsAre()) << "quiet without the setting";

  gbVerbose = true;
  EXPECT_EQ(m_space->getObjByFilter(objects, filter, nullptr), S_OK);
  // All 16 walked (the invisible one and the one outside the work set have no count of their own);
  // sysNo and sysNone dropped by their categories, the seven entities on other layers, far by the bounds.
  EXPECT_THAT(LinesFrom(first), ElementsAre("getObjByFilter checked:16, Sys:2, Koff:0, Layer:7, Bounds:1"));
}

}  // namespace KVS_UNITY_ID
}  // namespace
