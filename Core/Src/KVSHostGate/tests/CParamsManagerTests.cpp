// The parameter manager: the platform's readiness (the module's drawing parameters and the working
// drawing), the layer names asked for, the validation of layer names, and parameter changes one by one.
#include "KVSHostGate/CParamsManager.h"

#include "DocumentTestFixture.h"
#include "KVSHostGate/ModuleEntry.h"
#include "Managers/IdLinkMap.h"
#include "ScaleDlg/ScaleDisplay.h"
#include "StyleManagerScope.h"
#include "Styles/KvScale.h"
#include "Styles/StyleTables.h"
#include "WiringRowScope.h"

#include <KvTyp/KvTypXml.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <KvxCtl/Testing/KvxCtlTesting.h>
#include <KvxCtl/Testing/Samples.h>
#include <Windows/Kernel.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Script.h>
#include <Windows/User.h>

#include <Host/AcDbSymbolTables.h>
#include <Host/Testing/HostTesting.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::RecordRow;
using kvs::testing::gate::RowScope;
using Lines = std::vector<std::string>;

// Drives the global parameter manager through its system events, its validation and its change
// notifications, and observes what it does to globals, drawing variables and displays. The fixture
// swaps the display functions and the scale setter for recorders that write to the "gate.rows"
// journal, so a test can compare both the calls and their order. The module has to be attached and
// a document made for the working drawing before an event is sent, and they are undone in the
// opposite order. Many tests run a table of rows and preset the drawing before each, so that an
// untouched value can be told from a written one.
constexpr CLSID kOverrideClass = {0x00000021, 0x7E57, 0xAAAA, {0xAA, 0xAA, 0x05, 0x0B, 0, 0, 0, 0}};
constexpr CLSID kOtherClass = {0x00000022, 0x7E57, 0xAAAA, {0xAA, 0xAA, 0x05, 0x0B, 0, 0, 0, 0}};

// Ids differ in their last byte alone, so n has to stay within 0..255 to be unique.
kvsWorkID Id(unsigned n) { return kvsWorkID({0x7E570000, 0, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, static_cast<unsigned char>(n)}}); }

// A loaded platform object of a class, answering the implementation interface, with or without
// element overrides.
class OverrideCarrier final : public kvs::testing::SampleDbEntity {
 public:
  // The id is written straight into the base member instead of being generated, so that a test can
  // link the same id to a host entity beforehand. Without overrides the element table is left
  // unset.
  OverrideCarrier(const CLSID& type, const kvsWorkID& id, bool overrides) : m_type(type) {
    m_ID = id;
    AddInterface(IID_KvsPlatformObjectPrototype, static_cast<IKvDbObject*>(this));
    if (!overrides) return;
    KvsArray<KvElementOverride> table;
    KvElementOverride record;
    record.key = 3;
    record.visible = 0;
    table.Add(record);
    setElementTable(table);
  }
  // Hands out the address of a member, so the pointer is good for as long as the object lives.
  // Returning the stored class lets one C++ type stand for both classes.
  const IID* getTypeID() override { return &m_type; }

 private:
  CLSID m_type;
};

// The tests create their carriers with new, so the classes need an entry in the object manager but
// no working factory.
HRESULT NoFactory(IKvObject**) { return E_FAIL; }

// Only the number of selected objects is kept, so an update for no particular object reads
// "UpdateScaleDisplay 0".
void RecordScaleDisplay(const KvsArray<kvsWorkID>& selection) {
  RecordRow("UpdateScaleDisplay", std::to_string(selection.GetSize()));
}
void RecordDialog() { RecordRow("RefreshScaleDialog"); }
void RecordPane(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  RecordRow("ScalePaneShowScale", text);
}
// Records the scale and the drawing flag, such as "0.25 0", and reports success without storing
// anything. The scales held by the style manager therefore stay as the test set them.
HRESULT RecordSetScale(double scale, bool drawing, AcDbDatabase*) {
  char text[48];
  std::snprintf(text, sizeof text, "%g %d", scale, drawing ? 1 : 0);
  RecordRow("SetCurrentScale", text);
  return S_OK;
}

