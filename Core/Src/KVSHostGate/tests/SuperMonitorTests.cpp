// The double-click monitor: start, stop and "sm", the drawings it leaves, the hook handler's gates and
// gestures, the edit decision, the input point event and the command "zoom".
#include "SuperMonitor/CSuperMonitor.h"

#include "Commands/CKvCommandRegistry.h"
#include "EventsCaller/CEventsCaller.h"
#include "EventsCaller/SuperMonitor.h"
#include "GateHostFixture.h"
#include "GateObjects/EntityFactoryRows.h"
#include "Managers/IdLinkMap.h"
#include "Pseudo/PseudoPrimitives.h"
#include "KVSHostGate/ModuleState.h"
#include "Resources/GateStrings.h"
#include "SuperMonitor/CdlgViewport.h"
#include "SuperMonitor/ShowViewportToolbar.h"
#include "SuperMonitor/SmoothZoomCommand.h"
#include "SuperMonitor/SuperMonitorDecision.h"
#include "WiringRowScope.h"
#include "kvsBaseObject/kvsPseudoPrimitives.h"

#include <IKvBlockService.h>
#include <IKvInPlaceText.h>
#include <CKvDbEntity.h>
#include <KvsIds.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/KvTypIndexedTexts.h>
#include <KvTyp/KvTypServices.h>
#include <KvTyp/Testing/KvTypInputTesting.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <KvxCtl/Testing/Samples.h>
#include <MFC/AfxWin.h>
#include <MFC/Testing/DialogTesting.h>
#include <Windows/Testing/Hooks.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Script.h>
#include <Windows/Testing/Testing.h>
#include <Windows/User.h>
#include <Windows/UserSystem.h>
#include <Windows/WindowPos.h>

#include <Host/AcAp.h>
#include <Host/AcDbBlockReference.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbPolyline.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbField.h>
#include <Host/AcDbText.h>
#include <Host/AcDbXdata.h>
#include <Host/AcDbViewport.h>
#include <Host/AcEd.h>
#include <Host/AcEdPickFirst.h>
#include <Host/AcEdSelection.h>
#include <Host/Testing/GiRecorder.h>
#include <Host/Testing/GiTesting.h>
#include <Host/Testing/HostTesting.h>
#include <Host/Testing/InputPointTesting.h>
#include <Host/Testing/InputTesting.h>
#include <Host/Testing/ViewTesting.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::RowScope;
using kvs::testing::host::Mouse;
using ::testing::ElementsAre;

std::vector<std::string> Lines(const char* channel) { return kvs::testing::journal(channel).lines(); }

// The commands the platform context ran (RunCommand lines).
std::vector<std::string> RunCommands() {
  std::vector<std::string> runs;
  for (const std::string& line : Lines("kvtyp.context"))
    if (line.rfind("RunCommand", 0) == 0 || line.rfind("UnknownCommand", 0) == 0) runs.push_back(line);
  return runs;
}

bool Monitors(AcApDocument* document, const AcEdInputPointMonitor* monitor) {
  const auto& monitors = document->inputPointManager()->monitors();
  return std::find(monitors.begin(), monitors.end(), monitor) != monitors.end();
}

int MouseHooks() {
  const std::vector<int> types = kvs::testing::installedHookTypes();
  return static_cast<int>(std::count(types.begin(), types.end(), WH_MOUSE));
}

// A platform object of the test: its class and the kinds it reports.
class Probe : public virtual IKvObject {
 public:
  explicit Probe(CLSID type = GUID_NULL, std::vector<IID> kinds = {}) : m_type(type), m_kinds(std::move(kinds)) {
    m_id.Generate();
  }
  const kvsWorkID& getWorkID() override { return m_id; }
  const IID* getTypeID() override { return &m_type; }
  bool isKindOf(REFIID id) override {
    return std::find(m_kinds.begin(), m_kinds.end(), id) != m_kinds.end() || IKvObject::isKindOf(id);
  }

 private:
  kvsWorkID m_id;
  CLSID m_type;
  std::vector<IID> m_kinds;
};

// An object with texts edited in place: GetTextAt answers S_OK, editable, within 1 of the text point.
class InPlaceProbe : public Probe, public IKvInPlaceText {
 public:
  InPlaceProbe() { AddInterface(IID_IKvInPlaceText, static_cast<IKvInPlaceText*>(this)); }
  HRESULT GetTextAt(const KvGePoint3d& point, std::int32_t& index, bool& editable) override {
    asked.push_back(point);
    index = 0;
    editable = true;
    return point.distanceTo(textPoint) <= 1.0 ? S_OK : S_FALSE;
  }
  KvGePoint3d textPoint;
  std::vector<KvGePoint3d> asked;
};

