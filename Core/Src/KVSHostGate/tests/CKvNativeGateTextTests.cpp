// Tests of the native gate's text slots: direct editing, numbered text entries, getting and setting a
// text, new multiline texts, and multiline text fragments with their measured lengths.
#include <CKvDbEntity.h>
#include <Host/AcAp.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbField.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbText.h>
#include <Host/AcDbXdata.h>
#include <Host/AcGiTextStyle.h>
#include <Host/Testing/EditorTesting.h>
#include <Host/Testing/HostTesting.h>
#include <Host/Testing/SelectionTesting.h>
#include <KvTyp/KvTypGeometry.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <KvsIds.h>
#include <Windows/Testing/Journal.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <string>
#include <vector>

#include "Commands/CKvCommandRegistry.h"
#include "Managers/IdLinkMap.h"
#include "NativeGateFixture.h"

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::IsClosed;
using kvs::testing::gate::NativeGateTest;
using testing::ElementsAre;

// Class of the rows where DirectEdit answers with "_mtedit ". The rows show that parameter 1032
// turns this class over to the platform's edit, while 1031 has no effect on it.
constexpr CLSID kMTextClass = {0xA3126AF9, 0xF1C7, 0x4DC6, {0x8B, 0x49, 0xE1, 0x06, 0x16, 0x25, 0x1A, 0x8C}};
// A class that is neither a multiline text nor a text. DirectEdit sends it to the platform's edit,
// and the SetText test uses it for a known object that is no CKvDbEntity.
constexpr CLSID kOtherClass = {0x00000099, 0x7E57, 0xAAAA, {0xAA, 0xAA, 0x05, 0x0B, 0, 0, 0, 0}};

// A platform object of a class, held by the object manager under a work id.
class Typed : public virtual IKvObject {
 public:
  Typed(const CLSID& type, const kvsWorkID& id) : m_type(type), m_id(id) {}
  const kvsWorkID& getWorkID() override { return m_id; }
  // Hands out the address of the member, so the pointer is good only as long as this object lives.
  const IID* getTypeID() override { return &m_type; }

 private:
  CLSID m_type;
  kvsWorkID m_id;
};

// Copies into a std::u16string so that the expectations compare characters, not pointers, and
// outlive later changes to the KvsStringW.
std::u16string Text(const KvsStringW& text) {
  return text.GetString();
}

// A multiline text with the contents, closed, appended to the block (model space by default).
class TextSlotsTest : public NativeGateTest {
 protected:
  AcDbObjectId AddMText(const ACHAR* contents, AcDbObjectId block = AcDbObjectId()) {
    auto* text = new AcDbMText;
    text->setContents(contents);
    text->setTextHeight(2.5);
    return Append(text, block);
  }
  AcDbObjectId AddText(const ACHAR* string) {
    auto* text = new AcDbText;
    text->setTextString(string);
    return Append(text);
  }
  // Works on an entity that has just been appended, and asking again gives the same id: the
  // numbered-entry test compares the ids returned by the gate with a later call here.
  static kvsWorkID WorkId(const AcDbObjectId& id) { return gIdsManager.getKvsIdByAcadId(id, true); }
  // Takes over the chain. setXData copies the items, so the list is released here and callers can
  // pass the result of acutBuildList directly. The ASSERT leaves this helper alone, not the
  // calling test.
  static void SetXData(const AcDbObjectId& id, resbuf* chain) {
    AcDbObject* object = nullptr;
    ASSERT_EQ(acdbOpenObject(object, id, AcDb::kForWrite), Acad::eOk);
    EXPECT_EQ(object->setXData(chain), Acad::eOk);
    object->close();
    acutRelRb(chain);
  }
  // The chain from xData belongs to the caller and is released here. An entity that does not open
  // for read counts as having no xdata, which is why the tests check IsClosed on the same ids as
  // well.
  static bool HasXData(const AcDbObjectId& id, const ACHAR* app) {
    AcDbObject* object = nullptr;
    if (acdbOpenObject(object, id, AcDb::kForRead) != Acad::eOk) return false;
    resbuf* xdata = object->xData(app);
    object->close();
    acutRelRb(xdata);
    return xdata != nullptr;
  }
  static std::u16string Contents(const AcDbObjectId& id) {
    AcDbMText* text = nullptr;
    if (acdbOpenObject(text, id, AcDb::kForRead) != Acad::eOk) return u"<closed>";
    const std::u16string contents = text->kvsContents();
    text->close();
    return contents;
  }
  // The ids of the block's entities in order.
  static std::vector<AcDbObjectId> Entities(const AcDbObjectId& block) {
    // A block that does not open gives an empty list. The order is that of the block's iterator,
    // which ElementsAre relies on.
    std::vector<AcDbObjectId> ids;
    AcDbBlockTableRecord* record = nullptr;
    if (acdbOpenObject(record, block, AcDb::kForRead) != Acad::eOk) return ids;
    AcDbBlockTableRecordIterator* iterator = nullptr;
    // newIterator allocates the iterator and leaves it to the caller, so it is deleted below,
    // while the record it walks is still open.
    record->newIterator(iterator);
    for (; iterator && !iterator->done(); iterator->step()) {
      AcDbObjectId id;
      iterator->getEntityId(id);
      ids.push_back(id);
    }
    delete iterator;
    record->close();
    return ids;
  }
};