// These two numbers come back as the expected upper limits of the drawing, 420 by 297.
std::shared_ptr<KvXmlSettings> ViewLimits() {
  auto settings = std::make_shared<KvXmlSettings>();
  EXPECT_EQ(settings->LoadText(u"<settings><view-limits w=\"420\" h=\"297\"/></settings>"), S_OK);
  return settings;
}

class ParamsManagerTest : public kvs::testing::gate::DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    GateProcessAttach(GetModuleHandleW(nullptr));
    // The previous hook is kept because hooks are process-wide, and TearDown has to put it back.
    m_previousScaleHook = KvScale::SetHook(&RecordSetScale);
    m_document = gKvDocManager.GetOrCreateDocument(m_db, true);
    ASSERT_TRUE(m_document);
    // Done last, so that lines written by attaching the module or making the document do not count
    // in a test.
    for (const char* channel : {"gate.rows", "win.msgbox", "host.cmd", "host.undo"}) kvs::testing::journal(channel).clear();
  }
  void TearDown() override {
    // The document is let go first, while the module is still attached and the drawing behind it
    // still exists.
    m_document = IKvDocumentPtr();
    KvScale::SetHook(m_previousScaleHook);
    GateProcessDetach();
    DocumentTest::TearDown();
  }

  static Lines Rows() { return kvs::testing::journal("gate.rows").lines(); }
  // Sends one change notification carrying just the parameter's number. The document may be null,
  // which some tests use on purpose.
  static HRESULT Changed(IKvDocument* document, std::int32_t number, const KVSVariant& value) {
    KvsEventParam param;
    param.m_nParam = number;
    return gParamsManager.OnParamChanged(document, &param, value);
  }
  // DIMDLI of the standard dimension style, which a refill of the style writes.
  double StandardDimdli(double set = -1.0) {
    // Opened for write even when only reading, because the record may have to be created.
    AcDbDimStyleTable* table = nullptr;
    EXPECT_EQ(m_db->getDimStyleTable(table, AcDb::kForWrite), Acad::eOk);
    AcDbDimStyleTableRecord* record = nullptr;
    if (table->getAt(u"Standard", record, AcDb::kForWrite) != Acad::eOk) {
      // Made on demand, so a drawing without the style can be used as well. A record just added is
      // still open and is closed below like one that was found.
      record = new AcDbDimStyleTableRecord;
      record->setName(u"Standard");
      EXPECT_EQ(table->add(record), Acad::eOk);
    }
    // A negative value, the default, means read only, which is why 0 can still be set.
    if (set >= 0.0) record->setDimdli(set);
    const double value = record->dimdli();
    record->close();
    table->close();
    return value;
  }

  kvs::testing::gate::StyleManagerScope m_styles;
  // These three replace a function for as long as the fixture object exists. That includes
  // TearDown, so calls made while the module detaches are recorded too and do not reach the real
  // displays.
  RowScope<void(const KvsArray<kvsWorkID>&)> m_display{UpdateScaleDisplay, &RecordScaleDisplay};
  RowScope<void()> m_dialog{RefreshScaleDialog, &RecordDialog};
  RowScope<void(double)> m_pane{ScalePaneShowScale, &RecordPane};
  KvScale::Hook m_previousScaleHook = nullptr;
  IKvDocumentPtr m_document;
};