// The block service the object manager makes for rule 4: each query answers the object when set.
class BlockService : public IKvBlockService {
 public:
  BlockService() { AddInterface(IID_IKvBlockService, static_cast<IKvBlockService*>(this)); }
  IKvObject* GetBlockDefinition(IKvObject* object) override { return Answer(definition, object); }
  IKvObject* GetBlockEntry(IKvObject* object) override { return Answer(entry, object); }
  static inline bool definition = true;
  static inline bool entry = true;

 private:
  static IKvObject* Answer(bool answers, IKvObject* object) {
    if (!answers || !object) return nullptr;
    object->AddRef();
    return object;
  }
};

HRESULT NewBlockService(IKvObject** object) {
  *object = new BlockService;  // the manager takes the first reference
  return S_OK;
}

class SuperMonitorTest : public kvs::testing::gate::GateHostTest {
 protected:
  void SetUp() override {
    GateHostTest::SetUp();
    m_document = kvs::testing::host::openDocument(u"First.dwg");
    ASSERT_NE(m_document, nullptr);
    kvs::testing::host::setDocumentWriteLocks(m_document, 1);
    Context().setMainWnd(adsw_acadMainWnd());
    for (const char16_t* name : {u"DEdit", u"REdit", u"InEdit", u"Zoom", u"_.hatchedit", u"_.pedit"})
      Context().registerCommand(name);
    kvs::testing::journal("kvtyp.context").clear();
    RECT window{};
    GetWindowRect(DocumentWindow(), &window);
    m_inside = POINT{(window.left + window.right) / 2, (window.top + window.bottom) / 2};
  }
  void TearDown() override {
    gSuperMonitor.Stop();
    for (AcApDocument* document : m_extra) kvs::testing::host::closeDocument(document);
    gIdsManager.PurgeDatabase(m_document->database());
    kvs::testing::host::closeDocument(m_document);
    GateHostTest::TearDown();
    UnregisterPseudoClasses();
  }

  static kvs::testing::kvtyp::RecordingContext& Context() { return kvs::testing::kvtyp::context(); }
  static void Param(std::int32_t id, bool on) { kvs::testing::kvtyp::defParams().setParam(id, on ? 1 : 0); }
  HWND DocumentWindow() const { return kvs::testing::host::documentWindow(m_document); }
  AcDbDatabase* Db() const { return m_document->database(); }

  AcDbObjectId AddToDrawing(AcDbEntity* entity) { return Append(entity, Db()->modelSpaceId()); }
  AcDbObjectId AddLine(double x0, double y0, double x1, double y1) {
    return AddToDrawing(new AcDbLine(AcGePoint3d(x0, y0, 0), AcGePoint3d(x1, y1, 0)));
  }
  AcDbObjectId AddPolyline(double x0, double y0, double x1, double y1) {
    auto* polyline = new AcDbPolyline;
    polyline->addVertexAt(0, AcGePoint2d(x0, y0));
    polyline->addVertexAt(1, AcGePoint2d(x1, y1));
    return AddToDrawing(polyline);
  }
  // Links the host entity with a new registered platform object (the probe given, or a plain one).
  Probe* Link(const AcDbObjectId& hostId, Probe* probe = nullptr) {
    if (!probe) probe = new Probe;
    EXPECT_EQ(gpKvObjManager->RegisterObject(probe), S_OK);
    EXPECT_TRUE(gIdsManager.Link(probe->getWorkID(), hostId));
    return probe;
  }

  // A mouse message at the point (inside the document window by default), the cursor resting on the
  // entities given.
  bool Click(UINT message, unsigned modifiers = 0, std::vector<AcDbObjectId> under = {},
             std::optional<POINT> at = std::nullopt, AcGePoint3d raw = AcGePoint3d(5, 5, 0)) {
    Mouse mouse(message, at ? *at : m_inside, modifiers);
    mouse.hover.raw = raw;
    for (const AcDbObjectId& id : under) mouse.hover.picked.push_back({{id}, 0});
    return kvs::testing::host::mouse(mouse);
  }

  AcDbObjectId ContinuousId() const {
    AcDbLinetypeTable* table = nullptr;
    AcDbObjectId id;
    if (Db()->getLinetypeTable(table, AcDb::kForRead) != Acad::eOk) return id;
    table->getAt(u"Continuous", id);
    table->close();
    return id;
  }
  static void SetShort(const ACHAR* name, int number) {
    resbuf value{};
    value.restype = RTSHORT;
    value.resval.rint = static_cast<Adesk::Int16>(number);
    ASSERT_EQ(acedSetVar(name, &value), RTNORM);
  }
  // The drawing shows its layout with the paper-space viewport (number 1) current.
  void ShowLayout() {
    {
      AcAxDocLock lock(Db());
      ASSERT_EQ(Db()->setTilemode(false), Acad::eOk);
    }
    SetShort(u"CVPORT", 1);
    AddPaperViewport(1, AcGePoint3d(0, 0, 0), 1000, 1000);
  }
  // A paper-space viewport of the number, size and centre.
  AcDbObjectId AddPaperViewport(int number, const AcGePoint3d& centre, double width, double height) {
    auto* viewport = new AcDbViewport;
    viewport->setWidth(width);
    viewport->setHeight(height);
    viewport->setCenterPoint(centre);
    viewport->kvsSetNumber(number);
    return Append(viewport, Db()->paperSpaceId());
  }

