// The double-click monitor's edit decision and Ctrl+click: texts edited in place, hyperlinks, the texts
// of a platform entity's geometry list, and a sample shape that answers its texts by index.
#include "SuperMonitorFixture.h"

namespace {
namespace KVS_UNITY_ID {

using namespace kvs::testing::gate::monitor;

// The edit decision, rule by rule (parameters 1029 to 1032, the dimension interface, texts with and
// without fields, a block reference and its service).
TEST_F(SuperMonitorTest, EditDecisionRules) {
  enum Host { kLine, kText, kMText, kBlockRef };
  struct Case {
    const char* name;
    Host host;
    int probe;  // 0 none, 1 plain, 2 geometry wrapper, 3 alien, 4 dimension
    std::vector<std::int32_t> params;
    int service;  // rule 4: 0 missing, 1 both answer, 2 no definition, 3 no entry
    bool fields;
    bool allowed;
  } cases[] = {
      {"plain, 1029", kLine, 1, {1029}, 0, false, true},
      {"plain, no 1029", kLine, 1, {}, 0, false, false},
      {"no platform object", kLine, 0, {1029}, 0, false, false},
      {"geometry wrapper", kLine, 2, {1029}, 0, false, false},
      {"alien wrapper", kLine, 3, {1029}, 0, false, false},
      {"dimension, 1030", kLine, 4, {1029, 1030}, 0, false, true},
      {"dimension, no 1030", kLine, 4, {1029}, 0, false, false},
      {"text, 1031", kText, 2, {1031}, 0, false, true},
      {"text with fields", kText, 2, {1031}, 0, true, false},
      {"multiline text, 1032", kMText, 2, {1032}, 0, false, true},
      {"multiline text, 1031 only", kMText, 2, {1031}, 0, false, false},
      {"block, service missing", kBlockRef, 1, {1029}, 0, false, false},
      {"block, both answer", kBlockRef, 1, {1029}, 1, false, true},
      {"block, no definition", kBlockRef, 1, {1029}, 2, false, false},
      {"block, no entry", kBlockRef, 1, {1029}, 3, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (std::int32_t id : {1029, 1030, 1031, 1032}) Param(id, false);
    for (std::int32_t id : c.params) Param(id, true);
    AcDbEntity* entity = nullptr;
    switch (c.host) {
      case kLine: entity = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0)); break;
      case kText: entity = new AcDbText(AcGePoint3d(0, 0, 0), u"text"); break;
      case kMText: entity = new AcDbMText; break;
      case kBlockRef: entity = new AcDbBlockReference; break;
    }
    const AcDbObjectId id = AddToDrawing(entity);
    if (c.fields) {
      AcDbObject* object = nullptr;
      ASSERT_EQ(acdbOpenObject(object, id, AcDb::kForWrite), Acad::eOk);
      AcDbObjectId fieldId;
      auto* field = new AcDbField;
      field->setFieldCode(u"%<\\AcVar Date>%");
      EXPECT_EQ(object->setField(u"TEXT", field, fieldId), Acad::eOk);
      field->close();
      object->close();
    }
    kvsWorkID workId;
    if (c.probe) {
      const std::vector<std::vector<IID>> kinds = {{}, {}, {IID_IKvGeometry}, {IID_IKvAlienEntity}, {IID_IKvDimension}};
      workId = Link(id, new Probe(GUID_NULL, kinds[c.probe]))->getWorkID();
    }
    if (c.service) {
      BlockService::definition = c.service != 2;
      BlockService::entry = c.service != 3;
      ASSERT_EQ(gpKvObjManager->RegisterFactory(CLSID_KvBlockService, &NewBlockService, nullptr, -1, 0, 0), S_OK);
    }
    EXPECT_EQ(AllowsPlatformEdit(workId, id), c.allowed);
    if (c.service) gpKvObjManager->UnregisterFactory(CLSID_KvBlockService);
  }
}

TEST_F(SuperMonitorTest, CtrlClickEditsTextInPlace) {
  const AcDbObjectId polyline = AddPolyline(0, 0, 10, 10);
  auto* texts = new InPlaceProbe;
  texts->textPoint = KvGePoint3d(5, 5, 0);
  Link(polyline, texts);
  const AcDbObjectId wrapped = AddPolyline(20, 20, 30, 30);
  Link(wrapped, new Probe(GUID_NULL, {IID_IKvGeometry}));
  struct Case {
    const char* name;
    AcDbObjectId id;
    AcGePoint3d at;
    unsigned modifiers;
    bool handled;
  } cases[] = {
      {"text under the point", polyline, AcGePoint3d(5, 5, 0), kvs::testing::kModControl, true},
      {"no text there", polyline, AcGePoint3d(9, 9, 0), kvs::testing::kModControl, false},
      {"without Ctrl", polyline, AcGePoint3d(5, 5, 0), 0, false},
      {"geometry wrapper", wrapped, AcGePoint3d(25, 25, 0), kvs::testing::kModControl, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gSuperMonitor.Start();
    kvs::testing::journal("kvtyp.context").clear();
    EXPECT_EQ(Click(WM_LBUTTONDOWN, c.modifiers, {c.id}, std::nullopt, c.at), c.handled);
    EXPECT_EQ(RunCommands().size(), c.handled ? 1u : 0u);
    if (c.handled) {
      EXPECT_EQ(RunCommands()[0], "RunCommand InEdit 1 0 0 0");
      EXPECT_EQ(gSuperMonitor.InPlaceObject(), texts->getWorkID());
    }
    gSuperMonitor.Stop();
  }
}

// A platform entity over its host entity (hyperlinks read from the host) whose texts are edited in
// place: every point holds an editable text.
class LinkedTexts : public CKvDbEntity, public IKvInPlaceText {
 public:
  HRESULT GetTextAt(const KvGePoint3d&, std::int32_t& index, bool& editable) override {
    index = 0;
    editable = true;
    return S_OK;
  }
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (ppv && riid == IID_IKvInPlaceText) {
      *ppv = static_cast<IKvInPlaceText*>(this);
      AddRef();
      return S_OK;
    }
    return CKvDbEntity::QueryInterface(riid, ppv);
  }
};

// An entity with a hyperlink is left to the host by Ctrl+click unless Shift is held too.
TEST_F(SuperMonitorTest, CtrlClickLeavesAHyperlinkToTheHostUnlessShiftIsHeld) {
  const AcDbObjectId polyline = AddPolyline(0, 0, 10, 10);
  auto* texts = new LinkedTexts;
  texts->m_ID.Generate();
  texts->m_acadId = polyline;
  ASSERT_EQ(gpKvObjManager->RegisterObject(texts), S_OK);
  ASSERT_TRUE(gIdsManager.Link(texts->m_ID, polyline));
  struct Case {
    const char* name;
    bool hyperlink;
    unsigned modifiers;
    bool handled;
  } cases[] = {
      {"no hyperlink", false, kvs::testing::kModControl, true},
      {"hyperlink", true, kvs::testing::kModControl, false},
      {"hyperlink with Shift", true, kvs::testing::kModControl | kvs::testing::kModShift, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AcDbEntity* host = nullptr;
    ASSERT_EQ(acdbOpenObject(host, polyline, AcDb::kForWrite), Acad::eOk);
    host->kvsSetHyperlinks(c.hyperlink ? std::vector<AcDbEntity::KvsHyperlink>{{u"http://example.org/a", u"", u""}}
                                       : std::vector<AcDbEntity::KvsHyperlink>{});
    host->close();
    gSuperMonitor.Start();
    kvs::testing::journal("kvtyp.context").clear();
    EXPECT_EQ(Click(WM_LBUTTONDOWN, c.modifiers, {polyline}, std::nullopt, AcGePoint3d(5, 5, 0)), c.handled);
    EXPECT_EQ(RunCommands(), c.handled ? std::vector<std::string>{"RunCommand InEdit 1 0 0 0"}
                                       : std::vector<std::string>{});
    gSuperMonitor.Stop();
  }
}

// The entity part of a platform entity without the in-place text interface: its geometry list, and its
// texts by index (the indexes it was asked for are kept).
class IndexedTextPart : public IKvEntity, public IKvIndexedTexts {
 public:
  HRESULT GetTextByIndex(std::int32_t index, KvsStringW& text) override {
    asked.push_back(index);
    if (index < 0 || index >= static_cast<std::int32_t>(texts.size())) return E_INVALIDARG;
    text = texts[static_cast<std::size_t>(index)];
    return S_OK;
  }
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (ppv && riid == IID_IKvIndexedTexts) {
      *ppv = static_cast<IKvIndexedTexts*>(this);
      AddRef();
      return S_OK;
    }
    return IKvEntity::QueryInterface(riid, ppv);
  }
  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }

