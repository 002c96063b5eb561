// The edit commands: "Edit" and "FEdit" over the selection or the handed-over object, "REdit"'s arrow
// choice, the overrides editor and "GEdit", "DEdit", "InEdit", and the monitor's gestures reaching them
// through the command registry.
#include "SuperMonitor/EditCommands.h"

#include "EditCommandsFixture.h"
#include "IGate/GateFlags.h"
#include "SuperMonitor/CSuperMonitor.h"
#include "SuperMonitor/KvxCtlEditors.h"

#include <KvTyp/Testing/KvTypInputTesting.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <KvxCtl/Testing/KvxCtlTesting.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Hooks.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Script.h>
#include <Windows/UserSystem.h>

#include <Host/AcDbCurves.h>
#include <Host/AcDbText.h>
#include <Host/AcDbXdata.h>
#include <Host/AcEdPickFirst.h>
#include <Host/AcEdReactor.h>
#include <Host/AcEdSelection.h>
#include <Host/Testing/EditorTesting.h>
#include <Host/Testing/HostTesting.h>
#include <Host/Testing/InputPointTesting.h>
#include <Host/Testing/InputTesting.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::KvxAnswer;
using kvs::testing::KvxEditAnswer;
using kvs::testing::MonitorAnswer;
using kvs::testing::gate::EditCommandsTest;
using kvs::testing::gate::EditTarget;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Call = kvs::testing::kvxctl::KvxEditCall;

// A registered platform object without the database entity interface.
class PlainObject : public virtual IKvObject {
 public:
  PlainObject() { m_id.Generate(); }
  const kvsWorkID& getWorkID() override { return m_id; }

 private:
  kvsWorkID m_id;
};

// Keeps the starting host command's name where the registry looks for it, as the command tracking does
// (the global prefix written "kv").
struct EditCommandNameKeeper : AcEditorReactor {
  void commandWillStart(const ACHAR* name) override {
    CString kept(name);
    if (kept.GetLength() > 2 && _wcsnicmp(name, u"KV", 2) == 0) kept = u"kv" + kept.Mid(2);
    gEventsCaller.m_strCommand = kept;
  }
};

bool BeepOn() {
  BOOL beep = FALSE;
  SystemParametersInfoW(SPI_GETBEEP, 0, &beep, 0);
  return beep != FALSE;
}

class EditCommands : public EditCommandsTest {
 protected:
  void SetUp() override {
    EditCommandsTest::SetUp();
    RECT window{};
    GetWindowRect(kvs::testing::host::documentWindow(m_document), &window);
    m_inside = POINT{(window.left + window.right) / 2, (window.top + window.bottom) / 2};
    SystemParametersInfoW(SPI_SETBEEP, TRUE, nullptr, 0);
  }

  // A line from (0, 0) to (10, 10) under a new edit target.
  EditTarget* LineTarget() { return Target(AddToDrawing(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 10, 0)))); }
  // A mouse message inside the document window with the cursor at the raw point over the host entity.
  bool Click(UINT message, unsigned modifiers, const AcDbObjectId& under, AcGePoint3d raw = AcGePoint3d(5, 5, 0)) {
    kvs::testing::host::Mouse mouse(message, m_inside, modifiers);
    mouse.hover.raw = raw;
    mouse.hover.picked.push_back({{under}, 0});
    return kvs::testing::host::mouse(mouse);
  }
  // The monitor on, the gesture's commands known to the platform context (recorded only), and a
  // right click on the target's entity: the monitor keeps it as the picked entity and the click point.
  void RightClickOn(EditTarget* target) {
    kvs::testing::kvtyp::defParams().setParam(kParamEditPlatformObjects, 1);
    kvs::testing::kvtyp::context().registerCommand(u"REdit");
    gSuperMonitor.Start();
    ASSERT_TRUE(Click(WM_RBUTTONUP, 0, gIdsManager.getIdByKvsId(target->getWorkID())));
  }
  std::vector<std::string> Reports(int line) const {
    std::vector<std::string> texts;
    for (const auto& record : m_monitor.records())
      if (record.file == "SuperMonitor" && record.record.line == static_cast<DWORD>(line))
        texts.push_back(kvs::standin::ToUtf8(record.text));
    return texts;
  }

  POINT m_inside{0, 0};
};