TEST_F(ParamsManagerTest, ReadinessReadsTheDrawingParametersAndSetsUpTheWorkingDrawing) {
  kvs::testing::kvxctl::styleManagerAnswers().xmlSettings = ViewLimits();
  auto& params = kvs::testing::kvtyp::defParams();
  params.setParam(6, 1);
  params.setParam(7, 0x808080);
  params.setParam(4, 0x123456);
  // The first three fields are the input and the last two the outcome. Paper-space linetype
  // scaling becomes the opposite of parameter 1040 unless flag 24 is set, as the last row shows.
  // The limits are replaced only when neither flag 24 nor the stored data is there.
  struct Row {
    bool flag24;
    bool paperScaleOff;  // parameter 1040
    bool paramsData;     // the drawing holds "KVS_PARAMS_DATA"
    bool psltscale;
    bool limits;
  } rows[] = {
      {false, true, false, false, true},
      {false, false, false, true, true},
      {false, true, true, false, false},
      {true, true, false, true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.flag24) + std::to_string(row.paperScaleOff) + std::to_string(row.paramsData));
    ResetDrawingParameters();
    kvs::testing::kvtyp::context().setFlags(row.flag24 ? KVS_CONTEXT_FLAG_24 : 0);
    params.setParam(1040, row.paperScaleOff ? 1 : 0);
    // Starting values that differ from what readiness may write: with scaling on, switching it off
    // shows, and 12 x 9 cannot be mistaken for 420 x 297.
    m_db->setPsltscale(true);
    m_db->setLimmax(AcGePoint2d(12.0, 9.0));
    KvsStreamPtr data;
    ASSERT_EQ(kvsCreateStream(data), S_OK);
    const BYTE bytes[] = {1, 2, 3};
    data->setStreamRawData(bytes, 3);
    // A null stream is written for the rows without the entry, so that the one stored for the
    // third row does not carry over into the fourth.
    ASSERT_EQ(m_document->writeCustomData(u"KVS_PARAMS_DATA", row.paramsData ? data.p : nullptr, true), S_OK);
    kvs::testing::journal("gate.rows").clear();
    kvs::testing::journal("host.cmd").clear();

    // Event 4 announces that the platform is ready, and it comes with neither document nor
    // parameter.
    EXPECT_EQ(gParamsManager.OnSystemEvent(4, nullptr, nullptr), S_OK);
    EXPECT_TRUE(gbShowHiddenElements);
    EXPECT_EQ(gnHiddenElementsColour, 0x808080u);
    EXPECT_EQ(gnHighlightColour, 0x123456u);
    // The second highlight colour is the 24-bit complement of the first: 0xFFFFFF - 0x123456 =
    // 0xEDCBA9.
    EXPECT_EQ(gnHighlightColourAlt, 0xEDCBA9u);
    EXPECT_EQ(m_db->psltscale(), row.psltscale);
    EXPECT_EQ(m_db->limmax(), row.limits ? AcGePoint2d(420.0, 297.0) : AcGePoint2d(12.0, 9.0));
    // The zoom command goes out together with new limits and not otherwise, so a drawing that
    // keeps its limits keeps its view.
    EXPECT_EQ(kvs::testing::journal("host.cmd").lines().size(), row.limits ? 1u : 0u) << "the zoom to the limits";
    EXPECT_EQ(Rows(), Lines{"UpdateScaleDisplay 0"});
  }

  // Without a working drawing only the parameters are read.
  acdbHostApplicationServices()->setWorkingDatabase(nullptr);
  ResetDrawingParameters();
  kvs::testing::journal("gate.rows").clear();
  // This is still a success, but the scale display is left alone, as there is no drawing whose
  // scale it could show.
  EXPECT_EQ(gParamsManager.OnSystemEvent(4, nullptr, nullptr), S_OK);
  EXPECT_EQ(gnHighlightColourAlt, 0xEDCBA9u);
  EXPECT_EQ(Rows(), Lines{});
  // Put back by hand because the rest of the test, or the tear-down, works with the fixture's
  // drawing.
  acdbHostApplicationServices()->setWorkingDatabase(m_db);
}

