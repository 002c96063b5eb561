// The entity monitor's factory and small slots, Stop, the direction keywords with their nested line
// pick, the hovered object's keys and the keyword setup's life across inputs.
#include "EntityMonitorInputFixture.h"

#include "EventsCaller/KvCreateEntityMonitor.h"
#include "GraphicsManager/KvDbGraphicsContainer3.h"
#include "GraphicsManager/KvGraphicsContainerManager.h"
#include "IGate/CKvNativeGate.h"
#include "KVSHostGate/ModuleEntry.h"
#include "Managers/IdLinkMap.h"

#include <Host/AcAp.h>
#include <Host/AcEdInput.h>
#include <Host/Testing/HostTesting.h>
#include <Host/Testing/InputTesting.h>
#include <KvTyp/Testing/KvTypInputTesting.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <KvxCtl/Testing/Samples.h>
#include <KvsHostState.h>
#include <Windows/Kernel.h>
#include <Windows/Resources.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Hooks.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Script.h>
#include <Windows/User.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

namespace host = kvs::testing::host;
using kvs::standin::ToUtf8;
using kvs::testing::script;
using Lines = std::vector<std::string>;

// Both codes have the top bit clear, so as HRESULTs they count as success. SUCCEEDED cannot tell
// them from S_OK, and the tests compare for the exact value.
constexpr HRESULT kEndedByOther = 0x0004BA01;
constexpr HRESULT kEndedByObjectKey = 0x0004BA08;
// Each entry after the leading numbers has an id, a text and a key. Typing _S reaches the sink as
// 500 and _H as 501, and the prompt shows the two as "[show all S/hide all H]".
constexpr const WCHAR* kKeywords = u"2;-1;-1;500/Show all/S;501/Hide all/H";

// Opens the aperture list, so a test can fill it directly instead of moving a cursor over
// entities.
class ControlMonitor : public CUniEntityMonitor {
 public:
  using CUniEntityMonitor::m_apertureIds;
};

// A sink that answers the keywords as set and notes the calls.
class ControlSink : public IUniEntMonitorSink {
 public:
  // The call is noted first, then the hook runs while the monitor is still waiting for the answer.
  // That is how a test calls back into the monitor from inside a keyword.
  bool OnKeyword(std::int32_t id, const WCHAR*) override {
    calls.push_back("OnKeyword " + std::to_string(id));
    if (onKeyword) onKeyword();
    return keywordAnswer;
  }
  // The sink holds a bare pointer and adds no reference; the tests keep the object alive through
  // their own MObjPtr.
  IKvObject* GetHoverObject() override { return hoverObject; }
  HRESULT OnObjectKey(const kvsWorkID*, const EM_Entity*, std::int32_t count) override {
    calls.push_back("OnObjectKey " + std::to_string(count));
    return objectKeyAnswer;
  }
  // Only the sink's own pointer changes here. The monitor sees the new object when it next calls
  // GetHoverObject. With nextHoverObject left null, Tab would leave nothing hovered.
  void OnTab() override {
    calls.push_back("OnTab");
    hoverObject = nextHoverObject;
  }
  Lines calls;
  bool keywordAnswer = true;
  std::function<void()> onKeyword;
  IKvObject* hoverObject = nullptr;
  IKvObject* nextHoverObject = nullptr;
  HRESULT objectKeyAnswer = S_OK;
};

// The platform's second monitor for the nested line pick: answers a line from (0,0) to (10,0).
class LinePicker : public KvEntityMonitorPrototype {
 public:
  HRESULT PickEntity(const WCHAR* prompt, DWORD filter, EM_Entity& result, DWORD, void*) override {
    picks.push_back(ToUtf8(prompt ? prompt : u"null") + " " + std::to_string(filter));
    result.geometry.setCurve(KvGeLineSeg3d(KvGePoint3d(0, 0, 0), KvGePoint3d(10, 0, 0)));
    return S_OK;
  }
  // Static because the monitor creates the picker through the factory and the test never holds the
  // instance. It outlives a single test, so it has to be cleared before use.
  static inline Lines picks;
};