// ---- Direct edit ----

// The gate with a registry of the test's own and a current document whose model space holds the
// objects.
class DirectEditTest : public NativeGateTest {
 protected:
  // The global registry pointer is saved before it is redirected to the fixture's member, so
  // TearDown can put it back. The edit command is registered last, into the test's registry.
  void SetUp() override {
    NativeGateTest::SetUp();
    m_previousRegistry = gpKvCommandRegistry;
    gpKvCommandRegistry = &m_registry;
    m_document = kvs::testing::host::openDocument(u"Plan.dwg");
    ASSERT_NE(m_document, nullptr);
    ASSERT_EQ(m_registry.RegisterCommand(&m_edit), S_OK);
  }
  void TearDown() override {
    // The global goes back first, because m_registry dies with the fixture and must not stay
    // reachable through it.
    gpKvCommandRegistry = m_previousRegistry;
    Forget();
    // The id links are purged by database pointer, and the document supplies that pointer, so this
    // comes before closeDocument.
    gIdsManager.PurgeDatabase(m_document->database());
    kvs::testing::host::closeDocument(m_document);
    NativeGateTest::TearDown();
  }
  // A new entity in the document's model space with its work id; the object manager holds a platform
  // object of the class under that id.
  kvsWorkID AddObject(const CLSID& classId, AcDbObjectId& hostId) {
    // The lock is held until the function returns; the host expects a document to be locked while
    // its database is changed from outside one of its commands.
    AcAxDocLock lock(m_document);
    AcDbBlockTableRecord* space = nullptr;
    EXPECT_EQ(acdbOpenObject(space, m_document->database()->modelSpaceId(), AcDb::kForWrite), Acad::eOk);
    // The host entity is a multiline text whatever classId says. The editor chosen in the test
    // therefore follows from the class of the platform object alone, as the IID_IKvText rows with
    // "_ddedit " show.
    auto* entity = new AcDbMText;
    EXPECT_EQ(space->appendAcDbEntity(hostId, entity), Acad::eOk);
    entity->close();
    space->close();
    const kvsWorkID id = gIdsManager.getKvsIdByAcadId(hostId, true);
    EXPECT_EQ(gpKvObjManager->RegisterObject(new Typed(classId, id)), S_OK);
    return id;
  }

  static void NoHandler(void*) {}
  // Members are destroyed in reverse order of declaration, so m_edit has to stay above m_registry:
  // the registry keeps a pointer to it.
  kvsCmd m_edit{NoHandler, u"Edit", 0};  // outlives the registry that holds it
  CKvCommandRegistry m_registry;
  CKvCommandRegistry* m_previousRegistry = nullptr;
  AcApDocument* m_document = nullptr;
};