  AcApDocument* m_document = nullptr;
  std::vector<AcApDocument*> m_extra;
  POINT m_inside{0, 0};
};

// ---- Start, stop, "sm" and the drawings ----

TEST_F(SuperMonitorTest, StartInstallsOnceAndStopRemovesBoth) {
  EXPECT_EQ(gSuperMonitor.Start(), 1);
  EXPECT_EQ(gSuperMonitor.Start(), 1);
  EXPECT_EQ(MouseHooks(), 1) << "one hook, on the main window's thread";
  EXPECT_TRUE(Monitors(m_document, &gSuperMonitor));
  EXPECT_EQ(m_document->inputPointManager()->monitors().size(), 1u);
  EXPECT_TRUE(gSuperMonitor.IsOn());
  EXPECT_TRUE(gSuperMonitor.IsArmed());

  EXPECT_EQ(gSuperMonitor.Stop(), 1);
  EXPECT_EQ(MouseHooks(), 0);
  EXPECT_FALSE(Monitors(m_document, &gSuperMonitor));
  EXPECT_FALSE(gSuperMonitor.IsOn());
  EXPECT_FALSE(gSuperMonitor.IsArmed());

  kvs::testing::setWindowThreadless(true);
  EXPECT_EQ(gSuperMonitor.Start(), -1);
  EXPECT_EQ(MouseHooks(), 0);
  EXPECT_FALSE(Monitors(m_document, &gSuperMonitor));
  EXPECT_FALSE(gSuperMonitor.IsOn());
}

TEST_F(SuperMonitorTest, SmTogglesAndFlag24StopsSmAndArm) {
  CKvCommandRegistry registry;
  kvsCmd toggle(&ToggleSuperMonitorCommand, u"sm", kToggleSuperMonitorFlags);
  kvsCmd zoom(&SmoothZoomCommand, u"zoom", kSmoothZoomFlags);
  ASSERT_EQ(registry.RegisterCommand(&toggle), S_OK);
  ASSERT_EQ(registry.RegisterCommand(&zoom), S_OK);
  const kvsCmd* found = registry.FindCommand(u"Zoom", true);
  ASSERT_NE(found, nullptr) << "the gestures' \"Zoom\" reaches it";
  EXPECT_EQ(found->m_pHandler, &SmoothZoomCommand);
  EXPECT_EQ(found->m_dwFlags, 0u);
  kvsCmd* sm = registry.FindCommand(u"sm", true);
  ASSERT_NE(sm, nullptr);
  EXPECT_EQ(sm->m_dwFlags, 4u);
  sm->m_pHandler(nullptr);
  EXPECT_TRUE(IsSuperMonitorOn());
  EXPECT_EQ(MouseHooks(), 1);
  sm->m_pHandler(nullptr);
  EXPECT_FALSE(IsSuperMonitorOn());
  EXPECT_EQ(MouseHooks(), 0);

  sm->m_pHandler(nullptr);
  Context().setFlags(KVS_CONTEXT_FLAG_24);
  sm->m_pHandler(nullptr);
  EXPECT_TRUE(IsSuperMonitorOn()) << "nothing with bit 24";
  ArmSuperMonitor(false);
  EXPECT_TRUE(IsSuperMonitorArmed()) << "arming ignored with bit 24";
  Context().setFlags(0);
  ArmSuperMonitor(false);
  EXPECT_FALSE(IsSuperMonitorArmed());
}

// Added to two drawings (one created, one activated through the bridge), the monitor leaves both when
// it stops and when the module objects go; a cursor move in the other drawing afterwards calls nothing.
TEST_F(SuperMonitorTest, StopAndUnloadLeaveEveryDrawing) {
  for (bool unload : {false, true}) {
    SCOPED_TRACE(unload ? "unload" : "stop");
    AcApDocument* second = kvs::testing::host::openDocument();
    ASSERT_NE(second, nullptr);
    kvs::testing::host::setDocumentWriteLocks(second, 1);
    m_extra.push_back(second);
    gSuperMonitor.Start();
    gEventsCaller.documentCreated(second);
    gEventsCaller.documentActivated(m_document);
    ASSERT_TRUE(Monitors(second, &gSuperMonitor));
    ASSERT_TRUE(Monitors(m_document, &gSuperMonitor));
    if (unload) {
      DetachModuleObjects();
    } else {
      gSuperMonitor.Stop();
    }
    EXPECT_FALSE(Monitors(second, &gSuperMonitor));
    EXPECT_FALSE(Monitors(m_document, &gSuperMonitor));
    EXPECT_EQ(MouseHooks(), 0);
    acDocManager->setCurDocument(second);
    kvs::testing::host::runHover(kvs::testing::host::Hover(AcGePoint3d(1, 1, 0)));
    acDocManager->setCurDocument(m_document);
    if (unload) AttachModuleObjects(kModuleDataObjects);
  }
}

