// The viewport tool bar: what it shows for a viewport, its layout, each button's action, the scale
// control, help, tool tips and the close message, run through ShowViewportToolbar.
#include "GateHostFixture.h"
#include "KVSHostGate/ModuleState.h"
#include "Resources/GateStrings.h"
#include "SuperMonitor/CdlgViewport.h"
#include "SuperMonitor/ShowViewportToolbar.h"

#include <KvTyp/Testing/KvTypTesting.h>
#include <KvxCtl/CxToolBar.h>
#include <KvxCtl/KvxScaleControl.h>
#include <KvxCtl/Testing/KvxCtlScaleTesting.h>
#include <MFC/AfxResource.h>
#include <MFC/AfxToolTips.h>
#include <MFC/Testing/DialogTesting.h>
#include <Windows/Dialogs.h>
#include <Windows/HelpInfo.h>
#include <Windows/Resources.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Script.h>
#include <Windows/ToolTips.h>
#include <Windows/User.h>
#include <Windows/UserSystem.h>
#include <Windows/WindowPos.h>

#include <Host/AcAp.h>
#include <Host/AcDbDimensions.h>
#include <Host/AcDbEntityClasses.h>
#include <Host/AcDbSubent.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbViewport.h>
#include <Host/Testing/HostTesting.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

constexpr UINT kToolbarDialog = 1001;
const HINSTANCE kVpToolbarModule = reinterpret_cast<HINSTANCE>(std::uintptr_t{0x7B001});

// A dimension and a leader whose geometric extents are one point of the test's choosing.
struct PointDimension : AcDbAlignedDimension {
  AcGePoint3d at;
  Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override {
    extents = AcDbExtents(at, at);
    return Acad::eOk;
  }
};
struct PointLeader : AcDbLeader {
  AcGePoint3d at;
  Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override {
    extents = AcDbExtents(at, at);
    return Acad::eOk;
  }
};

class ViewportToolbarTest : public kvs::testing::gate::GateHostTest {
 public:
  void SetUp() override {
    GateHostTest::SetUp();
    m_document = kvs::testing::host::openDocument(u"Toolbar.dwg");
    ASSERT_NE(m_document, nullptr);
    kvs::testing::host::setDocumentWriteLocks(m_document, 1);
    m_previousInstance = TheModuleState().instance;
    TheModuleState().instance = kVpToolbarModule;
    kvs::gate::RegisterGateResources(kVpToolbarModule);
    kvs::testing::journal("kvtyp.context").clear();
    kvs::testing::journal("win.msg").clear();
  }
  void TearDown() override {
    kvs::gate::UnregisterGateResources(kVpToolbarModule);
    TheModuleState().instance = m_previousInstance;
    kvs::testing::host::closeDocument(m_document);
    GateHostTest::TearDown();
  }

  AcDbDatabase* Db() const { return m_document->database(); }

  // A paper-space viewport 10 × 10 around (5, 5) showing the model around the origin at the custom scale.
  AcDbObjectId AddViewport(double customScale, bool locked) {
    auto* viewport = new AcDbViewport;
    viewport->setWidth(10);
    viewport->setHeight(10);
    viewport->setCenterPoint(AcGePoint3d(5, 5, 0));
    viewport->setViewCenter(AcGePoint2d(0, 0));
    EXPECT_EQ(viewport->setCustomScale(customScale), Acad::eOk);
    if (locked) viewport->setLocked();
    return Append(viewport, Db()->paperSpaceId());
  }

  template <class T>
  T Read(const AcDbObjectId& id, std::function<T(const AcDbViewport&)> get) {
    AcDbViewport* viewport = nullptr;
    if (acdbOpenObject(viewport, id, AcDb::kForRead) != Acad::eOk) return T{};
    const T value = get(*viewport);
    viewport->close();
    return value;
  }
  double CustomScale(const AcDbObjectId& id) {
    return Read<double>(id, [](const AcDbViewport& v) { return v.customScale(); });
  }
  bool IsLocked(const AcDbObjectId& id) {
    return Read<bool>(id, [](const AcDbViewport& v) { return v.isLocked(); });
  }

  // Runs the tool bar for the viewport at (x, y) with the dialog steps given.
  HRESULT Run(const AcDbObjectId& viewport, kvs::testing::DialogScript script, int x = 300, int y = 200) {
    kvs::testing::script().add(std::move(script));
    return ShowViewportToolbar(viewport, x, y, adsw_acadMainWnd());
  }