// A multiline text goes to "_mtedit " unless 1032 is set, and a text to "_ddedit " unless 1031 is
// set; the other parameter makes no difference to either. The host editor works on the selection,
// so the object replaces it. The platform's edit gets the object and the picked point through
// DirectEditTarget instead, and the selection stays.
TEST_F(DirectEditTest, HostEditorForTextsUnlessTheDefaultParametersAskForThePlatformsEdit) {
  const struct {
    const char* name;
    const CLSID* classId;
    std::int32_t param1031, param1032;
    const char16_t* command;  // the queued line after the cancel's ESC
    bool hostEditor;
  } cases[] = {
      {"multiline text", &kMTextClass, 0, 0, u"_mtedit ", true},
      {"multiline text, 1031 set", &kMTextClass, 1, 0, u"_mtedit ", true},
      {"multiline text, 1032 set", &kMTextClass, 0, 1, u"_KVEDIT ", false},
      {"text", &IID_IKvText, 0, 0, u"_ddedit ", true},
      {"text, 1032 set", &IID_IKvText, 0, 1, u"_ddedit ", true},
      {"text, 1031 set", &IID_IKvText, 1, 0, u"_KVEDIT ", false},
      {"another class", &kOtherClass, 0, 0, u"_KVEDIT ", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    kvs::testing::kvtyp::objManager().setSlot43(true);  // a command runs: the cancel sends ESC
    kvs::testing::kvtyp::defParams().setParam(1031, c.param1031);
    kvs::testing::kvtyp::defParams().setParam(1032, c.param1032);
    AcDbObjectId hostId, otherId;
    const kvsWorkID id = AddObject(*c.classId, hostId);
    // A second object is selected beforehand, so that a replaced selection can be told from one
    // left alone.
    AddObject(kOtherClass, otherId);
    kvs::testing::host::setPickFirst({otherId});
    // Cleared for each row; otherwise the target of an earlier platform edit would still be there
    // when a host-editor row expects a null id.
    DirectEditTarget = KvsEditRequest();

    EXPECT_EQ(m_gate.DirectEdit(id, KvGePoint3d(1, 2, 3)), S_OK);
    // The cancel and the command are two queued lines, in this order. The space at the end of the
    // command acts as Enter on the host's command line.
    EXPECT_THAT(kvs::testing::host::queuedLines(m_document), ElementsAre(u"\x1b", c.command));
    // Emptied so that the next row sees just its own two lines.
    kvs::testing::host::drainQueue(m_document);
    if (c.hostEditor) {
      EXPECT_THAT(kvs::testing::host::pickFirst(), ElementsAre(hostId)) << "the object alone is selected";
      EXPECT_TRUE(DirectEditTarget.id.isNull());
    } else {
      EXPECT_THAT(kvs::testing::host::pickFirst(), ElementsAre(otherId)) << "the selection is left alone";
      EXPECT_EQ(DirectEditTarget.id, id);
      EXPECT_EQ(DirectEditTarget.point, KvGePoint3d(1, 2, 3));
    }
  }
}

// ---- Numbered text entries ----

class NumberedTextsTest : public TextSlotsTest {
 protected:
  void SetUp() override {
    TextSlotsTest::SetUp();
    // The host accepts xdata only under application names registered in the drawing, so SetXData
    // would fail without this. KEEP plays an application the gate has no business with.
    for (const ACHAR* app : {u"TTE_XData", u"KVSTTC", u"KVSTTEdit", u"KEEP"})
      ASSERT_TRUE(kvsAddRegApp(m_db, app));
  }
  // A numbered entry: the marking xdata with its number and, when start is not 0, the start value.
  AcDbObjectId AddEntry(const ACHAR* body, int start, AcDbObjectId block = AcDbObjectId()) {
    // The 1 and the 0 in the prefix are followed by ";" and not by ". ", so they do not count as
    // list numbers and the gate drops the prefix with the other leading characters.
    const AcDbObjectId id = AddMText((std::u16string(u"\\A1;\\Q0;") + body).c_str(), block);
    // The final 0 ends the argument list of acutBuildList. With start 3 the chain holds a second
    // integer, which comes out as "\3;" before the entry; with start 0 that integer is absent and
    // so is the prefix.
    SetXData(id, start ? acutBuildList(kXdRegAppName, u"TTE_XData", kXdInteger16, 7, kXdInteger16, start, 0)
                       : acutBuildList(kXdRegAppName, u"TTE_XData", kXdInteger16, 7, 0));
    return id;
  }
  // Upper left, then lower right: for a box from (0,0) to (4,2) that is (0,2) and (4,0). The gate
  // adds its two corners per entry in the same order. An entity that does not open gives an empty
  // list.
  static std::vector<KvGePoint3d> Corners(const AcDbObjectId& id) {
    AcDbEntity* entity = nullptr;
    if (acdbOpenObject(entity, id, AcDb::kForRead) != Acad::eOk) return {};
    AcDbExtents extents;
    entity->getGeomExtents(extents);
    entity->close();
    const AcGePoint3d low = extents.minPoint(), high = extents.maxPoint();
    return {KvGePoint3d(low.x, high.y, low.z), KvGePoint3d(high.x, low.y, high.z)};
  }
};

// An entry is a multiline text whose TTE_XData name is followed by a 16-bit integer. Model space
// is walked before paper space, and ids, joined text and corner pairs run in step, so entry i owns
// corners 2i and 2i+1. "\A1;\Q0;xx1. first}" becomes "1. first\P", while the second entry has its
// number right after the prefix and keeps its brace.
TEST_F(NumberedTextsTest, EntriesOfBothLayoutsAreJoinedInWalkingOrder) {
  const AcDbObjectId first = AddEntry(u"xx1. first}", 0);
  // Not entries: the item after the name is no 16-bit integer; not a multiline text.
  const AcDbObjectId text = AddMText(u"\\A1;\\Q0;9. text");
  SetXData(text, acutBuildList(kXdRegAppName, u"TTE_XData", kXdAsciiString, u"9", 0));
  auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0));
  const AcDbObjectId lineId = Append(line);
  SetXData(lineId, acutBuildList(kXdRegAppName, u"TTE_XData", kXdInteger16, 1, 0));
  const AcDbObjectId second = AddEntry(u"2. second}", 3, m_db->paperSpaceId());
  // An entry open for write elsewhere does not open and is skipped.
  const AcDbObjectId held = AddEntry(u"3. held", 0);
  AcDbObject* open = nullptr;
  // Kept open across the call, since a second open of an object open for write fails. It is closed
  // right after the call, before the IsClosed checks at the end include it.
  ASSERT_EQ(acdbOpenObject(open, held, AcDb::kForWrite), Acad::eOk);

  KvsArray<kvsWorkID> ids;
  // Leftovers in ids and corners: the sizes 2 and 4 below come out only if the gate empties both
  // arrays first.
  ids.Add(kvs::testing::gate::NewWorkId());
  KvsStringW joined;
  KvsArray<KvGePoint3d> corners;
  corners.Add(KvGePoint3d(9, 9, 9));
  EXPECT_EQ(m_gate.GetNumberedTexts(ids, joined, corners), S_OK);
  open->close();

  // Junk before the list number goes, and the closing brace with it; the second's start is "\3;".
  EXPECT_EQ(Text(joined), u"1. first\\P\\3;2. second}\\P");
  ASSERT_EQ(ids.GetSize(), 2);
  EXPECT_EQ(ids[0], WorkId(first));
  EXPECT_EQ(ids[1], WorkId(second));
  std::vector<KvGePoint3d> expected = Corners(first);
  for (const KvGePoint3d& corner : Corners(second)) expected.push_back(corner);
  ASSERT_EQ(corners.GetSize(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(corners[i], expected[i]) << i;
  // Checked apart from the helper: the first corner lies to the left of the second and above it.
  EXPECT_LT(corners[0].x, corners[1].x);
  EXPECT_GT(corners[0].y, corners[1].y);
  // As long as entries are found the marking xdata stays; the removal of marks belongs to the case
  // without entries.
  EXPECT_TRUE(HasXData(first, u"TTE_XData"));
  for (const AcDbObjectId& id : {first, second, text, lineId, held}) EXPECT_TRUE(IsClosed(id));
}

// The entry begins at the first list number: a run of digits not followed by ". " is passed over, a
// start inside a run counts, and a text without one leaves only "\P".
TEST_F(NumberedTextsTest, TheEntryBeginsAtTheFirstListNumber) {
  // In "x12x 3.4 56 .7 8. eight}" the 12 is followed by "x", the 3 by ".4", and 4, 56 and 7 by a
  // space, so 8 is the first match. In "1.5. c" the dot after 1 has no space behind it and 5
  // matches. "9." ends before the space, so it leaves just "\P".
  const struct {
    const ACHAR* body;
    const char16_t* entry;
  } cases[] = {
      {u"12. kept}", u"12. kept}\\P"},
      {u"x12x 3.4 56 .7 8. eight}", u"8. eight\\P"},
      {u"a123. b}", u"123. b\\P"},
      {u"1.5. c", u"5. c\\P"},
      {u"no number}", u"\\P"},
      {u"9.", u"\\P"},
  };
  std::u16string expected;
  for (const auto& c : cases) {
    // The rows all go into one drawing, so a single call must return the entries joined in the
    // order of the table.
    AddEntry(c.body, 0);
    expected += c.entry;
  }
  KvsArray<kvsWorkID> ids;
  KvsStringW joined;
  KvsArray<KvGePoint3d> corners;
  EXPECT_EQ(m_gate.GetNumberedTexts(ids, joined, corners), S_OK);
  EXPECT_EQ(Text(joined), expected);
}

// A long text whose list number comes last is read in one pass, not once per dropped character.
TEST_F(NumberedTextsTest, ALongTextIsReadInOnePass) {
  // 40000 times five characters gives 200000 characters and 40000 digit runs, none followed by ".
  // ". Rescanning or shifting the rest for each dropped character would grow with the square of
  // that length and miss the 500 ms bound.
  std::u16string body;
  for (int i = 0; i < 40000; ++i) body += u"1234 ";
  body += u"9. last}";
  AddEntry(body.c_str(), 0);
  KvsArray<kvsWorkID> ids;
  KvsStringW joined;
  KvsArray<KvGePoint3d> corners;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(m_gate.GetNumberedTexts(ids, joined, corners), S_OK);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
  EXPECT_EQ(Text(joined), u"9. last\\P");
}

// With no TTE_XData mark in the drawing, the call empties its outputs, strips KVSTTC and KVSTTEdit
// in both layouts and still answers S_OK. The first text reads like an entry, but the xdata
// decides, not the contents.
TEST_F(NumberedTextsTest, WithoutEntriesTheMarksAreRemovedFromEveryLayoutEntity) {
  const AcDbObjectId model = AddMText(u"\\A1;\\Q0;1. no mark");
  const AcDbObjectId paper = AddMText(u"plain", m_db->paperSpaceId());
  // One chain can carry the sections of several applications, each starting with its name.
  // Removing KVSTTC here must leave the KEEP section on the same entity.
  SetXData(model, acutBuildList(kXdRegAppName, u"KVSTTC", kXdInteger16, 1, kXdRegAppName, u"KEEP",
                                kXdInteger16, 2, 0));
  SetXData(paper, acutBuildList(kXdRegAppName, u"KVSTTEdit", kXdInteger16, 1, kXdRegAppName, u"KVSTTC",
                                kXdAsciiString, u"x", 0));

  KvsArray<kvsWorkID> ids;
  KvsStringW joined(u"old");
  KvsArray<KvGePoint3d> corners;
  EXPECT_EQ(m_gate.GetNumberedTexts(ids, joined, corners), S_OK);
  EXPECT_EQ(Text(joined), u"");
  EXPECT_EQ(ids.GetSize(), 0);
  EXPECT_EQ(corners.GetSize(), 0);
  for (const AcDbObjectId& id : {model, paper}) {
    EXPECT_FALSE(HasXData(id, u"KVSTTC"));
    EXPECT_FALSE(HasXData(id, u"KVSTTEdit"));
    EXPECT_TRUE(IsClosed(id));
  }
  EXPECT_TRUE(HasXData(model, u"KEEP")) << "other applications' xdata stays";
}

// ---- Getting and setting a text ----

TEST_F(TextSlotsTest, TextsRoundTripAndOtherKindsAreRefused) {
  // The string passes both ways unchanged, braces and "\P" included, for multiline and single-line
  // texts alike. On a line, reading answers E_FAIL but writing E_INVALIDARG; an id without a host
  // object gives E_FAIL for both.
  const kvsWorkID mtext = WorkId(AddMText(u"old")), text = WorkId(AddText(u"old"));
  const AcDbObjectId lineId = Append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)));
  const kvsWorkID line = WorkId(lineId);
  for (const kvsWorkID& id : {mtext, text}) {
    KvsStringW read;
    EXPECT_EQ(m_gate.SetText(id, u"new {\\P} text"), S_OK);
    EXPECT_EQ(m_gate.GetText(id, read), S_OK);
    EXPECT_EQ(Text(read), u"new {\\P} text");
  }
  // Filled beforehand to show that GetText empties its output even when it fails.
  KvsStringW read(u"stale");
  EXPECT_EQ(m_gate.GetText(line, read), E_FAIL);
  EXPECT_EQ(Text(read), u"");
  EXPECT_EQ(m_gate.SetText(line, u"x"), E_INVALIDARG);
  EXPECT_TRUE(IsClosed(lineId)) << "closed after the refused write";
  EXPECT_EQ(m_gate.GetText(kvs::testing::gate::NewWorkId(), read), E_FAIL) << "no host object";
  EXPECT_EQ(m_gate.SetText(kvs::testing::gate::NewWorkId(), u"x"), E_FAIL);

  // A null string is refused before the entity is changed, so the text read back below is still
  // the one from the loop.
  EXPECT_EQ(m_gate.SetText(text, nullptr), E_FAIL);
  EXPECT_TRUE(Logged("RETERRIF marco, expr: !stText "));
  EXPECT_EQ(m_gate.GetText(text, read), S_OK);
  EXPECT_EQ(Text(read), u"new {\\P} text");
}