// The bridge's rows reach the monitor that is on: created and activated drawings get it, one about to be
// destroyed loses it; a command start disarms it and the outermost end arms it.
TEST_F(SuperMonitorTest, BridgeRowsReachTheMonitor) {
  gSuperMonitor.Start();
  AcApDocument* second = kvs::testing::host::openDocument();
  ASSERT_NE(second, nullptr);
  kvs::testing::host::setDocumentWriteLocks(second, 1);
  gEventsCaller.documentCreated(second);
  EXPECT_TRUE(Monitors(second, &gSuperMonitor));
  gEventsCaller.documentActivated(m_document);
  EXPECT_TRUE(Monitors(m_document, &gSuperMonitor));
  EXPECT_TRUE(gSuperMonitor.IsArmed());
  gEventsCaller.documentToBeDestroyed(second);
  EXPECT_FALSE(Monitors(second, &gSuperMonitor));
  kvs::testing::host::closeDocument(second);

  gEventsCaller.commandWillStart(u"LINE");
  EXPECT_FALSE(gSuperMonitor.IsArmed());
  gEventsCaller.commandEnded(u"LINE");
  EXPECT_TRUE(gSuperMonitor.IsArmed());
}

// Off (never started, or switched off by "sm"), the monitor is neither attached nor armed by the
// bridge's rows, so it records no cursor point and draws no corner marks.
TEST_F(SuperMonitorTest, BridgeRowsLeaveAMonitorThatIsOff) {
  const AcDbObjectId polyline = AddPolyline(0, 0, 10, 4);
  Param(kParamShiftRightZoom, true);
  for (bool started : {false, true}) {
    SCOPED_TRACE(started ? "switched off" : "never started");
    if (started) {
      gSuperMonitor.Start();
      ToggleSuperMonitorCommand(nullptr);  // "sm"
      ASSERT_FALSE(gSuperMonitor.IsOn());
    }
    AcApDocument* second = kvs::testing::host::openDocument();
    ASSERT_NE(second, nullptr);
    kvs::testing::host::setDocumentWriteLocks(second, 1);
    m_extra.push_back(second);
    gEventsCaller.documentCreated(second);
    gEventsCaller.documentActivated(m_document);
    EXPECT_FALSE(Monitors(second, &gSuperMonitor));
    EXPECT_FALSE(Monitors(m_document, &gSuperMonitor));
    EXPECT_FALSE(gSuperMonitor.IsArmed());
    gEventsCaller.commandWillStart(u"LINE");
    gEventsCaller.commandEnded(u"LINE");
    EXPECT_FALSE(gSuperMonitor.IsArmed());

    kvs::testing::host::GiRecorder& recorder = kvs::testing::host::giRecorder();
    recorder.clear();
    kvs::testing::host::Hover hover(AcGePoint3d(3.25, 1.5, 0));
    hover.picked.push_back({{polyline}, 0});
    kvs::testing::host::runHover(hover);
    EXPECT_NE(gSuperMonitor.CursorPoint(), KvGePoint3d(3.25, 1.5, 0));
    EXPECT_TRUE(recorder.primitives("polyline").empty()) << "no corner marks";
  }
}

// ---- The hook handler ----

TEST_F(SuperMonitorTest, HandlerGates) {
  const AcDbObjectId line = AddPolyline(0, 0, 10, 10);
  Link(line);
  Param(kParamEditPlatformObjects, true);
  RECT window{};
  GetWindowRect(DocumentWindow(), &window);
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::optional<POINT> at;
    bool handled;
  } cases[] = {
      {"handled", [] {}, std::nullopt, true},
      {"left edge", [] {}, POINT{window.left, window.top}, true},
      {"right edge", [] {}, POINT{window.right, window.bottom}, true},
      {"outside", [] {}, POINT{window.right + 1, window.top}, false},
      {"above", [] {}, POINT{window.left, window.top - 1}, false},
      {"disabled main window", [] { EnableWindow(adsw_acadMainWnd(), FALSE); }, std::nullopt, false},
      {"disarmed", [] { gSuperMonitor.Arm(false); }, std::nullopt, false},
      {"no link map", [] { DetachModuleObjects(); }, std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gSuperMonitor.Start();
    c.arrange();
    const bool attached = ModuleObjectsAttached();
    EXPECT_EQ(Click(WM_LBUTTONDBLCLK, 0, {line}, c.at), c.handled);
    EnableWindow(adsw_acadMainWnd(), TRUE);
    if (!attached) AttachModuleObjects(kModuleDataObjects);
    gSuperMonitor.Stop();
  }
  // A hook code other than 0 is passed on.
  gSuperMonitor.Start();
  EXPECT_FALSE(gSuperMonitor.OnMouse(1, WM_LBUTTONDBLCLK, m_inside));
  EXPECT_TRUE(gSuperMonitor.IsArmed());
}