class EntityMonitorControl : public kvs::testing::gate::EntityMonitorInputFixture {
 protected:
  // Tells whether the graphics container still has an item for this id. The id 0 and an absent
  // container both count as no item, and FindLast gives a negative index when nothing matches.
  static bool HasObjectItem(std::uint32_t id) {
    KvDbGraphicsContainer3* container = gpKvGraphicsContainerManager->GetContainer(false);
    return id != 0 && container && container->FindLast(id) >= 0;
  }
};

TEST_F(EntityMonitorControl, SlotElevenMakesANewMonitorEachTime) {
  CKvNativeGate gate;
  IEntityMonitor* first = gate.GetEntityMonitor();
  IEntityMonitor* second = gate.GetEntityMonitor();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  // The caller receives the only reference, so each monitor from the gate must be released exactly
  // once.
  EXPECT_EQ(first->GetRefCount(), 1);
  // The last release runs the destructor, which removes the hovered object's item.
  auto* monitor = static_cast<CUniEntityMonitor*>(first);
  // The test keeps its own reference to the shape, so when the item disappears it is because the
  // monitor removed it, not because the object died.
  MObjPtr<IKvDisplayedObject> shape(new kvs::testing::TestShape);
  ControlSink sink;
  sink.hoverObject = shape.p;
  ASSERT_EQ(first->SetOptions(&sink, nullptr), S_OK);
  monitor->RefreshHoveredObject();
  // The id is copied now because the monitor no longer exists after the release below.
  const std::uint32_t item = monitor->ObjectItemId();
  EXPECT_TRUE(HasObjectItem(item));
  first->Release();
  EXPECT_FALSE(HasObjectItem(item));
  second->Release();

  // Makes the next allocation fail; the gate must then answer null instead of letting the failure
  // escape. The fault is cleared right afterwards so that it cannot affect later code.
  kvs::testing::failNthAllocation(1);
  EXPECT_EQ(gate.GetEntityMonitor(), nullptr);
  kvs::testing::faults().clear();
}

TEST_F(EntityMonitorControl, SmallSlots) {
  CUniEntityMonitor plain;
  ControlMonitor monitor;
  IEntityMonitor& slots = monitor;

  EXPECT_EQ(slots.SetStatusText(u"Busy"), S_OK);
  EXPECT_EQ(host::statusLineText(), u"Busy");
  EXPECT_EQ(slots._slot12(), S_FALSE);
  // Starts as a valid address, so the nullptr check shows that the slot clears the pointer while
  // refusing.
  void* out = &monitor;
  EXPECT_EQ(slots._slot13(&out), E_NOTIMPL);
  EXPECT_EQ(out, nullptr);
  {
    const LONG before = plain.GetRefCount();
    // The slot returns the object it was given with one reference added, as the count below
    // confirms.
    MObjPtr<IMObject> same = slots._slot14(&plain);
    EXPECT_EQ(same.p, static_cast<IMObject*>(&plain));
    EXPECT_EQ(plain.GetRefCount(), before + 1);
    // Setting the member directly drops the pointer without a release, so the holder's destructor
    // does nothing. The explicit Release then returns the slot's reference, leaving the stack
    // object at its earlier count.
    same.p = nullptr;
    plain.Release();
  }
  EXPECT_EQ(slots._slot25(), E_NOTIMPL);

  // 15: the aperture's entities by platform id, linked when new.
  const AcDbObjectId a = Add(), b = Add();
  monitor.m_apertureIds.append(a);
  monitor.m_apertureIds.append(b);
  KvsArray<kvsWorkID> ids;
  // A leftover id is put in first: two entries afterwards, not three, show that the slot replaces
  // the list. The order of the aperture is kept, as the two lookups below check.
  ids.Add(kvsWorkID());
  EXPECT_EQ(slots.GetApertureObjects(ids), S_OK);
  ASSERT_EQ(ids.GetSize(), 2);
  EXPECT_EQ(gIdsManager.getIdByKvsId(ids[0]), a);
  EXPECT_EQ(gIdsManager.getIdByKvsId(ids[1]), b);

  // 16: GetKeyState negative.
  EXPECT_FALSE(slots.IsKeyDown(VK_SHIFT));
  // Only the modifier matters here; Q is just the key that carries it. Shift reads as down until a
  // key event arrives without it.
  kvs::testing::deliverKeyboard('Q', true, kvs::testing::kModShift);
  EXPECT_TRUE(slots.IsKeyDown(VK_SHIFT));
  kvs::testing::deliverKeyboard('Q', false, 0);
  EXPECT_FALSE(slots.IsKeyDown(VK_SHIFT));

  // 27: where the options and flags live, and the sink.
  ControlSink sink;
  ASSERT_EQ(monitor.SetOptions(&sink, nullptr), S_OK);
  EM_Options* options = nullptr;
  DWORD* flags = nullptr;
  IUniEntMonitorSink* given = nullptr;
  EXPECT_EQ(slots.GetState(&options, &flags, &given), S_OK);
  // The slot hands out the addresses of the monitor's live members. The flags pointer is fetched
  // before SetCommands and still reads 0x80 after it, which a copy could not do.
  EXPECT_EQ(options, &monitor.Options());
  ASSERT_NE(flags, nullptr);
  ASSERT_EQ(monitor.SetCommands(0x80, kKeywords), S_OK);
  EXPECT_EQ(*flags, 0x80u);
  EXPECT_EQ(given, &sink);
  // All three out pointers are optional.
  EXPECT_EQ(slots.GetState(nullptr, nullptr, nullptr), S_OK);
}