TEST_F(ParamsManagerTest, LayerNamesAreHandedOutForTheLayerParameterOnly) {
  AddRecord(&AcDbDatabase::getLayerTable, new AcDbLayerTableRecord, u"Walls");
  KvsEventParam param;
  param.m_nParam = 1034;
  // Filled with a code the manager does not return here, so that S_OK below proves the field was
  // written.
  param.m_hr = E_UNEXPECTED;
  EXPECT_EQ(gParamsManager.OnSystemEvent(23, &param, nullptr), S_OK);
  EXPECT_EQ(param.m_hr, S_OK);
  ASSERT_EQ(param.m_value.GetType(), KVSVariant::kKvsStringArray);
  KvsArray<KvsStringW>& names = param.m_value.StringArray();
  // Layer "0" exists in any drawing, so one added layer makes two names.
  ASSERT_EQ(names.GetSize(), 2);
  EXPECT_EQ(names[0], KvsStringW(u"0"));
  EXPECT_EQ(names[1], KvsStringW(u"Walls"));

  // The style manager's failure is the record's code and the answer.
  acdbHostApplicationServices()->setWorkingDatabase(nullptr);
  EXPECT_EQ(gParamsManager.OnSystemEvent(23, &param, nullptr), E_FAIL);
  EXPECT_EQ(param.m_hr, E_FAIL);
  acdbHostApplicationServices()->setWorkingDatabase(m_db);

  KvsEventParam other;
  other.m_nParam = 1035;
  other.m_hr = E_UNEXPECTED;
  // Another parameter, a null parameter and another event number all answer S_OK and leave the
  // record as it was. The caller has to look at m_hr or the value to know whether names were
  // supplied.
  EXPECT_EQ(gParamsManager.OnSystemEvent(23, &other, nullptr), S_OK);
  EXPECT_EQ(gParamsManager.OnSystemEvent(23, nullptr, nullptr), S_OK);
  EXPECT_EQ(gParamsManager.OnSystemEvent(7, &other, nullptr), S_OK);
  EXPECT_EQ(other.m_hr, E_UNEXPECTED);
  EXPECT_EQ(other.m_value.GetType(), KVSVariant::kKvsEmpty);
}

TEST_F(ParamsManagerTest, LayerNamesAreValidated) {
  // The expected box as caption, text and style, where 0x10 is the error icon. The placeholder is
  // replaced by the refused name.
  const std::string refusal =
      "KvApp|Invalid characters in layer name \"%s\". The following characters are not valid in layer names: "
      "<>/\\\":?*|,=`|0x10";
  auto message = [&](const std::string& name) {
    std::string text = refusal;
    return text.replace(text.find("%s"), 2, name);
  };
  auto array = [](std::vector<const char16_t*> names) {
    KVSVariant value;
    value.SetType(KVSVariant::kKvsStringArray);
    for (const char16_t* name : names) value.StringArray().Add(KvsStringW(name));
    return value;
  };
  // The answer is what the call returns, and the result is what it writes through the pointer.
  // They can differ: a value of the wrong type answers E_INVALIDARG but writes E_FAIL, and another
  // parameter answers S_FALSE and writes nothing.
  struct Case {
    std::string label;
    std::int32_t number;
    KVSVariant value;
    HRESULT answer;
    HRESULT result;
    bool message;
  };
  // A single bad name is reported to the user, while a bad element in an array is refused
  // silently. An empty name is as bad as a forbidden character, but an empty array has nothing to
  // refuse and passes.
  std::vector<Case> cases = {
      {"good name", 1034, KVSVariant(u"Walls 2 upper"), S_OK, S_OK, false},
      {"empty name", 1034, KVSVariant(u""), E_FAIL, E_FAIL, true},
      {"empty array", 1034, array({}), S_OK, S_OK, false},
      {"good array", 1034, array({u"A", u"B 2"}), S_OK, S_OK, false},
      {"one bad element", 1034, array({u"A", u"B|C", u"D"}), E_FAIL, E_FAIL, false},
      {"one empty element", 1034, array({u"A", u""}), E_FAIL, E_FAIL, false},
      {"another type", 1034, KVSVariant(std::int32_t{5}), E_INVALIDARG, E_FAIL, false},
      {"another parameter", 1035, KVSVariant(u"A<B"), S_FALSE, E_UNEXPECTED, false},
  };
  // Each forbidden character is tried alone in the middle of an otherwise good name, such as
  // "A<B", so one left out of the check cannot hide behind another.
  for (const char16_t c : std::u16string(u"<>/\\\":?*|,=`")) {
    const std::u16string name = std::u16string(u"A") + c + u"B";
    cases.push_back({"forbidden " + kvs::testing::text(name), 1034, KVSVariant(name.c_str()), E_FAIL, E_FAIL, true});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    kvs::testing::journal("win.msgbox").clear();
    // An answer is queued just where a box is expected, so that none is left over for a later row.
    if (c.message) kvs::testing::script().push(std::make_unique<kvs::testing::MessageBoxAnswer>(IDOK));
    KvsEventParam param;
    param.m_nParam = c.number;
    // Preset so that the row for another parameter can show that the result was not touched.
    HRESULT result = E_UNEXPECTED;
    EXPECT_EQ(gParamsManager.ValidateParam(m_document, &param, nullptr, &result, c.value), c.answer);
    EXPECT_EQ(result, c.result);
    const Lines boxes = kvs::testing::journal("win.msgbox").lines();
    // The type is checked before the value is read as text. In the silent cases the journal has to
    // be empty.
    if (c.message && c.value.GetType() == KVSVariant::kKvsString) {
      EXPECT_EQ(boxes, Lines{"msgbox " + message(kvs::testing::text(static_cast<const WCHAR*>(c.value)))});
    } else {
      EXPECT_EQ(boxes, Lines{});
    }
  }
}