// The index is dropped only when the manager reports the id as known; registering the object is
// not enough. The first SetText thus leaves 5 in place, and the second, after setKnownIds, sets it
// to -1.
TEST_F(TextSlotsTest, SettingAKnownObjectsTextDropsItsCachedHostIdIndex) {
  const kvsWorkID id = WorkId(AddText(u"old"));
  MObjPtr<CKvDbEntity> platform(new CKvDbEntity);
  platform->m_ID = id;
  platform->m_nHostIdIndex = 5;
  ASSERT_EQ(gpKvObjManager->RegisterObject(platform.p), S_OK);

  EXPECT_EQ(m_gate.SetText(id, u"a"), S_OK);
  EXPECT_EQ(platform->m_nHostIdIndex, 5) << "an object the manager does not know is left alone";
  kvs::testing::kvtyp::objManager().setKnownIds({id});
  EXPECT_EQ(m_gate.SetText(id, u"b"), S_OK);
  EXPECT_EQ(platform->m_nHostIdIndex, -1);

  // A known object without the platform-object prototype: the text is set, the answer is a failure.
  const kvsWorkID plain = WorkId(AddText(u"old"));
  ASSERT_EQ(gpKvObjManager->RegisterObject(new Typed(kOtherClass, plain)), S_OK);
  kvs::testing::kvtyp::objManager().setKnownIds({id, plain});
  // The text is written before the platform object is looked at, and the failure does not undo it.
  // A caller must not read E_FAIL here as "text unchanged".
  EXPECT_EQ(m_gate.SetText(plain, u"c"), E_FAIL);
  EXPECT_TRUE(Logged("RETERRIF marco, expr: !pDb "));
  KvsStringW read;
  EXPECT_EQ(m_gate.GetText(plain, read), S_OK);
  EXPECT_EQ(Text(read), u"c");
}