TEST_F(EntityMonitorControl, StopEndsTheRunningInput) {
  ControlMonitor monitor;
  EXPECT_EQ(monitor.Stop(), E_FAIL) << "idle";

  // During the acquisition: Escape is posted and ends the input before another event is taken.
  script().add(host::Call([&] { EXPECT_EQ(monitor.Stop(), S_OK); }));
  EM_Entity result;
  EXPECT_EQ(monitor.GetEntity(u"Point", 0, result), E_FAIL);
  // The request stays readable after the input has returned.
  EXPECT_TRUE(monitor.StopRequested());

  // Inside OnKeyword nothing is posted; the keyword ends the input.
  ControlMonitor other;
  ControlSink sink;
  // Runs inside OnKeyword, where the monitor reports state 2 and Stop still succeeds.
  sink.onKeyword = [&] {
    EXPECT_EQ(other.State(), 2);
    EXPECT_EQ(other.Stop(), S_OK);
  };
  ASSERT_EQ(other.SetOptions(&sink, nullptr), S_OK);
  ASSERT_EQ(other.SetCommands(0, kKeywords), S_OK);
  script().add(host::Type(u"_S"));
  // The sink answered true, so it is the Stop made during the callback that ends this input.
  EXPECT_EQ(other.GetEntity(u"Point", 0, result), kEndedByOther);

  // A later input still prompts, and its first keyword ends it although the sink continues.
  kvs::testing::journal("host.prompt").clear();
  sink.onKeyword = nullptr;
  // The keywords are set again because a setup without the 0x400 flag is used up by one input.
  ASSERT_EQ(other.SetCommands(0, kKeywords), S_OK);
  script().add(host::Type(u"_H"));
  EXPECT_EQ(other.GetEntity(u"Again", 0, result), kEndedByOther);
  EXPECT_EQ(Prompts(), Lines{"prompt \nAgain or [show all S/hide all H]:"});
  EXPECT_EQ(sink.calls, (Lines{"OnKeyword 500", "OnKeyword 501"}));
}