  static CdlgViewport* Dialog(HWND window) { return dynamic_cast<CdlgViewport*>(CWnd::FromHandlePermanent(window)); }
  static void Cancel(HWND window) { SendMessageW(window, WM_COMMAND, IDCANCEL, 0); }
  static void Click(HWND window, UINT button) {
    CdlgViewport* dialog = Dialog(window);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->ToolBar().ClickButton(button));
  }
  static std::u16string ToolTip(HWND window, UINT_PTR id, LRESULT* answer) {
    NMTTDISPINFOW info{};
    info.hdr.code = TTN_NEEDTEXTW;
    info.hdr.idFrom = id;
    *answer = SendMessageW(window, WM_NOTIFY, id, reinterpret_cast<LPARAM>(&info));
    return info.szText;
  }

  AcApDocument* m_document = nullptr;
  HINSTANCE m_previousInstance = nullptr;
};

// What the tool bar shows for a viewport, and that showing it writes nothing.
TEST_F(ViewportToolbarTest, ShowsTheViewportsScaleAndLock) {
  struct Case {
    const char* name;
    bool exists;
    double customScale;
    bool locked;
    double shown;
    UINT lockImage;
    const char16_t* lockTip;
  } cases[] = {
      {"unlocked at 0.01", true, 0.01, false, 100.0, KVX_IMAGE_VIEWPORT_UNLOCKED, u"Lock viewport"},
      {"locked", true, 0.5, true, 2.0, KVX_IMAGE_VIEWPORT_LOCKED, u"Unlock viewport"},
      {"cannot be opened", false, 1.0, false, 1.0, KVX_IMAGE_VIEWPORT_UNLOCKED, u"Lock viewport"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AcDbObjectId viewport = c.exists ? AddViewport(c.customScale, c.locked) : AcDbObjectId();
    bool ran = false;
    const HRESULT hr = Run(viewport, kvs::testing::DialogScript(kToolbarDialog).call([&](HWND window) {
      ran = true;
      EXPECT_EQ(AfxGetResourceHandle(), kVpToolbarModule) << "the module's resources while it runs";
      CdlgViewport* dialog = Dialog(window);
      ASSERT_NE(dialog, nullptr);
      EXPECT_DOUBLE_EQ(dialog->Scale(), c.shown);
      EXPECT_EQ(dialog->Locked() != FALSE, c.locked);
      EXPECT_TRUE(kvs::testing::toolTipsEnabled(window));
      CxToolBar& bar = dialog->ToolBar();
      EXPECT_EQ(bar.GetDlgCtrlID(), static_cast<int>(IDC_VIEWPORT_TOOLBAR));
      EXPECT_EQ(bar.Buttons(), (std::vector<UINT>{30001, 30000, 30004, 30002, 30003, 0}));
      EXPECT_EQ(bar.ButtonImage(30001), 149u);
      EXPECT_EQ(bar.ButtonImage(30000), 148u);
      EXPECT_EQ(bar.ButtonImage(30004), 153u);
      EXPECT_EQ(bar.ButtonImage(30003), 152u);
      EXPECT_EQ(bar.ButtonImage(30002), c.lockImage);
      EXPECT_EQ(bar.IsButtonEnabled(30003), !c.locked);
      const HWND control = GetDlgItem(window, 6006);
      ASSERT_NE(control, nullptr);
      EXPECT_DOUBLE_EQ(kvs::testing::kvxctl::scaleControlValue(control), c.shown);
      EXPECT_EQ(kvs::testing::kvxctl::scaleControlEnabled(control), !c.locked);
      EXPECT_EQ(IsWindowEnabled(control) != FALSE, !c.locked);
      LRESULT answer = 0;
      EXPECT_EQ(ToolTip(window, 30002, &answer), c.lockTip);
      EXPECT_EQ(answer, 1);

      // Side by side, centred on each other; the dialog at the click, as large as both.
      RECT barRect{}, controlRect{}, own{};
      bar.GetWindowRect(&barRect);
      GetWindowRect(control, &controlRect);
      GetWindowRect(window, &own);
      EXPECT_EQ(own.left, 300);
      EXPECT_EQ(own.top, 200);
      EXPECT_EQ(barRect.left, own.left);
      EXPECT_EQ(controlRect.left, barRect.right);
      EXPECT_LE(std::abs((barRect.top + barRect.bottom) - (controlRect.top + controlRect.bottom)), 1)
          << "centred on each other";
      EXPECT_TRUE(barRect.top == own.top || controlRect.top == own.top) << "the higher one at the top";
      EXPECT_EQ(own.right, controlRect.right);
      EXPECT_EQ(own.bottom - own.top,
                std::max(barRect.bottom - barRect.top, controlRect.bottom - controlRect.top));
      Cancel(window);
    }));
    EXPECT_TRUE(ran);
    EXPECT_EQ(hr, E_ABORT) << "cancelled";
    EXPECT_NE(AfxGetResourceHandle(), kVpToolbarModule) << "the resource handle is put back";
    if (c.exists) {
      EXPECT_DOUBLE_EQ(CustomScale(viewport), c.customScale) << "nothing written";
      EXPECT_EQ(IsLocked(viewport), c.locked);
    }
  }
}

// Each tool tip names its button (at most 80 units); other ids get none.
TEST_F(ViewportToolbarTest, ToolTipsOfTheButtons) {
  const AcDbObjectId viewport = AddViewport(0.01, false);
  Run(viewport, kvs::testing::DialogScript(kToolbarDialog).call([&](HWND window) {
    const std::pair<UINT, std::u16string> tips[] = {{30001, u"Activate viewport"},
                                                    {30000, u"Refresh dimensions"},
                                                    {30004, u"Cut viewport"},
                                                    {30002, u"Lock viewport"},
                                                    {30003, u"Zoom all"}};
    for (const auto& [id, text] : tips) {
      LRESULT answer = 0;
      EXPECT_EQ(ToolTip(window, id, &answer), text) << id;
      EXPECT_EQ(answer, 1);
    }
    LRESULT answer = 0;
    EXPECT_EQ(ToolTip(window, 6006, &answer), u"");
    EXPECT_EQ(answer, 0) << "not a button";
    // A tool named by its window: the control's id counts.
    NMTTDISPINFOW info{};
    info.hdr.code = TTN_NEEDTEXTW;
    info.hdr.idFrom = reinterpret_cast<UINT_PTR>(GetDlgItem(window, 6006));
    info.uFlags = TTF_IDISHWND;
    EXPECT_EQ(SendMessageW(window, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info)), 0);
    // The resource language's texts.
    kvs::standin::SetResourceLanguage(LANG_RUSSIAN_RU);
    EXPECT_EQ(ToolTip(window, 30004, &answer), u"Подрезать ВЭкран");
    kvs::standin::SetResourceLanguage(LANG_ENGLISH_US);
    Cancel(window);
  }));
}