// ---- "Edit" and "FEdit" ----

TEST_F(EditCommands, EditAndFEdit) {
  AddLayer(u"Locked", true);
  enum Kind { kEmpty, kHandedOver, kGroupDone, kGroupRefused, kNoDbEntity, kNoDocument, kLocked };
  struct Case {
    const char* name;
    Kind kind;
    HRESULT expected;
    bool edited;
  } cases[] = {
      {"empty selection", kEmpty, E_FAIL, false},
      {"handed over", kHandedOver, S_OK, true},
      {"several, the group edit done", kGroupDone, S_OK, false},
      {"several, the group edit refused", kGroupRefused, S_OK, true},
      {"no database entity", kNoDbEntity, E_FAIL, false},
      {"no document", kNoDocument, E_FAIL, false},
      {"locked layer", kLocked, E_ACCESSDENIED, false},
  };
  kvs::testing::kvtyp::setEntityMonitorAvailable(true);
  auto& script = kvs::testing::script();
  for (const DWORD mode : {0u, 0x400u}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (mode ? ", FEdit" : ", Edit"));
      EditTarget* first = LineTarget();
      EditTarget* second = LineTarget();
      const std::size_t calls = kvs::testing::kvtyp::monitorCalls().size();
      KvGePoint3d expectedPoint;
      kvsWorkID id = first->getWorkID();
      if (c.kind == kNoDbEntity) {
        auto* plain = new PlainObject;
        ASSERT_EQ(gpKvObjManager->RegisterObject(plain), S_OK);
        id = plain->getWorkID();
      }
      if (c.kind == kNoDocument) first->noDocument = true;
      if (c.kind == kLocked) first->layer = u"Locked";
      if (c.kind == kHandedOver) {
        DirectEditTarget.id = id;
        DirectEditTarget.point = expectedPoint = KvGePoint3d(7, 8, 0);
      } else if (c.kind == kEmpty) {
        script.add(MonitorAnswer(S_OK, std::vector<kvsWorkID>{}));
      } else if (c.kind == kGroupDone || c.kind == kGroupRefused) {
        script.add(MonitorAnswer(S_OK, std::vector<kvsWorkID>{id, second->getWorkID()}));
        script.add(KvxAnswer(c.kind == kGroupDone ? S_OK : static_cast<int>(E_FAIL), u""));
      } else {
        script.add(MonitorAnswer(S_OK, std::vector<kvsWorkID>{id}));
      }
      if (c.kind == kLocked) script.add(kvs::testing::MessageBoxAnswer(IDOK));  // the layer check's message
      if (c.edited) script.add(KvxAnswer(0, u""));
      kvs::testing::journal("kvxctl.entity").clear();
      kvs::testing::journal("kvxctl.dispatcher").clear();

      EXPECT_EQ(EditPickedObject(mode), c.expected);
      EXPECT_TRUE(DirectEditTarget.id.isNull()) << "the request is taken";
      EXPECT_TRUE(script.empty());
      const auto& monitorCalls = kvs::testing::kvtyp::monitorCalls();
      if (c.kind == kHandedOver) {
        EXPECT_EQ(monitorCalls.size(), calls) << "no prompt";
      } else {
        ASSERT_EQ(monitorCalls.size(), calls + 1);
        EXPECT_EQ(monitorCalls.back().operation, "SelectEntities");
        EXPECT_EQ(monitorCalls.back().prompt, u"Select objects");
      }
      char hex[16];
      std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(mode));
      const std::string point = expectedPoint == KvGePoint3d(7, 8, 0) ? "7,8,0" : "0,0,0";
      if (c.edited) {
        EXPECT_THAT(Lines("kvxctl.entity"), ElementsAre("onEdit " + point + " " + hex));
      } else {
        EXPECT_THAT(Lines("kvxctl.entity"), IsEmpty());
      }
      const bool group = c.kind == kGroupDone || c.kind == kGroupRefused;
      EXPECT_EQ(Lines("kvxctl.dispatcher").size(), group ? 1u : 0u);
    }
  }
  const std::string noEntity = "ERROR(80004005) 'RETERRIF marco, expr: !pDbEnt.p '";
  const std::string noDocument = "ERROR(80004005) 'RETERRIF marco, expr: !pDoc.p '";
  EXPECT_THAT(Reports(kEditReportNoEntityLine), ElementsAre(noEntity, noEntity));
  EXPECT_THAT(Reports(kEditReportNoDocumentLine), ElementsAre(noDocument, noDocument));
}