TEST_F(EntityMonitorControl, DirectionKeywords) {
  // Direction keywords join a list that has keywords of its own.
  const std::string prompt = "prompt \nPoint or [show all S/hide all H]:";
  EM_Options options;
  options.mode = EM_MODE_DIRECTION;

  // Free: another pass.
  {
    ControlMonitor monitor;
    ASSERT_EQ(monitor.SetOptions(nullptr, &options), S_OK);
    ASSERT_EQ(monitor.SetCommands(0, kKeywords), S_OK);
    // This word is not in kKeywords and does not show in the prompt; the direction mode adds it.
    // It only starts another pass, so the prompt appears twice, and the typed point then ends the
    // input.
    script().add(host::Type(u"kvfree"));
    script().add(host::Type(u"1,1"));
    EM_Entity result;
    EXPECT_EQ(monitor.GetEntity(u"Point", 0, result), S_OK);
    EXPECT_EQ(Prompts(), (Lines{prompt, prompt}));
  }
  // Parallel without a base point is unavailable.
  {
    kvs::testing::journal("host.prompt").clear();
    ControlMonitor monitor;
    ASSERT_EQ(monitor.SetOptions(nullptr, &options), S_OK);
    ASSERT_EQ(monitor.SetCommands(0, kKeywords), S_OK);
    script().add(host::Type(u"kvparal"));
    script().add(host::Escape{});
    EM_Entity result;
    EXPECT_EQ(monitor.GetEntity(u"Point", 0, result), E_FAIL);
    EXPECT_EQ(Prompts(), (Lines{prompt, "print \nUnavailable", prompt}));
  }
  // Along: the line is picked through the context's second monitor; the next pass projects onto it.
  {
    kvs::testing::journal("host.prompt").clear();
    LinePicker::picks.clear();
    kvs::testing::kvtyp::setEntityMonitorFactory([]() -> IEntityMonitor* { return new LinePicker; });
    ControlMonitor monitor;
    ASSERT_EQ(monitor.SetOptions(nullptr, &options), S_OK);
    ASSERT_EQ(monitor.SetCommands(0, kKeywords), S_OK);
    script().add(host::Type(u"kvalong"));
    // The click at (3,4) is projected onto the picked line from (0,0) to (10,0), which gives
    // (3,0).
    script().add(host::Click(AcGePoint3d(3, 4, 0)));
    EM_Entity result;
    EXPECT_EQ(monitor.GetEntity(u"Point", 0, result), S_OK);
    EXPECT_EQ(LinePicker::picks, Lines{"Specify line 256"});
    EXPECT_NEAR(result.geometry.point().x, 3.0, 1e-9);
    EXPECT_NEAR(result.geometry.point().y, 0.0, 1e-9);
    EXPECT_EQ(monitor.PointFilter().GetMode(), CUniInputPointFilter::kFree) << "back to free after the pass";
  }
}

TEST_F(EntityMonitorControl, TheKeywordSetupLastsOneInputUnlessKept) {
  for (const DWORD keep : {0u, 0x400u}) {
    SCOPED_TRACE(keep);
    kvs::testing::journal("host.prompt").clear();
    ControlMonitor monitor;
    // With the keep flag the value is 0x80 | 0x400 = 0x480, and it is still there after both
    // inputs. Without it the flags fall to 0 and the second prompt loses its keywords. Even an
    // input ended by Escape uses up the setup.
    ASSERT_EQ(monitor.SetCommands(0x80 | keep, kKeywords), S_OK);
    // One Escape for each of the two GetEntity calls.
    script().add(host::Escape{});
    script().add(host::Escape{});
    EM_Entity result;
    EXPECT_EQ(monitor.GetEntity(u"First", 0, result), E_FAIL);
    EXPECT_EQ(monitor.GetEntity(u"Second", 0, result), E_FAIL);
    const Lines prompts = Prompts();
    ASSERT_EQ(prompts.size(), 2u);
    EXPECT_EQ(prompts[1], keep ? "prompt \nSecond or [show all S/hide all H]:" : "prompt \nSecond:");
    EXPECT_EQ(monitor.InputFlags(), keep ? 0x480u : 0u);
  }
}

// ---- Keys for the hovered object ----