TEST_F(ParamsManagerTest, ColoursAndTheHiddenFlagFollowTheirParameters) {
  EXPECT_EQ(Changed(m_document, 4, KVSVariant(std::int32_t{0x123456})), S_OK);
  EXPECT_EQ(gnHighlightColour, 0x123456u);
  EXPECT_EQ(gnHighlightColourAlt, 0xEDCBA9u);
  EXPECT_EQ(Changed(m_document, 7, KVSVariant(std::int32_t{0x00FF00})), S_OK);
  EXPECT_EQ(gnHiddenElementsColour, 0x00FF00u);
  // The hidden flag is a global and follows the parameter even without a document.
  EXPECT_EQ(Changed(nullptr, 6, KVSVariant(true)), S_OK);
  EXPECT_TRUE(gbShowHiddenElements);
  EXPECT_EQ(Changed(nullptr, 6, KVSVariant(false)), S_OK);
  EXPECT_FALSE(gbShowHiddenElements);
  // A null parameter is accepted and answers S_OK.
  EXPECT_EQ(gParamsManager.OnParamChanged(m_document, nullptr, KVSVariant(true)), S_OK);
}

TEST_F(ParamsManagerTest, TheHiddenFlagRedrawsTheObjectsWithOverridesFromTheLast) {
  ASSERT_EQ(gpKvObjManager->RegisterFactory(kOverrideClass, &NoFactory, u"ASOCHV", 0, 0, 0), S_OK);
  ASSERT_EQ(gpKvObjManager->RegisterFactory(kOtherClass, &NoFactory, u"OTHER", 0, 0, 0), S_OK);
  // The first and third carriers qualify. The second has no overrides, the fourth is of another
  // class, and the fifth has no link from its id to a host entity, so there is nothing to redraw.
  struct Carrier {
    CLSID type;
    bool overrides;
    bool linked;
  } carriers[] = {
      {kOverrideClass, true, true}, {kOverrideClass, false, true}, {kOverrideClass, true, true},
      {kOtherClass, true, true},    {kOverrideClass, true, false},
  };
  std::vector<AcDbObjectId> hosts;
  for (unsigned i = 0; i < std::size(carriers); ++i) {
    hosts.push_back(Add());
    // A host entity is made for the unlinked carrier as well, so the absent link is the one thing
    // that keeps it from being redrawn.
    if (carriers[i].linked) {
      ASSERT_TRUE(gIdsManager.Link(Id(i + 1), hosts.back()));
    }
    ASSERT_EQ(gpKvObjManager->RegisterObject(new OverrideCarrier(carriers[i].type, Id(i + 1), carriers[i].overrides)), S_OK);
  }
  kvs::testing::journal("host.undo").clear();
  EXPECT_EQ(Changed(m_document, 6, KVSVariant(true)), S_OK);
  // The redraw does not change undo recording, so the expected text takes over whatever state the
  // drawing is in.
  const std::string undo = m_db->undoRecording() ? " undo=1 modified=1" : " undo=0 modified=1";
  // Index 2 comes before index 0 because the objects are visited from the last registered to the
  // first.
  EXPECT_EQ(kvs::testing::journal("host.undo").lines(),
            (Lines{"modify " + kvs::testing::host::idName(hosts[2]) + undo,
                   "modify " + kvs::testing::host::idName(hosts[0]) + undo}));
  for (const AcDbObjectId& id : hosts) {
    AcDbObject* object = nullptr;
    // An entity still open for write could not be opened for read, so this would catch a redraw
    // that forgets to close.
    ASSERT_EQ(acdbOpenObject(object, id, AcDb::kForRead), Acad::eOk) << "closed again";
    object->close();
  }
}