// ---- "REdit" ----

// The arrow at the click point within the object's scale (below 0.0001 counting as 1) times DIMSCALE:
// the dialog at the click's screen point over the main window with the beep off, and the chosen kind.
TEST_F(EditCommands, REditChoosesTheArrowAtTheClick) {
  struct Case {
    double scale, dimscale;
    bool found;
  } cases[] = {{1.0, 1.0, false}, {1.0, 2.0, true}, {0.00001, 2.0, true}, {0.5, 2.0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.scale) + " x " + std::to_string(c.dimscale));
    ASSERT_EQ(Db()->setDimscale(c.dimscale), Acad::eOk);
    EditTarget* target = LineTarget();
    target->scale = c.scale;
    target->sink->arrow = kvs::testing::gate::EditSink::Arrow{KvGePoint3d(6.5, 5, 0), 2};
    target->sink->permitted = {1, 2, 5};
    RightClickOn(target);
    std::optional<bool> beepDuring;
    KvxEditAnswer answer;
    answer.chosenKind = 5;
    answer.during = [&](const Call&, void (*)(void*)) { beepDuring = BeepOn(); };
    EditCalls().clear();
    kvs::testing::journal("kvxctl.entity").clear();
    if (c.found) {
      kvs::testing::script().add(answer);
    } else {
      kvs::testing::script().add(KvxAnswer(0, u""));
    }
    REditCommand(nullptr);
    gSuperMonitor.Stop();
    EXPECT_TRUE(BeepOn()) << "restored";
    if (!c.found) {
      EXPECT_THAT(Lines("kvxctl.entity"), ElementsAre("onEdit 5,5,0 0x00000200"));
      EXPECT_TRUE(EditCalls().empty());
      continue;
    }
    ASSERT_EQ(EditCalls().size(), 1u);
    const Call& call = EditCalls()[0];
    EXPECT_EQ(call.function, "SelectArrowDlg");
    EXPECT_EQ(call.at.x, m_inside.x);
    EXPECT_EQ(call.at.y, m_inside.y);
    EXPECT_EQ(call.kind, 2);
    EXPECT_THAT(call.permitted, ElementsAre(1, 2, 5));
    EXPECT_EQ(call.parent, adsw_acadMainWnd());
    EXPECT_EQ(beepDuring, false);
    EXPECT_EQ(target->sink->arrowCalls.back(), "SetArrowKind 3 5");
    EXPECT_THAT(Lines("kvxctl.entity"), IsEmpty());
  }
}

// The permitted kinds: E_NOTIMPL still shows the dialog, another failure ends the command; a cancelled
// dialog sets nothing.
TEST_F(EditCommands, REditPermittedKindsAndCancel) {
  struct Case {
    HRESULT permitted;
    int dialog;
    bool shown, set;
  } cases[] = {{E_NOTIMPL, 0, true, true}, {E_FAIL, 0, false, false}, {S_OK, 1, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.permitted);
    EditTarget* target = LineTarget();
    target->sink->arrow = kvs::testing::gate::EditSink::Arrow{KvGePoint3d(5, 5, 0), 1};
    target->sink->permittedAnswer = c.permitted;
    RightClickOn(target);
    EditCalls().clear();
    kvs::testing::journal("kvxctl.entity").clear();
    KvxEditAnswer answer;
    answer.answer = c.dialog;
    answer.chosenKind = 4;
    if (c.shown) kvs::testing::script().add(answer);
    REditCommand(nullptr);
    EXPECT_EQ(EditCalls().size(), c.shown ? 1u : 0u);
    EXPECT_EQ(target->sink->arrowCalls.back() == "SetArrowKind 3 4", c.set);
    EXPECT_THAT(Lines("kvxctl.entity"), IsEmpty()) << "no fallback to onEdit";
    gSuperMonitor.Stop();
  }
}