// ---- New multiline texts ----

TEST_F(TextSlotsTest, NewMultilineTextTakesTheArgumentsInTheDocumentsSpace) {
  // Paper space is not the current space here, so finding the text there shows that the document
  // argument decides.
  IKvDocumentPtr paper = gKvDocManager.GetSpaceDocument(m_db->paperSpaceId(), false);
  ASSERT_TRUE(!!paper);
  kvsWorkID id;
  // Both "\r\n" and a lone "\n" become one "\P": "a\r\nb\nc" gives "a\Pb\Pc", without an empty
  // paragraph from the pair.
  EXPECT_EQ(m_gate.CreateMText(id, u"a\r\nb\nc", KvGePoint3d(1, 2, 0), KvGeVector3d(0, 1, 0), 2.5, 0, 0, 10.0,
                               paper.p),
            S_OK);
  const AcDbObjectId hostId = gIdsManager.getIdByKvsId(id);
  ASSERT_FALSE(hostId.isNull());
  EXPECT_THAT(Entities(m_db->paperSpaceId()), ElementsAre(hostId));
  AcDbMText* text = nullptr;
  ASSERT_EQ(acdbOpenObject(text, hostId, AcDb::kForRead), Acad::eOk) << "closed by the slot";
  EXPECT_EQ(std::u16string(text->kvsContents()), u"a\\Pb\\Pc");
  EXPECT_EQ(text->location(), AcGePoint3d(1, 2, 0));
  EXPECT_EQ(text->direction(), AcGeVector3d(0, 1, 0));
  EXPECT_EQ(text->textHeight(), 2.5);
  EXPECT_EQ(text->width(), 10.0);
  EXPECT_EQ(text->attachment(), AcDbMText::kTopLeft);
  text->close();

  // Without a document: the current space of the working drawing (model space).
  EXPECT_EQ(m_gate.CreateMText(id, u"m", KvGePoint3d(), KvGeVector3d(1, 0, 0), 1.0, 0, 0, 0.0, nullptr),
            S_OK);
  // The list must match exactly, so this also shows that the first text did not land in model
  // space.
  EXPECT_THAT(Entities(m_db->modelSpaceId()), ElementsAre(gIdsManager.getIdByKvsId(id)));
}