// A click delivered from inside the handling of another (a started command pumping input) is passed on:
// the monitor is disarmed meanwhile.
TEST_F(SuperMonitorTest, ReentrantClickPassesOn) {
  const AcDbObjectId polyline = AddPolyline(0, 0, 10, 10);
  Link(polyline);
  Param(kParamEditPlatformObjects, true);
  bool inner = true;
  Context().registerCommand(u"DEdit", [&] { inner = Click(WM_LBUTTONDBLCLK, 0, {polyline}); });
  gSuperMonitor.Start();
  EXPECT_TRUE(Click(WM_LBUTTONDBLCLK, 0, {polyline}));
  EXPECT_FALSE(inner);
  EXPECT_TRUE(gSuperMonitor.IsArmed());
}

TEST_F(SuperMonitorTest, RightButton) {
  const AcDbObjectId polyline = AddPolyline(0, 0, 10, 10);
  Probe* probe = Link(polyline);
  struct Case {
    const char* name;
    bool shift, emptySelection, zoomParam, underAperture;
    bool downHandled, upHandled;
    std::vector<std::string> runs;
    std::vector<std::string> posted;
  } cases[] = {
      {"shift zoom", true, true, true, true, true, true, {"RunCommand Zoom 1 0 0 0"}, {" 0x0101 27 0"}},
      {"shift, 1037 off", true, true, false, true, false, false, {}, {}},
      {"shift, nothing under", true, true, true, false, false, false, {}, {}},
      {"shift, a selection", true, false, true, true, false, false, {}, {}},
      {"plain", false, true, true, true, false, true, {"RunCommand REdit 1 0 0 0"}, {" 0x0000 0 0"}},
      {"plain, picked at the point", false, true, true, false, false, true, {"RunCommand REdit 1 0 0 0"}, {" 0x0000 0 0"}},
      {"plain, a selection", false, false, true, true, false, false, {}, {}},
  };
  Param(kParamEditPlatformObjects, true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Param(kParamShiftRightZoom, c.zoomParam);
    gEventsCaller.m_selection.RemoveAll();
    if (!c.emptySelection) gEventsCaller.m_selection.Add(probe->getWorkID());
    gSuperMonitor.Start();
    kvs::testing::journal("kvtyp.context").clear();
    kvs::testing::journal("win.msg").clear();
    const std::vector<AcDbObjectId> under = c.underAperture ? std::vector<AcDbObjectId>{polyline} : std::vector<AcDbObjectId>{};
    const unsigned mods = c.shift ? kvs::testing::kModShift : 0;
    EXPECT_EQ(Click(WM_RBUTTONDOWN, mods, under), c.downHandled);
    EXPECT_EQ(Click(WM_RBUTTONUP, mods, under), c.upHandled);
    EXPECT_EQ(RunCommands(), c.runs);
    std::vector<std::string> posted;
    for (const std::string& line : Lines("win.msg"))
      if (line.rfind("PostMessage", 0) == 0) posted.push_back(line);
    EXPECT_EQ(posted.size(), c.posted.size());
    for (std::size_t i = 0; i < posted.size() && i < c.posted.size(); ++i)
      EXPECT_NE(posted[i].find(c.posted[i]), std::string::npos) << posted[i];
    if (c.runs == std::vector<std::string>{"RunCommand Zoom 1 0 0 0"}) {
      ASSERT_EQ(ZoomTargetList().GetSize(), 1);
      EXPECT_EQ(ZoomTargetList()[0], probe->getWorkID());
    }
    // The release after it is a plain one again.
    EXPECT_FALSE(Click(WM_RBUTTONUP, kvs::testing::kModShift, under));
    gSuperMonitor.Stop();
    ZoomTargetList().RemoveAll();
  }
  gEventsCaller.m_selection.RemoveAll();
}