TEST_F(EntityMonitorControl, KeysMapToTheHoveredObjectsFields) {
  // In each case, taken is what OnKeyPressed must return and reached is the text the object must
  // have received. The two differ in the last case: the 5 arrives, but the object's negative
  // answer leaves the key untaken.
  const struct {
    const char* name;
    UINT key;
    std::uint8_t fieldFlags;
    std::int32_t answer;
    bool taken;
    const char16_t* reached;
  } cases[] = {
      {"digit", '5', 0, 1, true, u"5"},
      {"number pad digit", VK_NUMPAD0 + 7, 0, 1, true, u"7"},
      {"number pad decimal", VK_DECIMAL, 0, 1, true, u"."},
      {"period", VK_OEM_PERIOD, 0, 1, true, u"."},
      {"letter", 'A', 0, 1, false, u""},
      {"only fields without keys", '5', KVS_FIELD_NO_KEYS, 1, false, u""},
      {"negative answer", '5', 0, -1, false, u"5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto* shape = new kvs::testing::TestShape;
    MObjPtr<IKvDisplayedObject> held(shape);
    shape->inputFields.Add(KvsDisplayField{1, c.fieldFlags});
    shape->keyAnswer = c.answer;
    ControlMonitor monitor;
    ControlSink sink;
    sink.hoverObject = shape;
    ASSERT_EQ(monitor.SetOptions(&sink, nullptr), S_OK);
    monitor.RefreshHoveredObject();
    EXPECT_EQ(monitor.OnKeyPressed(c.key), c.taken);
    EXPECT_EQ(shape->keysTaken, c.reached);
    // The window is checked only when a key got through, since otherwise the object was never
    // given one.
    if (!shape->keysTaken.empty()) {
      EXPECT_EQ(shape->keyWindow, adsw_acadMainWnd());
    }
    EXPECT_TRUE(sink.calls.empty()) << "no ids: the sink hears nothing";
  }
  ControlMonitor monitor;
  EXPECT_FALSE(monitor.OnKeyPressed('5')) << "no sink";
}

TEST_F(EntityMonitorControl, TabGivesTheNextHoveredObject) {
  MObjPtr<IKvDisplayedObject> first(new kvs::testing::TestShape);
  MObjPtr<IKvDisplayedObject> next(new kvs::testing::TestShape);
  ControlMonitor monitor;
  ControlSink sink;
  sink.hoverObject = first.p;
  sink.nextHoverObject = next.p;
  ASSERT_EQ(monitor.SetOptions(&sink, nullptr), S_OK);
  monitor.RefreshHoveredObject();
  // Tab reaches the sink, yet the monitor reports the key as not taken.
  EXPECT_FALSE(monitor.OnKeyPressed(VK_TAB));
  EXPECT_EQ(sink.calls, Lines{"OnTab"});
  KvDbGraphicsContainer3* container = gpKvGraphicsContainerManager->GetContainer(false);
  ASSERT_NE(container, nullptr);
  // The item is looked up by the id the monitor holds after Tab. It must now carry the next
  // object, which shows that the monitor asked the sink again once OnTab had returned.
  const int index = container->FindLast(monitor.ObjectItemId());
  ASSERT_GE(index, 0);
  EXPECT_EQ(container->Items()[index].object.p, next.p);
}

// A typed digit through the keyboard hook: the object produces an id, the sink accepts, Enter is posted
// and the input answers as ended by the object.
TEST_F(EntityMonitorControl, AnAcceptedObjectKeyEndsTheInput) {
  for (const bool keeps : {false, true}) {
    SCOPED_TRACE(keeps);
    auto* shape = new kvs::testing::TestShape;
    MObjPtr<IKvDisplayedObject> held(shape);
    shape->inputFields.Add(KvsDisplayField{1, 0});
    // The answer 0 comes with one id in keyIds, and the sink then hears "OnObjectKey 1". In the
    // key table test above, no ids were produced and the sink was not called.
    shape->keyAnswer = 0;
    shape->keyIds.Add(kvsWorkID());
    shape->keepsDisplay = keeps;
    ControlMonitor monitor;
    ControlSink sink;
    sink.hoverObject = shape;
    ASSERT_EQ(monitor.SetOptions(&sink, nullptr), S_OK);
    // The refresh is scripted so that it runs within the input, giving the monitor a hovered
    // object before the key arrives.
    script().add(host::Call([&] { monitor.RefreshHoveredObject(); }));
    script().add(host::Key('5', true, 0, GetHostDocWindow()));
    EM_Entity result;
    EXPECT_EQ(monitor.GetEntity(u"Point", 0, result), kEndedByObjectKey);
    EXPECT_EQ(shape->keysTaken, u"5");
    EXPECT_EQ(sink.calls, Lines{"OnObjectKey 1"});
    // The mark of an accepted key must be gone once the input has returned, so that it cannot end
    // the next one.
    EXPECT_FALSE(monitor.KeyAccepted());
    // Only an object that asks to keep its display keeps its item after the pass.
    EXPECT_EQ(HasObjectItem(monitor.ObjectItemId()), keeps);
  }
}

}  // namespace KVS_UNITY_ID
}  // namespace