TEST_F(ParamsManagerTest, LinetypeScalesFollowTheirParameters) {
  // The drawing scale of 0.5 and the LTSCALE of 2.0 below give the expected CELTSCALE of 0.5 / 2.0
  // = 0.25.
  kvs::testing::kvxctl::styleManagerAnswers().styles.SetCurrentScale(0.5, true);
  m_db->setLtscale(2.0);
  // Parameter 1040 switches paper-space scaling to its opposite, and 1041 sets CELTSCALE if it is
  // on and the scale rules apply. With flag 24 both leave the drawing as it is.
  struct Row {
    std::int32_t number;
    bool value;
    bool flag24;
    bool likeScale;
    bool psltscale;
    double celtscale;
  } rows[] = {
      {1040, true, false, true, false, 1.0},   {1040, false, false, true, true, 1.0},
      {1040, true, true, true, true, 1.0},     {1041, true, false, true, true, 0.25},
      {1041, true, false, false, true, 1.0},   {1041, false, false, true, true, 1.0},
      {1041, true, true, true, true, 1.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.number) + " " + std::to_string(row.value) + std::to_string(row.flag24) +
                 std::to_string(row.likeScale));
    // Both variables are reset for each row, as otherwise the 0.25 or the switched-off scaling of
    // one row would show up in the next.
    m_db->setPsltscale(true);
    m_db->setCeltscale(1.0);
    kvs::testing::kvtyp::context().setFlags(row.flag24 ? KVS_CONTEXT_FLAG_24 : 0);
    kvs::testing::kvxctl::styleManagerAnswers().likeScale = row.likeScale;
    EXPECT_EQ(Changed(m_document, row.number, KVSVariant(row.value)), S_OK);
    EXPECT_EQ(m_db->psltscale(), row.psltscale);
    EXPECT_DOUBLE_EQ(m_db->celtscale(), row.celtscale);
  }
  // Without a document nothing changes.
  m_db->setPsltscale(true);
  // The flag left by the last row would also prevent a change, so it is cleared to make the null
  // document the only reason.
  kvs::testing::kvtyp::context().setFlags(0);
  EXPECT_EQ(Changed(nullptr, 1040, KVSVariant(true)), S_OK);
  EXPECT_TRUE(m_db->psltscale());
}