// Without the arrow interface: onEdit with 0x200, or with Alt the overrides editor, the beep off in
// both.
TEST_F(EditCommands, REditWithoutArrows) {
  for (const bool alt : {false, true}) {
    SCOPED_TRACE(alt ? "Alt" : "no Alt");
    EditTarget* target = LineTarget();
    target->implementation = true;
    RightClickOn(target);
    EditCalls().clear();
    kvs::testing::journal("kvxctl.entity").clear();
    std::optional<bool> beepDuring;
    KvxEditAnswer answer;
    answer.during = [&](const Call&, void (*)(void*)) { beepDuring = BeepOn(); };
    if (alt) {
      kvs::testing::script().add(answer);
    } else {
      kvs::testing::script().add(KvxAnswer(0, u""));
    }
    kvs::testing::setModifierKeys(alt ? kvs::testing::kModAlt : 0);
    REditCommand(nullptr);
    kvs::testing::setModifierKeys(0);
    EXPECT_TRUE(BeepOn());
    if (alt) {
      ASSERT_EQ(EditCalls().size(), 1u);
      EXPECT_EQ(EditCalls()[0].function, "KvEditOverrides");
      EXPECT_EQ(EditCalls()[0].point, KvGePoint3d(5, 5, 0));
      EXPECT_EQ(beepDuring, false);
      EXPECT_THAT(Lines("kvxctl.entity"), IsEmpty());
    } else {
      EXPECT_TRUE(EditCalls().empty());
      EXPECT_THAT(Lines("kvxctl.entity"), ElementsAre("onEdit 5,5,0 0x00000200"));
    }
    gSuperMonitor.Stop();
  }
}

// ---- The overrides editor and "GEdit" ----

// "GEdit" picks one object through the native gate (Russian prompt) and hands the editor the object's
// prototype part, its overrides record (made once, the same on the second call) and the pick point.
TEST_F(EditCommands, GEditRunsTheOverridesEditorAtThePickPoint) {
  kvs::standin::SetResourceLanguage(LANG_RUSSIAN_RU);
  EditTarget* target = LineTarget();
  target->implementation = true;
  const AcDbObjectId hostId = gIdsManager.getIdByKvsId(target->getWorkID());
  for (int run = 0; run < 2; ++run) {
    kvs::testing::script().add(kvs::testing::host::Pick(hostId, AcGePoint3d(1, 2, 0)));
    kvs::testing::script().add(KvxEditAnswer());
    kvs::testing::journal("host.prompt").clear();
    GEditCommand(nullptr);
    EXPECT_THAT(Lines("host.prompt"), ::testing::Contains("prompt \nУкажите объект:"));
  }
  ASSERT_EQ(EditCalls().size(), 2u);
  CKvDbEntity* part = target->implementationPart.p;
  EXPECT_EQ(EditCalls()[0].prototype, static_cast<CDbObjectPrototype*>(part)) << "the query's answer";
  EXPECT_NE(EditCalls()[0].overrides, nullptr);
  EXPECT_EQ(EditCalls()[0].overrides, part->m_pRedefinitions);
  EXPECT_EQ(target->m_pRedefinitions, nullptr);
  EXPECT_EQ(EditCalls()[1].overrides, EditCalls()[0].overrides) << "kept by the object";
  EXPECT_EQ(EditCalls()[0].point, KvGePoint3d(1, 2, 0));
}