// Horizontal 0, 1, 2 choose left, center, right, and vertical 0, 1, 2 choose top, middle, bottom.
// A horizontal value out of range falls back to left within its row, so (7, 0) is top left. A
// vertical value out of range gives bottom left whatever the horizontal one is: (2, 5) is not
// bottom right.
TEST_F(TextSlotsTest, NewMultilineTextAttachmentFromTheAlignments) {
  const struct {
    std::int32_t horizontal, vertical;
    AcDbMText::AttachmentPoint expected;
  } cases[] = {
      {0, 0, AcDbMText::kTopLeft},     {1, 0, AcDbMText::kTopCenter},   {2, 0, AcDbMText::kTopRight},
      {0, 1, AcDbMText::kMiddleLeft},  {2, 1, AcDbMText::kMiddleRight}, {1, 2, AcDbMText::kBottomCenter},
      {7, 0, AcDbMText::kTopLeft},     {-1, 2, AcDbMText::kBottomLeft}, {2, 5, AcDbMText::kBottomLeft},
      {1, -1, AcDbMText::kBottomLeft},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.horizontal) + " " + std::to_string(c.vertical));
    kvsWorkID id;
    ASSERT_EQ(m_gate.CreateMText(id, u"t", KvGePoint3d(), KvGeVector3d(1, 0, 0), 1.0, c.horizontal,
                                 c.vertical, 0.0, nullptr),
              S_OK);
    AcDbMText* text = nullptr;
    ASSERT_EQ(acdbOpenObject(text, gIdsManager.getIdByKvsId(id), AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(text->attachment(), c.expected);
    text->close();
  }
}

// An empty or null string is no error: the answer is S_FALSE, nothing is appended, and the id,
// filled beforehand, comes back null.
TEST_F(TextSlotsTest, NewMultilineTextRefusals) {
  kvsWorkID id = kvs::testing::gate::NewWorkId();
  EXPECT_EQ(m_gate.CreateMText(id, u"", KvGePoint3d(), KvGeVector3d(1, 0, 0), 1.0, 0, 0, 0.0, nullptr),
            S_FALSE);
  EXPECT_EQ(m_gate.CreateMText(id, nullptr, KvGePoint3d(), KvGeVector3d(1, 0, 0), 1.0, 0, 0, 0.0, nullptr),
            S_FALSE);
  EXPECT_TRUE(id.isNull());
  EXPECT_TRUE(Entities(m_db->modelSpaceId()).empty());

  // With a null document argument the gate falls back on the working database; without one there
  // is no space to append to, and the call fails.
  acdbHostApplicationServices()->setWorkingDatabase(nullptr);
  EXPECT_EQ(m_gate.CreateMText(id, u"t", KvGePoint3d(), KvGeVector3d(1, 0, 0), 1.0, 0, 0, 0.0, nullptr),
            E_FAIL);
  EXPECT_TRUE(Logged("RETERRIF marco, expr: !pDoc.p "));
  // Put back at once, because the working database is global and later code would meet the null.
  acdbHostApplicationServices()->setWorkingDatabase(m_db);
  EXPECT_TRUE(Entities(m_db->modelSpaceId()).empty());
}