TEST_F(ParamsManagerTest, ScaleParametersReachTheScaleAndItsDisplays) {
  // The two scales differ so that the recorded lines show which was used: 0.5 with the drawing
  // flag, 0.25 without it.
  kvs::testing::kvxctl::styleManagerAnswers().styles.SetCurrentScale(0.5, true);
  kvs::testing::kvxctl::styleManagerAnswers().styles.SetCurrentScale(0.25, false);
  // Switching 2007 off sets the drawing scale to 1 and then the other to 0.25, while switching it
  // on sets 0.5 alone. For a document that is not current the scales are still set, but the
  // displays stay as they are. The pane follows 2033 without the scale rules and 2333 with them,
  // so one change never reaches it through both.
  struct Row {
    std::int32_t number;
    KVSVariant value;
    bool current;
    bool likeScale;
    Lines rows;
  } rows[] = {
      {2007, KVSVariant(false), true, true,
       {"SetCurrentScale 1 1", "SetCurrentScale 0.25 0", "RefreshScaleDialog", "UpdateScaleDisplay 0"}},
      {2007, KVSVariant(true), true, true, {"SetCurrentScale 0.5 1", "RefreshScaleDialog", "UpdateScaleDisplay 0"}},
      {2007, KVSVariant(false), false, true, {"SetCurrentScale 1 1", "SetCurrentScale 0.25 0"}},
      {2033, KVSVariant(0.2), true, false, {"ScalePaneShowScale 0.2"}},
      {2033, KVSVariant(0.2), true, true, {}},
      {2033, KVSVariant(0.2), false, false, {}},
      {2333, KVSVariant(0.1), true, true, {"ScalePaneShowScale 0.1"}},
      {2333, KVSVariant(0.1), true, false, {}},
      {2335, KVSVariant(true), true, true, {"RefreshScaleDialog", "ScalePaneShowScale 0.5"}},
      {2335, KVSVariant(true), false, true, {}},
      {2335, KVSVariant(true), true, false, {}},
      {2034, KVSVariant(true), true, true, {}},
  };
  // Another drawing's document is current in the rows where the changed one is not.
  auto* side = new AcDbDatabase(true, true);
  IKvDocumentPtr other = gKvDocManager.GetOrCreateDocument(side, true);
  ASSERT_TRUE(other);
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.number) + " " + kvs::testing::text(static_cast<const WCHAR*>(row.value)) +
                 (row.current ? " current" : "") + (row.likeScale ? " rules" : ""));
    // Set for each row, since the manager compares the changed document with the current one
    // before it touches a display.
    gKvDocManager.SetCurrentDocument(row.current ? m_document.p : other.p);
    kvs::testing::kvxctl::styleManagerAnswers().likeScale = row.likeScale;
    kvs::testing::journal("gate.rows").clear();
    EXPECT_EQ(Changed(m_document, row.number, row.value), S_OK);
    EXPECT_EQ(Rows(), row.rows);
  }
  // The last references to the second document have to go before its database is deleted, as the
  // document would otherwise outlive the drawing it belongs to.
  other = IKvDocumentPtr();
  Forget();
  delete side;
}

TEST_F(ParamsManagerTest, StylesAreRefilledByTheirParameters) {
  // 2335: the standard dimension style is refilled only without the scale rules.
  for (const bool likeScale : {true, false}) {
    SCOPED_TRACE(likeScale);
    kvs::testing::kvxctl::styleManagerAnswers().likeScale = likeScale;
    // 99 serves as a marker. If it is still there after the change the style was not refilled,
    // which has to be so exactly when the scale rules are on.
    StandardDimdli(99.0);
    EXPECT_EQ(Changed(m_document, 2335, KVSVariant(true)), S_OK);
    EXPECT_EQ(StandardDimdli() == 99.0, likeScale);
  }
  // 23000: the drawing's standard styles are made with parameter 1052 only.
  EXPECT_EQ(Changed(m_document, 23000, KVSVariant(true)), S_OK);
  EXPECT_FALSE(HasTextStyle(u"KvText"));
  kvs::testing::kvtyp::defParams().setParam(1052, 1);
  // The value passed does not matter: true made nothing without parameter 1052, and false makes
  // the styles with it.
  EXPECT_EQ(Changed(m_document, 23000, KVSVariant(false)), S_OK);
  EXPECT_TRUE(HasTextStyle(u"KvText"));
  EXPECT_EQ(kvs::gate::SymbolRecordName(m_db->textstyle()), KvsStringW(u"KvText")) << "made current";
}

}  // namespace KVS_UNITY_ID
}  // namespace