// KvxCtl by handle, or when it is not loaded by absolute path from the gate module's folder; the
// current directory is never changed. A missing module or export, or an object without the platform
// implementation, does nothing.
TEST_F(EditCommands, OverridesEditorFindsKvxCtl) {
  EditTarget* target = LineTarget();
  target->implementation = true;
  const std::u16string path = KvxCtlPathBesideGate();
  EXPECT_EQ(path, std::u16string(GetModuleFolder().GetString()) + u"KvxCtl.dll");
  EXPECT_EQ(path.front(), u'/') << "absolute";
  const std::filesystem::path directory = std::filesystem::current_path();
  struct Case {
    const char* name;
    std::function<void()> arrange;
    bool called;
  } cases[] = {
      {"loaded", [] {}, true},
      {"not loaded", [] { kvs::testing::faults().failNth("win.module.load", 1, 0, "KVXCTL"); }, true},
      {"module missing", [] { kvs::testing::makeModuleMissing(u"KvxCtl"); }, false},
      {"export missing", [] { kvs::testing::makeExportMissing(u"KvxCtl", "KvEditOverrides"); }, false},
      {"no implementation", [target] { target->implementation = false; }, false},
  };
  // An object's reference count, unchanged by the count.
  const auto refs = [](IKvObject* object) {
    object->AddRef();
    return object->Release();
  };
  IKvObject* part = target->implementationPart.p;
  const ULONG targetRefs = refs(target);
  const ULONG partRefs = refs(part);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditCalls().clear();
    c.arrange();
    if (c.called) kvs::testing::script().add(KvxEditAnswer());
    RunOverridesEditor(target, KvGePoint3d(3, 4, 0));
    kvs::testing::faults().clear();
    EXPECT_EQ(refs(target), targetRefs);
    EXPECT_EQ(refs(part), partRefs) << "the query's reference goes back to the part that answered";
    EXPECT_EQ(EditCalls().size(), c.called ? 1u : 0u);
    EXPECT_EQ(std::filesystem::current_path(), directory);
    if (!c.called) continue;
    EXPECT_EQ(EditCalls()[0].point, KvGePoint3d(3, 4, 0));
  }
  EXPECT_NE(GetModuleHandleW(u"KvxCtl.dll"), nullptr);
}

// ---- "DEdit" and "InEdit" ----

TEST_F(EditCommands, DEdit) {
  kvs::testing::kvtyp::defParams().setParam(kParamEditPlatformObjects, 1);
  kvs::testing::kvtyp::defParams().setParam(kParamEditTexts, 1);
  kvs::testing::kvtyp::context().registerCommand(u"DEdit");
  // A platform text on a host text: the native edit ends the command.
  const AcDbObjectId textId = AddToDrawing(new AcDbText(AcGePoint3d(5, 5, 0), u"Text", AcDbObjectId(), 2.0));
  EditTarget* text = Target(textId);
  text->sink->text = kvsText(u"Text", KvGePoint3d(5, 5, 0), KvGeVector3d(1, 0, 0), u"", 2.0);
  gSuperMonitor.Start();
  ASSERT_TRUE(Click(WM_LBUTTONDBLCLK, 0, textId));
  kvs::testing::script().add(KvxEditAnswer());
  DEditCommand(nullptr);
  ASSERT_EQ(EditCalls().size(), 1u);
  EXPECT_EQ(EditCalls()[0].function, "KvEditNativeText");
  EXPECT_EQ(gSuperMonitor.PickedEntity(), textId) << "kept";

  // Any other object: forgotten, the pick-first set cleared, onEdit at the click point with 0x200.
  EditTarget* line = LineTarget();
  const AcDbObjectId lineId = gIdsManager.getIdByKvsId(line->getWorkID());
  ASSERT_TRUE(Click(WM_LBUTTONDBLCLK, 0, lineId, AcGePoint3d(2, 3, 0)));
  ads_name set{0, 0}, name{0, 0};
  acdbGetAdsName(name, lineId);
  ASSERT_EQ(acedSSAdd(name, nullptr, set), RTNORM);
  acedSSSetFirst(set, nullptr);
  acedSSFree(set);
  kvs::testing::script().add(KvxAnswer(0, u""));
  kvs::testing::journal("kvxctl.entity").clear();
  DEditCommand(nullptr);
  EXPECT_THAT(Lines("kvxctl.entity"), ElementsAre("onEdit 2,3,0 0x00000200"));
  EXPECT_TRUE(gSuperMonitor.PickedEntity().isNull());
  resbuf* picks = nullptr;
  acedSSGetFirst(nullptr, &picks);
  EXPECT_EQ(picks, nullptr) << "the pick-first set cleared";
  if (picks) {
    acedSSFree(picks->resval.rlname);
    acutRelRb(picks);
  }
}