// A location, direction, width or height the host refuses makes no text: E_FAIL, logged, nothing
// appended, the output left null.
TEST_F(TextSlotsTest, NewMultilineTextWithARefusedValueMakesNothing) {
  // NaN compares false against every bound and infinity passes a check for a minimum, so plain
  // range checks can let both through. That is why they get rows of their own.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* name;
    KvGePoint3d location;
    KvGeVector3d direction;
    double height, width;
  } cases[] = {
      {"NaN location", KvGePoint3d(nan, 0, 0), KvGeVector3d(1, 0, 0), 1.0, 0.0},
      {"infinite location", KvGePoint3d(0, inf, 0), KvGeVector3d(1, 0, 0), 1.0, 0.0},
      {"NaN height", KvGePoint3d(), KvGeVector3d(1, 0, 0), nan, 0.0},
      {"infinite height", KvGePoint3d(), KvGeVector3d(1, 0, 0), inf, 0.0},
      {"NaN width", KvGePoint3d(), KvGeVector3d(1, 0, 0), 1.0, nan},
      {"NaN direction", KvGePoint3d(), KvGeVector3d(nan, 0, 0), 1.0, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    kvsWorkID id = kvs::testing::gate::NewWorkId();
    // The text is complete and accepted before it is appended: after a refused value model space
    // is still empty, and the id filled above is null.
    EXPECT_EQ(m_gate.CreateMText(id, u"t", c.location, c.direction, c.height, 0, 0, c.width, nullptr), E_FAIL);
    EXPECT_TRUE(id.isNull());
    EXPECT_TRUE(Entities(m_db->modelSpaceId()).empty());
    EXPECT_TRUE(Logged("RETERRIF marco, expr: !taken "));
  }
}

// ---- Fragments and their lengths ----

TEST_F(TextSlotsTest, FragmentsOfAMultilineTextWithItsFieldCode) {
  const AcDbObjectId hostId = AddMText(u"first\\Psecond");
  const kvsWorkID id = WorkId(hostId);
  KvsArray<kvsMTextFragment> fragments;
  KvsStringW code(u"stale");
  EXPECT_EQ(m_gate.GetMTextFragments(id, fragments, &code), S_OK);
  ASSERT_EQ(fragments.GetSize(), 2);
  EXPECT_EQ(Text(fragments[0].text), u"first");
  EXPECT_EQ(Text(fragments[1].text), u"second");
  EXPECT_EQ(Text(code), u"") << "no fields";

  // With a "TEXT" field, its code is read in the form 0x12.
  AcDbMText* text = nullptr;
  // The field is attached while the text is open for write. Both are closed before the gate is
  // called, since it has to open them itself.
  ASSERT_EQ(acdbOpenObject(text, hostId, AcDb::kForWrite), Acad::eOk);
  auto* field = new AcDbField;
  field->setFieldCode(u"%<\\AcVar Date>%");
  AcDbObjectId fieldId;
  ASSERT_EQ(text->setField(u"TEXT", field, fieldId), Acad::eOk);
  field->close();
  text->close();
  // Cleared so that the single line expected below comes from the gate's own reading of the field.
  kvs::testing::journal("host.fields").clear();
  EXPECT_EQ(m_gate.GetMTextFragments(id, fragments, &code), S_OK);
  // Two again, not four: the array still held the fragments of the first call.
  EXPECT_EQ(fragments.GetSize(), 2) << "emptied first";
  EXPECT_EQ(Text(code), u"%<\\AcVar Date>%");
  ASSERT_EQ(kvs::testing::journal("host.fields").lines().size(), 1u);
  // The journal writes the form as a decimal number: 0x12 is 1 * 16 + 2 = 18.
  EXPECT_THAT(kvs::testing::journal("host.fields").lines()[0], testing::EndsWith(" 18"));
  EXPECT_EQ(m_gate.GetMTextFragments(id, fragments, nullptr), S_OK) << "the code is optional";
  for (const AcDbObjectId& closed : {hostId, fieldId}) EXPECT_TRUE(IsClosed(closed));
}

// S_FALSE means a text without fragments to give, be it a single-line text or an empty multiline
// one. E_INVALIDARG means an object of another kind, and E_FAIL an id without a host object. The
// objects must be closed again after the refusals too.
TEST_F(TextSlotsTest, FragmentsOfOtherObjects) {
  const AcDbObjectId textId = AddText(u"single"), emptyId = AddMText(u"");
  const AcDbObjectId lineId = Append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)));
  KvsArray<kvsMTextFragment> fragments;
  KvsStringW code;
  EXPECT_EQ(m_gate.GetMTextFragments(WorkId(textId), fragments, &code), S_FALSE);
  EXPECT_EQ(fragments.GetSize(), 0);
  EXPECT_EQ(m_gate.GetMTextFragments(WorkId(emptyId), fragments, &code), S_FALSE) << "no fragment came out";
  EXPECT_EQ(m_gate.GetMTextFragments(WorkId(lineId), fragments, &code), E_INVALIDARG);
  EXPECT_TRUE(Logged("RETERRIF marco, expr: !pMT "));
  EXPECT_EQ(m_gate.GetMTextFragments(kvs::testing::gate::NewWorkId(), fragments, &code), E_FAIL);
  for (const AcDbObjectId& id : {textId, emptyId, lineId}) EXPECT_TRUE(IsClosed(id));
}