  std::vector<KvsStringW> texts{KvsStringW(u"first"), KvsStringW(u"second")};
  std::vector<std::int32_t> asked;
};

// A geometry list item: a text with its index in property 256 (none when absent), or a line with one.
KvsEntityGeometry TextItem(std::optional<std::int32_t> index) {
  KvsEntityGeometry item(
      kvsText(KvsStringW(u"t"), KvGePoint3d(5, 5, 0), KvGeVector3d(1, 0, 0), KvsStringW(u""), 2.5));
  if (index) item.setIProperty(KVS_GEOM_PROP_TEXT_INDEX, *index);
  return item;
}
KvsEntityGeometry LineItem() {
  KvsEntityGeometry item(KvGeLineSeg3d(KvGePoint3d(0, 0, 0), KvGePoint3d(1, 0, 0)));
  item.setIProperty(KVS_GEOM_PROP_TEXT_INDEX, 0);
  return item;
}

// Without the in-place text interface Ctrl+click walks the geometry list from its last item: the first
// text item whose property 256 is an index the object yields a text for starts "InEdit"; other items,
// text items without an index and indexes the object refuses are passed over.
TEST_F(SuperMonitorTest, CtrlClickFindsATextInTheGeometryList) {
  const AcDbObjectId polyline = AddPolyline(0, 0, 10, 10);
  auto* object = new CKvDbEntity;
  object->m_ID.Generate();
  object->m_acadId = polyline;
  auto* part = new IndexedTextPart;
  part->attachTo(object);
  ASSERT_EQ(gpKvObjManager->RegisterObject(object), S_OK);
  ASSERT_TRUE(gIdsManager.Link(object->m_ID, polyline));
  struct Case {
    const char* name;
    std::vector<KvsEntityGeometry> items;
    bool handled;
    std::vector<std::int32_t> asked;
  } cases[] = {
      {"a text item last", {LineItem(), TextItem(0), TextItem(1)}, true, {1}},
      {"an invalid index passed over", {TextItem(0), LineItem(), TextItem(7), TextItem(-1)}, true, {7, 0}},
      {"no text item", {LineItem(), TextItem(std::nullopt)}, false, {}},
      {"an empty list", {}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    part->covering().RemoveAll();
    for (const KvsEntityGeometry& item : c.items) part->covering().Add(item);
    part->asked.clear();
    gSuperMonitor.Start();
    kvs::testing::journal("kvtyp.context").clear();
    EXPECT_EQ(Click(WM_LBUTTONDOWN, kvs::testing::kModControl, {polyline}), c.handled);
    EXPECT_EQ(part->asked, c.asked);
    EXPECT_EQ(RunCommands(),
              c.handled ? std::vector<std::string>{"RunCommand InEdit 1 0 0 0"} : std::vector<std::string>{});
    if (c.handled) {
      EXPECT_EQ(gSuperMonitor.InPlaceObject(), object->m_ID);
    }
    gSuperMonitor.Stop();
  }
}

class SampleTextClickTest : public SuperMonitorTest {
 protected:
  // A host polyline of the drawing, linked with a new TestShape made by the object manager (its
  // database object the gate's entity).
  kvs::testing::TestShape* LinkedShape(AcDbObjectId& host) {
    auto* polyline = new AcDbPolyline;
    polyline->addVertexAt(0, AcGePoint2d(0, 0));
    polyline->addVertexAt(1, AcGePoint2d(10, 10));
    host = Append(polyline, m_document->database()->modelSpaceId());
    kvs::testing::registerSamples();
    EXPECT_EQ(gpKvObjManager->RegisterFactory(CLSID_CKvDbEntityFactory, &NewKvDbEntity, nullptr, -1, 0, 0),
              S_OK);
    IKvObject* made = nullptr;
    EXPECT_EQ(gpKvObjManager->CreateObject(kvs::testing::CLSID_TestShape, &made), S_OK);
    if (!made) return nullptr;
    m_made.Attach(made);
    auto* entity = dynamic_cast<CKvDbEntity*>(made);
    EXPECT_NE(entity, nullptr);
    if (!entity) return nullptr;
    entity->m_acadId = host;
    EXPECT_EQ(gpKvObjManager->RegisterObject(made), S_OK);
    EXPECT_TRUE(gIdsManager.Link(entity->m_ID, host));
    return kvs::testing::testShapeOf(made);
  }

  MObjPtr<IKvObject> m_made;
};

// A text item of the shape's list whose property 256 is its index starts "InEdit" on that object; a
// list whose text items carry no index is left alone.
TEST_F(SampleTextClickTest, CtrlClickFindsTheShapesIndexedText) {
  AcDbObjectId host;
  kvs::testing::TestShape* shape = LinkedShape(host);
  ASSERT_NE(shape, nullptr);
  KvsEntityGeometry text(
      kvsText(KvsStringW(u"Label"), KvGePoint3d(5, 5, 0), KvGeVector3d(1, 0, 0), KvsStringW(u""), 2.5));
  KvsStringW answer;
  EXPECT_EQ(shape->GetTextByIndex(0, answer), E_INVALIDARG) << "no text item yet";
  for (const std::optional<std::int32_t> index :
       {std::optional<std::int32_t>(), std::optional<std::int32_t>(0)}) {
    SCOPED_TRACE(index ? "indexed" : "without an index");
    KvsEntityGeometry item = text;
    if (index) item.setIProperty(KVS_GEOM_PROP_TEXT_INDEX, *index);
    shape->covering().RemoveAll();
    shape->covering().Add(KvsEntityGeometry(KvGeLineSeg3d(KvGePoint3d(0, 0, 0), KvGePoint3d(10, 10, 0))));
    shape->covering().Add(item);
    gSuperMonitor.Start();
    kvs::testing::journal("kvtyp.context").clear();
    kvs::testing::host::Mouse mouse(WM_LBUTTONDOWN, m_inside, kvs::testing::kModControl);
    mouse.hover.raw = AcGePoint3d(5, 5, 0);
    mouse.hover.picked.push_back({{host}, 0});
    EXPECT_EQ(kvs::testing::host::mouse(mouse), index.has_value());
    std::vector<std::string> runs;
    for (const std::string& line : kvs::testing::journal("kvtyp.context").lines())
      if (line.rfind("RunCommand", 0) == 0) runs.push_back(line);
    EXPECT_EQ(runs,
              index ? std::vector<std::string>{"RunCommand InEdit 1 0 0 0"} : std::vector<std::string>{});
    if (index) {
      EXPECT_EQ(gSuperMonitor.InPlaceObject(), m_made->getWorkID());
      EXPECT_EQ(shape->GetTextByIndex(0, answer), S_OK);
      EXPECT_EQ(answer, KvsStringW(u"Label"));
    }
    gSuperMonitor.Stop();
  }
}

}  // namespace KVS_UNITY_ID
}  // namespace