// Each button acts and closes the tool bar with OK.
TEST_F(ViewportToolbarTest, ButtonsActAndCloseWithOk) {
  struct Case {
    const char* name;
    UINT button;
    bool locked;
    std::function<void(ViewportToolbarTest&, const AcDbObjectId&)> check;
  } cases[] = {
      {"activate", 30001, false,
       [](ViewportToolbarTest& t, const AcDbObjectId&) {
         RECT document{};
         GetWindowRect(adsw_acadDocWnd(), &document);
         const LPARAM position = MAKELPARAM(static_cast<WORD>(300 - document.left), static_cast<WORD>(200 - document.top));
         const std::string expected = " 0x0203 0 " + std::to_string(position);
         bool posted = false;
         for (const std::string& line : kvs::testing::journal("win.msg").lines())
           posted = posted || (line.rfind("PostMessage", 0) == 0 && line.find(expected) != std::string::npos);
         EXPECT_TRUE(posted) << "a double click at the position relative to the document window";
         (void)t;
       }},
      {"cut", 30004,
       false,
       [](ViewportToolbarTest& t, const AcDbObjectId&) {
         EXPECT_EQ(kvs::testing::host::queuedLines(t.m_document), (std::vector<std::u16string>{u"_vpclip\n"}));
       }},
      {"lock", 30002, false, [](ViewportToolbarTest& t, const AcDbObjectId& id) { EXPECT_TRUE(t.IsLocked(id)); }},
      {"unlock", 30002, true, [](ViewportToolbarTest& t, const AcDbObjectId& id) { EXPECT_FALSE(t.IsLocked(id)); }},
      {"zoom all", 30003, false,
       [](ViewportToolbarTest& t, const AcDbObjectId& id) {
         EXPECT_EQ(t.Read<int>(id, [](const AcDbViewport& v) { return static_cast<int>(v.standardScale()); }), 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kvs::testing::journal("win.msg").clear();
    const AcDbObjectId viewport = AddViewport(0.01, c.locked);
    const HRESULT hr =
        Run(viewport, kvs::testing::DialogScript(kToolbarDialog).call([&](HWND window) { Click(window, c.button); }));
    EXPECT_EQ(hr, S_OK);
    c.check(*this, viewport);
  }
}

// A scale typed in the control is written as 1 / value; a locked viewport's control takes none.
TEST_F(ViewportToolbarTest, TypedScaleIsWrittenAsItsInverse) {
  const AcDbObjectId viewport = AddViewport(0.01, false);
  EXPECT_EQ(Run(viewport, kvs::testing::DialogScript(kToolbarDialog).call([&](HWND window) {
              EXPECT_TRUE(kvs::testing::kvxctl::typeScale(GetDlgItem(window, 6006), 50.0));
              EXPECT_DOUBLE_EQ(Dialog(window)->Scale(), 50.0);
              Cancel(window);
            })),
            E_ABORT);
  EXPECT_DOUBLE_EQ(CustomScale(viewport), 0.02);

  // 0 would make an infinite custom scale: the viewport refuses it and keeps its own.
  Run(viewport, kvs::testing::DialogScript(kToolbarDialog).call([&](HWND window) {
    EXPECT_TRUE(kvs::testing::kvxctl::typeScale(GetDlgItem(window, 6006), 0.0));
    Cancel(window);
  }));
  EXPECT_DOUBLE_EQ(CustomScale(viewport), 0.02);
}

// Help shows the tool bar's topic; the close message ends it with OK.
TEST_F(ViewportToolbarTest, HelpAndTheCloseMessage) {
  const AcDbObjectId viewport = AddViewport(0.01, false);
  EXPECT_EQ(Run(viewport, kvs::testing::DialogScript(kToolbarDialog).call([&](HWND window) {
              HELPINFO info{};
              info.cbSize = sizeof info;
              info.iContextType = HELPINFO_WINDOW;
              EXPECT_EQ(SendMessageW(window, WM_HELP, 0, reinterpret_cast<LPARAM>(&info)), TRUE);
              PostMessageW(window, 0x118, 0, 0);
            })),
            S_OK);
  bool shown = false;
  for (const auto& entry : kvs::testing::journal("kvtyp.context").entries())
    shown = shown || (entry.kind == "ShowHelp" && entry.text.find("KVS_HELP_VIEWPORT_DLG") != std::string::npos);
  EXPECT_TRUE(shown);
}

// "Refresh dimensions": dimensions, leaders and feature control frames shown in the viewport take its
// scale; one outside it and one on a layer frozen in it keep theirs; the viewport is redrawn.
TEST_F(ViewportToolbarTest, RefreshDimensionsSetsTheShownOnesScale) {
  const AcDbObjectId viewport = AddViewport(0.01, false);  // model -500..500 around the origin
  AcDbObjectId hiddenLayer;
  {
    auto* record = new AcDbLayerTableRecord;
    record->setName(u"Hidden");
    AcDbLayerTable* table = nullptr;
    ASSERT_EQ(Db()->getLayerTable(table, AcDb::kForWrite), Acad::eOk);
    ASSERT_EQ(table->add(hiddenLayer, record), Acad::eOk);
    record->close();
    table->close();
  }
  auto dimensionAt = [&](double x, AcDbObjectId layer = AcDbObjectId()) {
    auto* dimension = new PointDimension;
    dimension->at = AcGePoint3d(x, 0, 0);
    if (!layer.isNull()) dimension->setLayer(layer);
    return Append(dimension, Db()->modelSpaceId());
  };
  const AcDbObjectId inside = dimensionAt(100);
  const AcDbObjectId outside = dimensionAt(600);
  const AcDbObjectId frozen = dimensionAt(-100, hiddenLayer);
  auto* leader = new PointLeader;
  leader->at = AcGePoint3d(0, 400, 0);
  const AcDbObjectId leaderId = Append(leader, Db()->modelSpaceId());
  auto* frame = new AcDbFcf;
  frame->setLocation(AcGePoint3d(-499.99, -499.99, 0));
  const AcDbObjectId frameId = Append(frame, Db()->modelSpaceId());
  {
    AcDbViewport* open = nullptr;
    ASSERT_EQ(acdbOpenObject(open, viewport, AcDb::kForWrite), Acad::eOk);
    AcDbObjectIdArray layers;
    layers.append(hiddenLayer);
    open->freezeLayersInViewport(layers);
    open->close();
  }
  kvs::testing::journal("host.gfx").clear();
  EXPECT_EQ(Run(viewport, kvs::testing::DialogScript(kToolbarDialog).call([&](HWND window) { Click(window, 30000); })),
            S_OK);

  auto scaleOf = [](const AcDbObjectId& id) {
    AcDbEntity* entity = nullptr;
    if (acdbOpenObject(entity, id, AcDb::kForRead) != Acad::eOk) return -1.0;
    double scale = -1.0;
    if (auto* dimension = AcDbDimension::cast(entity)) scale = dimension->dimscale();
    if (auto* line = AcDbLeader::cast(entity)) scale = line->dimscale();
    if (auto* fcf = AcDbFcf::cast(entity)) scale = fcf->dimscale();
    entity->close();
    return scale;
  };
  EXPECT_DOUBLE_EQ(scaleOf(inside), 100.0);
  EXPECT_DOUBLE_EQ(scaleOf(leaderId), 100.0);
  EXPECT_DOUBLE_EQ(scaleOf(frameId), 100.0);
  EXPECT_DOUBLE_EQ(scaleOf(outside), 1.0);
  EXPECT_DOUBLE_EQ(scaleOf(frozen), 1.0);
  bool redrawn = false;
  for (const auto& entry : kvs::testing::journal("host.gfx").entries())
    redrawn = redrawn || entry.kind == "updateDisplay";
  EXPECT_TRUE(redrawn);
}

}  // namespace KVS_UNITY_ID
}  // namespace