// The measure starts from the drawing's current text style, as the style names in the journal
// lines show, and puts the fragment's own values over it. Given a fragment's own text, it must
// return the width the host stored in extents[0].
TEST_F(TextSlotsTest, FragmentLengthMatchesTheFragmentsOwnBox) {
  // A shape-font style with a width factor, and a TrueType style; each the current style in turn.
  auto* shapes = new AcDbTextStyleTableRecord;
  shapes->setFileName(u"txt.shx");
  shapes->setXScale(0.8);
  const AcDbObjectId shapeStyle = AddRecord(&AcDbDatabase::getTextStyleTable, shapes, u"Shapes");
  auto* trueType = new AcDbTextStyleTableRecord;
  trueType->setFont(u"Arial", true, false, 0, 0);
  const AcDbObjectId trueTypeStyle = AddRecord(&AcDbDatabase::getTextStyleTable, trueType, u"TrueType");
  for (const AcDbObjectId& style : {shapeStyle, trueTypeStyle}) {
    SCOPED_TRACE(style == shapeStyle ? "shape font" : "TrueType");
    // Made current as well as set on the text, so that the style the measure starts from is the
    // one the fragments were laid out with.
    ASSERT_EQ(m_db->setTextstyle(style), Acad::eOk);
    auto* text = new AcDbMText;
    text->setContents(u"Length 12\\Pwide line of text");
    text->setTextHeight(2.5);
    text->setTextStyle(style);
    const kvsWorkID id = WorkId(Append(text));
    KvsArray<kvsMTextFragment> fragments;
    ASSERT_EQ(m_gate.GetMTextFragments(id, fragments, nullptr), S_OK);
    ASSERT_EQ(fragments.GetSize(), 2);
    // An empty TrueType name marks a shape-font fragment, and the two kinds are measured by
    // different sets of values.
    EXPECT_EQ(fragments[0].trueTypeName.IsEmpty(), style == shapeStyle);
    for (int i = 0; i < 2; ++i) {
      const kvsMTextFragment& fragment = fragments[i];
      EXPECT_GT(fragment.extents[0], 0.0);
      EXPECT_DOUBLE_EQ(m_gate.GetMTextFragmentTextLength(fragment, fragment.text.GetString()),
                       fragment.extents[0]);
    }
    // A shape-font fragment's own values reach the measure, and a vertical one gives the column's
    // height less half the text size; a TrueType fragment is measured by its font and size alone.
    kvsMTextFragment own = fragments[0];
    // The new values differ from those of the style, such as a width factor of 0.7 against 0.8 and
    // a size of 2 against 2.5, so the journal line tells which source was used.
    own.capsHeight = 2.0;
    own.widthFactor = 0.7;
    own.obliqueAngle = 0.25;
    own.trackingFactor = 1.5;
    own.vertical = true;
    own.flags |= kvsMTextFragment::kUnderline | kvsMTextFragment::kOverline;
    own.font = u"romans.shx";
    own.bigFont = u"big.shx";
    // Drops the lines of the measuring above, so that exactly one remains for this call.
    kvs::testing::journal("host.textstyle").clear();
    const double length = m_gate.GetMTextFragmentTextLength(own, u"Length 12");
    const std::vector<std::string> measured = kvs::testing::journal("host.textstyle").lines();
    ASSERT_EQ(measured.size(), 1u);
    if (style == shapeStyle) {
      EXPECT_EQ(
          measured[0],
          "extents Shapes size=2 xscale=0.7 oblique=0.25 tracking=1.5 vertical=1 underline=1 overline=1 "
          "backward=0 upsideDown=0 file=romans.shx bigfont=big.shx font=");
      // Builds the expected length independently: the column's extent in y at size 2, less half of
      // that size, which is the 1.0 subtracted below. The -1 means the whole string.
      AcGiTextStyle column;
      column.setTextSize(2.0);
      column.setTrackingPercent(1.5);
      column.setVertical(true);
      EXPECT_DOUBLE_EQ(length, column.extents(u"Length 12", false, -1, true).y - 1.0);
    } else {
      // Of the values set above, just the size 2 arrives. Width factor, slant, tracking, vertical,
      // lines and font files keep their neutral values, and the font is the fragment's TrueType
      // name.
      EXPECT_EQ(measured[0],
                "extents TrueType size=2 xscale=1 oblique=0 tracking=1 vertical=0 underline=0 overline=0 "
                "backward=0 upsideDown=0 file= bigfont= font=" +
                    kvs::testing::text(fragments[0].trueTypeName.GetString()));
    }
  }

  // Without a working database there is no current style to measure with: the length is 0.0 and
  // the step is logged. The database is put back afterwards for the fixture's teardown.
  acdbHostApplicationServices()->setWorkingDatabase(nullptr);
  EXPECT_EQ(m_gate.GetMTextFragmentTextLength(kvsMTextFragment(), u"abc"), 0.0);
  EXPECT_TRUE(Logged("RETERRIF3 marco, expr: !pDb "));
  acdbHostApplicationServices()->setWorkingDatabase(m_db);
}

}  // namespace KVS_UNITY_ID
}  // namespace
