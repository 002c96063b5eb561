// The double-click monitor: start, stop and "sm", the drawings it leaves, the hook handler's gates and
// gestures, the input point event and the command "zoom" (the edit decision and Ctrl+click:
// SuperMonitorClickTests.cpp).
#include "SuperMonitorFixture.h"

namespace {
namespace KVS_UNITY_ID {

using namespace kvs::testing::gate::monitor;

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