// In paper space, with parameter 1045 and a viewport under the click, the viewport toolbar shows with
// the viewport, the click's screen position and the main window, under the document lock, the beep off.
TEST_F(SuperMonitorTest, RightClickOnAViewportShowsItsToolbar) {
  static std::vector<std::string> calls;
  calls.clear();
  RowScope<HRESULT(AcDbObjectId, int, int, HWND)> toolbar(
      ShowViewportToolbar, [](AcDbObjectId viewport, int x, int y, HWND parent) -> HRESULT {
        BOOL beep = TRUE;
        SystemParametersInfoW(SPI_GETBEEP, 0, &beep, 0);
        calls.push_back(kvs::testing::host::idName(viewport) + " " + std::to_string(x) + "," + std::to_string(y) +
                        (parent == adsw_acadMainWnd() ? " main" : " other") + " beep=" + std::to_string(beep) +
                        " locks=" + std::to_string(acDocManager->curDocument()->lockCount()));
        return S_OK;
      });
  Param(kParamViewportToolbar, true);
  ShowLayout();
  const AcDbObjectId viewport = AddPaperViewport(2, AcGePoint3d(5, 5, 0), 10, 10);
  gSuperMonitor.Start();
  EXPECT_TRUE(Click(WM_RBUTTONUP, 0, {}, std::nullopt, AcGePoint3d(5, 5, 0)));
  EXPECT_THAT(calls, ElementsAre(kvs::testing::host::idName(viewport) + " " + std::to_string(m_inside.x) + "," +
                                 std::to_string(m_inside.y) + " main beep=0 locks=1"));
  BOOL beep = FALSE;
  SystemParametersInfoW(SPI_GETBEEP, 0, &beep, 0);
  EXPECT_TRUE(beep) << "restored";
  Param(kParamViewportToolbar, false);
  EXPECT_FALSE(Click(WM_RBUTTONUP, 0, {}, std::nullopt, AcGePoint3d(5, 5, 0)));
  EXPECT_EQ(calls.size(), 1u);
}

// The right click runs the real tool bar for the viewport under the point, at the click, under the
// document lock with the beep off; its lock button writes to that viewport.
TEST_F(SuperMonitorTest, RightClickRunsTheViewportToolbarEndToEnd) {
  const HINSTANCE module = reinterpret_cast<HINSTANCE>(std::uintptr_t{0x5E110});
  const HINSTANCE previous = TheModuleState().instance;
  TheModuleState().instance = module;
  kvs::gate::RegisterGateResources(module);
  Param(kParamViewportToolbar, true);
  ShowLayout();
  const AcDbObjectId viewport = AddPaperViewport(2, AcGePoint3d(5, 5, 0), 10, 10);
  gSuperMonitor.Start();
  std::string seen;
  kvs::testing::script().add(kvs::testing::DialogScript(kvs::gate::IDD_VIEWPORT_TOOLBAR).call([&](HWND window) {
    BOOL beep = TRUE;
    SystemParametersInfoW(SPI_GETBEEP, 0, &beep, 0);
    RECT rect{};
    GetWindowRect(window, &rect);
    seen = "beep=" + std::to_string(beep) + " locks=" + std::to_string(acDocManager->curDocument()->lockCount()) +
           (rect.left == m_inside.x && rect.top == m_inside.y ? " at the click" : " elsewhere");
    auto* dialog = dynamic_cast<CdlgViewport*>(CWnd::FromHandlePermanent(window));
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->ToolBar().ClickButton(IDC_VIEWPORT_LOCK));
  }));
  EXPECT_TRUE(Click(WM_RBUTTONUP, 0, {}, std::nullopt, AcGePoint3d(5, 5, 0)));
  EXPECT_EQ(seen, "beep=0 locks=1 at the click");
  AcDbViewport* open = nullptr;
  ASSERT_EQ(acdbOpenObject(open, viewport, AcDb::kForRead), Acad::eOk);
  EXPECT_TRUE(open->isLocked());
  open->close();
  BOOL beep = FALSE;
  SystemParametersInfoW(SPI_GETBEEP, 0, &beep, 0);
  EXPECT_TRUE(beep) << "restored";
  Param(kParamViewportToolbar, false);
  kvs::gate::UnregisterGateResources(module);
  TheModuleState().instance = previous;
}

TEST_F(SuperMonitorTest, DoubleClick) {
  struct PseudoCase {
    const char* name;
    PseudoKind kind;
    bool derived;
    std::vector<std::string> runs;
  } cases[] = {
      {"pseudo hatch", PseudoKind::Hatch, false, {"RunCommand _.hatchedit 0 0 0 0"}},
      {"pseudo polyline", PseudoKind::Polyline, false, {"RunCommand _.pedit 0 0 0 0"}},
      {"derived polyline", PseudoKind::Polyline, true, {"RunCommand DEdit 1 0 0 0"}},
  };
  Param(kParamEditPlatformObjects, true);
  for (const PseudoCase& c : cases) {
    SCOPED_TRACE(c.name);
    AcDbEntity* entity = nullptr;
    if (c.derived) {
      struct DerivedPolyline : kvsPseudoPolyline {
        AcRxClass* isA() const override { return AcDbPolyline::desc(); }
      };
      entity = new DerivedPolyline;
    } else {
      entity = MakePseudoPrimitive(c.kind);
    }
    const AcDbObjectId id = AddToDrawing(entity);
    Link(id);
    ads_name set{0, 0}, name{0, 0};
    acdbGetAdsName(name, id);
    ASSERT_EQ(acedSSAdd(name, nullptr, set), RTNORM);
    acedSSSetFirst(set, nullptr);
    acedSSFree(set);
    gSuperMonitor.Start();
    kvs::testing::journal("kvtyp.context").clear();
    EXPECT_TRUE(Click(WM_LBUTTONDBLCLK, 0, {id}));
    EXPECT_EQ(RunCommands(), c.runs);
    resbuf* picks = nullptr;
    acedSSGetFirst(nullptr, &picks);
    EXPECT_EQ(picks == nullptr, c.derived) << "the pick-first set cleared after DEdit only";
    if (picks) {
      acedSSFree(picks->resval.rlname);
      acutRelRb(picks);
    }
    acedSSSetFirst(nullptr, nullptr);
    gSuperMonitor.Stop();
  }
}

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