TEST_F(EditCommands, InEditEditsTheInPlaceObjectAtTheCursor) {
  kvs::testing::kvtyp::context().registerCommand(u"InEdit");
  EditTarget* target = LineTarget();
  target->sink->inPlace = true;
  gSuperMonitor.Start();
  ASSERT_TRUE(Click(WM_LBUTTONDOWN, kvs::testing::kModControl, gIdsManager.getIdByKvsId(target->getWorkID()),
                    AcGePoint3d(4, 6, 0)));
  ASSERT_EQ(gSuperMonitor.InPlaceObject(), target->getWorkID());
  kvs::testing::script().add(KvxEditAnswer());
  InEditCommand(nullptr);
  ASSERT_EQ(EditCalls().size(), 1u);
  EXPECT_EQ(EditCalls()[0].function, "KvInPlaceEdit");
  EXPECT_EQ(EditCalls()[0].object, target->getWorkID());
  EXPECT_EQ(EditCalls()[0].point, KvGePoint3d(4, 6, 0));
  EXPECT_TRUE(gSuperMonitor.InPlaceObject().isNull());
}

// ---- The gestures end to end ----

// The six commands registered with the platform (the flags of each checked); a gesture starts its
// command through the platform, the native gate and the registry's queue, and the host runs it.
TEST_F(EditCommands, GesturesReachTheirCommands) {
  kvsCmd commands[] = {
      {&DEditCommand, u"DEdit", kDEditFlags},   {&REditCommand, u"REdit", kREditFlags},
      {&EditCommand, u"Edit", kEditFlags},      {&FEditCommand, u"FEdit", kFEditFlags},
      {&GEditCommand, u"GEdit", kGEditFlags},   {&InEditCommand, u"InEdit", kInEditFlags},
  };
  for (kvsCmd& command : commands) ASSERT_EQ(kvs::testing::kvtyp::context().AddCommand(&command), S_OK);
  const std::pair<const char16_t*, DWORD> flags[] = {{u"DEdit", 4}, {u"REdit", 4}, {u"Edit", 4},
                                                     {u"FEdit", 4}, {u"GEdit", 0}, {u"InEdit", 4}};
  for (const auto& [name, expected] : flags) {
    const kvsCmd* found = m_registry.FindCommand(name, true);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->m_dwFlags, expected);
  }
  kvs::testing::kvtyp::defParams().setParam(kParamEditPlatformObjects, 1);
  EditTarget* target = LineTarget();
  target->sink->inPlace = true;
  const AcDbObjectId hostId = gIdsManager.getIdByKvsId(target->getWorkID());
  struct Case {
    const char* name;
    UINT message;
    unsigned modifiers;
    std::string onEdit;  // empty: the in-place editor
  } cases[] = {
      {"double click", WM_LBUTTONDBLCLK, 0, "onEdit 5,5,0 0x00000200"},
      {"right click", WM_RBUTTONUP, 0, "onEdit 5,5,0 0x00000200"},
      {"Ctrl+click", WM_LBUTTONDOWN, kvs::testing::kModControl, ""},
  };
  EditCommandNameKeeper keeper;
  acedEditor->addReactor(&keeper);
  gSuperMonitor.Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditCalls().clear();
    kvs::testing::journal("kvxctl.entity").clear();
    ASSERT_TRUE(Click(c.message, c.modifiers, hostId));
    EXPECT_TRUE(Lines("kvxctl.entity").empty()) << "nothing before the host runs the command";
    if (c.onEdit.empty()) {
      kvs::testing::script().add(KvxEditAnswer());
    } else {
      kvs::testing::script().add(KvxAnswer(0, u""));
    }
    kvs::testing::setModifierKeys(0);
    EXPECT_GE(kvs::testing::host::drainQueue(m_document), 1);
    if (c.onEdit.empty()) {
      ASSERT_EQ(EditCalls().size(), 1u);
      EXPECT_EQ(EditCalls()[0].function, "KvInPlaceEdit");
      EXPECT_EQ(EditCalls()[0].object, target->getWorkID());
    } else {
      EXPECT_THAT(Lines("kvxctl.entity"), ElementsAre(c.onEdit));
    }
  }
  acedEditor->removeReactor(&keeper);
  gEventsCaller.m_strCommand.Empty();
}

}  // namespace KVS_UNITY_ID
}  // namespace