// ---- The input point event ----

TEST_F(SuperMonitorTest, InputPointStoresCornersAndDrawsMarks) {
  kvs::testing::host::setDisplayToWorld(AcGeMatrix3d::translation(AcGeVector3d(100, 200, 0)));
  const AcDbObjectId polyline = AddPolyline(0, 0, 10, 4);
  const AcDbObjectId line = AddLine(0, 0, 10, 4);
  kvs::testing::host::setOsnapGlyphSize(8);
  Param(kParamShiftRightZoom, true);
  gSuperMonitor.Start();
  for (bool onPolyline : {true, false}) {
    SCOPED_TRACE(onPolyline ? "polyline" : "line");
    kvs::testing::host::GiRecorder& recorder = kvs::testing::host::giRecorder();
    recorder.testViewport().area = AcGePoint2d(2, 4);
    recorder.clear();
    kvs::testing::host::Hover hover(AcGePoint3d(3, 3, 0));
    hover.picked.push_back({{onPolyline ? polyline : line}, 0});
    hover.historyBits = Acad::ePickMask;
    kvs::testing::host::runHover(hover);
    EXPECT_EQ(gSuperMonitor.ViewCorner1(), KvGePoint3d(100, 200, 0));
    EXPECT_EQ(gSuperMonitor.ViewCorner2(), KvGePoint3d(200, 300, 0));
    const auto lines = recorder.primitives("polyline");
    if (!onPolyline) {
      EXPECT_TRUE(lines.empty());
      continue;
    }
    // g = 8 / 4 = 2: the lower-left mark, then the upper-right one, the upper-left and the lower-right.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_THAT(recorder.traitValues("color"), ElementsAre("8"));
    EXPECT_EQ(recorder.traitCalls("lineType"), 1u);
    const std::vector<std::vector<AcGePoint3d>> marks = {
        {AcGePoint3d(0, -2, 0), AcGePoint3d(-2, -2, 0), AcGePoint3d(-2, 0, 0)},
        {AcGePoint3d(10, 6, 0), AcGePoint3d(12, 6, 0), AcGePoint3d(12, 4, 0)},
        {AcGePoint3d(0, 6, 0), AcGePoint3d(-2, 6, 0), AcGePoint3d(-2, 4, 0)},
        {AcGePoint3d(10, -2, 0), AcGePoint3d(12, -2, 0), AcGePoint3d(12, 0, 0)}};
    for (std::size_t i = 0; i < marks.size(); ++i) {
      EXPECT_EQ(lines[i]->points, marks[i]) << i;
      EXPECT_EQ(lines[i]->traits.color, 8);
      EXPECT_EQ(lines[i]->traits.linetype, ContinuousId());
    }
  }
}

// In a layout with a model-space viewport current (CVPORT 2), an entity seen through another viewport
// is not the one under the cursor.
TEST_F(SuperMonitorTest, EntityInAnotherViewportIsNotPicked) {
  const AcDbObjectId polyline = AddPolyline(0, 0, 10, 10);
  Link(polyline);
  Param(kParamEditPlatformObjects, true);
  ShowLayout();
  AddPaperViewport(2, AcGePoint3d(5, 5, 0), 10, 10);
  AddPaperViewport(3, AcGePoint3d(50, 50, 0), 10, 10);
  SetShort(u"CVPORT", 2);
  gSuperMonitor.Start();
  struct Case {
    POINT client;
    bool picked;
  } cases[] = {{{5, 5}, true}, {{50, 50}, false}};
  for (const Case& c : cases) {
    POINT screen = c.client;
    ClientToScreen(DocumentWindow(), &screen);
    kvs::testing::journal("kvtyp.context").clear();
    EXPECT_EQ(Click(WM_LBUTTONDBLCLK, 0, {polyline}, screen), c.picked);
  }
}

// ---- "zoom" ----

// The view runs from (0, 0) to (100, 100), the cursor rests at (500, 500); the lower-left corners of the
// first, middle and last of the 41 window zooms.
TEST_F(SuperMonitorTest, SmoothZoom) {
  const kvsWorkID line = Link(AddLine(0, 0, 10, 10))->getWorkID();
  const kvsWorkID circle =
      Link(AddToDrawing(new AcDbCircle(AcGePoint3d(5, 5, 0), AcGeVector3d::kZAxis, 2)))->getWorkID();
  const kvsWorkID arc =
      Link(AddToDrawing(new AcDbArc(AcGePoint3d(5, 5, 0), AcGeVector3d::kZAxis, 2, 0, 1)))->getWorkID();
  const kvsWorkID far = Link(AddPolyline(1000, 1000, 1100, 1050))->getWorkID();
  const kvsWorkID format =
      Link(AddPolyline(1000, 1000, 1100, 1050), new Probe(kvs::testing::CLSID_TestFormat))->getWorkID();
  const kvsWorkID shown = Link(AddPolyline(5, 5, 95, 95))->getWorkID();

  // The format object the platform places: a TestShape whose box runs from (400, 450) to (600, 550).
  kvs::testing::registerSamples();
  ASSERT_EQ(gpKvObjManager->RegisterFactory(CLSID_CKvDbEntityFactory, &NewKvDbEntity, nullptr, -1, 0, 0), S_OK);
  IKvObject* made = nullptr;
  ASSERT_EQ(gpKvObjManager->CreateObject(kvs::testing::CLSID_TestShape, &made, 1), S_OK);
  MObjPtr<IKvObject> sheet(made);
  made->Release();
  kvs::testing::testShapeOf(MComQIPtr<IKvDbObject, &IID_IKvDbObject>(sheet.p).p)->box =
      kvsBoundBlock(KvGePoint3d(400, 450, 0), KvGePoint3d(600, 550, 0));

  struct Case {
    const char* name;
    std::vector<kvsWorkID> targets;
    std::optional<KvGePoint3d> formatAt;
    std::vector<std::string> corners;  // first, middle, last; none: no zoom
  } cases[] = {
      {"empty", {}, KvGePoint3d(500, 500, 0), {}},
      {"lines, circles, arcs", {line, circle, arc}, std::nullopt, {}},
      {"lines, circles, arcs, a format at the cursor", {line, circle, arc}, KvGePoint3d(500, 500, 0),
       {"0.000000,0.000000", "200.000000,200.000000", "400.000000,400.000000"}},
      {"far, with a margin", {far}, std::nullopt,
       {"0.000000,0.000000", "497.500000,485.000000", "995.000000,970.000000"}},
      {"a format kind, no margin", {format}, std::nullopt,
       {"0.000000,0.000000", "500.000000,487.500000", "1000.000000,975.000000"}},
      {"shown: five times", {shown}, std::nullopt,
       {"0.000000,0.000000", "-87.500000,-87.500000", "-175.000000,-175.000000"}},
      {"shown, a format at its centre", {shown}, KvGePoint3d(50, 50, 0),
       {"0.000000,0.000000", "200.000000,200.000000", "400.000000,400.000000"}},
  };
  gSuperMonitor.Start();
  kvs::testing::host::runHover(kvs::testing::host::Hover(AcGePoint3d(500, 500, 0)));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const KvGePoint3d at = c.formatAt.value_or(KvGePoint3d());
    kvs::testing::kvtyp::formatManager().setFormatObject(c.formatAt ? sheet.p : nullptr,
                                                         KvGePoint3d(at.x - 10, at.y - 10, 0),
                                                         KvGePoint3d(at.x + 10, at.y + 10, 0));
    for (const kvsWorkID& id : c.targets) ZoomTargetList().Add(id);
    kvs::testing::journal("host.cmd").clear();
    SmoothZoomCommand(nullptr);
    const std::vector<std::string> zooms = Lines("host.cmd");
    EXPECT_EQ(ZoomTargetList().GetSize(), 0);
    if (c.corners.empty()) {
      EXPECT_TRUE(zooms.empty());
      continue;
    }
    ASSERT_EQ(zooms.size(), 41u);
    const std::size_t steps[] = {0, 20, 40};
    for (std::size_t k = 0; k < 3; ++k)
      EXPECT_NE(zooms[steps[k]].find("\"_zoom\" \"_w\" \"" + c.corners[k] + "\""), std::string::npos)
          << zooms[steps[k]];
  }
  kvs::testing::kvtyp::formatManager().setFormatObject(nullptr, KvGePoint3d(), KvGePoint3d());
}

TEST_F(SuperMonitorTest, ZoomRestoresEchoAndAutosnap) {
  SetShort(u"CMDECHO", 1);
  SetShort(u"AUTOSNAP", 63);
  const AcDbObjectId far = AddPolyline(1000, 1000, 1100, 1050);
  gSuperMonitor.Start();
  kvs::testing::host::runHover(kvs::testing::host::Hover(AcGePoint3d(500, 500, 0)));
  ZoomTargetList().Add(Link(far)->getWorkID());
  kvs::testing::journal("host.sysvar").clear();
  SmoothZoomCommand(nullptr);
  EXPECT_THAT(Lines("host.sysvar"),
              ElementsAre("set CMDECHO=0", "set AUTOSNAP=0", "set AUTOSNAP=63", "set CMDECHO=1"));
}

}  // namespace KVS_UNITY_ID
}  // namespace
