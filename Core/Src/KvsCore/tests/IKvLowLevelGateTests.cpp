// The low-level gate interface: its silent defaults, the ids it answers and how its objects are freed.
#include "../../KVSHostGate/IGate/IKvLowLevelGate.h"

#include <KT/Testing/KtTesting.h>
#include <KvTyp/KvTypValues.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "SlotTable.h"

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::core::Hr;
using kvs::testing::core::Ptr;
using kvs::testing::core::RunSlotTable;
using kvs::testing::core::SlotRow;
using kvs::testing::kt::LiveBlock;

// A low-level gate that overrides nothing; counts its destruction.
class TestLowLevelGate final : public IKvLowLevelGate {
 public:
  // The counter is borrowed, not owned, so the int passed in must outlive the gate. The
  // destructor's increment is how a test learns that the last reference has really gone.
  explicit TestLowLevelGate(int& destroyed) : m_destroyed(destroyed) {}
  ~TestLowLevelGate() override { ++m_destroyed; }

 private:
  int& m_destroyed;
};

// A host id this test never looks into (the defaults do not touch it).
const AcDbObjectId& SomeHostId() {
  // Static storage gives the reference a lasting, 16-byte-aligned address. No AcDbObjectId is
  // constructed there, so pass it only to calls that leave the id unread.
  alignas(16) static unsigned char storage[16] = {};
  return *reinterpret_cast<const AcDbObjectId*>(storage);
}

// Pads to eight upper-case hex digits, so 0x1F becomes "0x0000001F"; those ten characters and the
// terminator fit the buffer.
std::string Word(DWORD value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
  return text;
}

// Holds one reference to a new gate for the test's lifetime.
struct GateFixture {
  GateFixture() : gate(new TestLowLevelGate(destroyed)) { gate->AddRef(); }
  ~GateFixture() { gate->Release(); }
  // Must stay declared before gate: members are initialised in declaration order, and a later "=
  // 0" could wipe out what the gate had counted. The fixture's Release runs in the destructor
  // body, while this int is still alive.
  int destroyed = 0;
  TestLowLevelGate* gate;
};

TEST(IKvLowLevelGate, DefaultBodiesAnswerWithoutALine) {
  GateFixture fixture;
  IKvLowLevelGate& g = *fixture.gate;
  kvsGeomEntArray list;
  KvsEntityGeometry geometry;
  // Each row holds a slot number, a call turned into text and the text expected. The lambdas
  // capture by reference, so the table has to run while g, list and geometry are in scope.
  const std::vector<SlotRow> rows = {
      {0, [&] { return Ptr(g.CreateHostObject(IID_IKvDbEntity, nullptr, nullptr, nullptr, true)); }, "null"},
      {1, [&] { return Hr(g.BindHostObject(nullptr, nullptr)); }, Hr(E_NOTIMPL)},
      {2, [&] { return Hr(g.OpenOwnObject(SomeHostId())); }, Hr(E_NOTIMPL)},
      {3,
       [&] {
         // Both conditions must hold to read "null": a null id whose index is not -1 would show as
         // "set".
         const kvsWorkID id = g.GetWorkId(SomeHostId());
         return std::string(id.isNull() && id.index == -1 ? "null" : "set");
       },
       "null"},
      {4, [&] { return Word(g.ColorToWord(AcCmColor())); }, "0xFC000000"},
      {5,
       [&] {
         // A non-zero word is passed on purpose: the answer must still equal a default-constructed
         // colour, which shows that the default ignores its argument.
         const AcCmColor color = g.WordToColor(0x00123456);
         return std::string(color == AcCmColor() ? "default" : "other");
       },
       "default"},
      {6, [&] { return std::to_string(g.LineWeightOf(25)); }, "-4"},
      {7, [&] { return std::to_string(g.LinetypeCodeOf(SomeHostId())); }, "0"},
      {8, [&] { return Hr(g.GetGeometryList(nullptr, list)); }, Hr(E_NOTIMPL)},
      {9, [&] { return Hr(g.GetEntityStyle(nullptr, geometry)); }, Hr(E_NOTIMPL)},
      {10, [&] { return std::to_string(g.ArrowTypeByBlockId(SomeHostId())); }, "1"},
      {11, [&] { return std::to_string(g.ArrowTypeByName(u"_Oblique")); }, "1"},
      {12, [&] { return Ptr(g.PlatformObjectOf(nullptr).p); }, "null"},
  };
  RunSlotTable(rows);
  EXPECT_EQ(*g.getTypeID(), IID_IKvLowLevelGate) << "slot 3 gives the interface's own id";
  EXPECT_EQ(g.GetInterfaceCount(), 0) << "the interface registers nothing";
}

TEST(IKvLowLevelGate, QueriesForItsOwnIdThenIKvObject) {
  GateFixture fixture;
  TestLowLevelGate* object = fixture.gate;
  IKvLowLevelGate* gatePart = object;
  struct Case {
    const char* name;
    IID id;
    HRESULT expected;
    // Compared as a raw address, so every expected pointer is first cast to the interface in
    // question; base parts of one object may lie at different addresses.
    void* answer;
  };
  const Case cases[] = {
      {"own id", IID_IKvLowLevelGate, S_OK, gatePart},
      {"IKvObject", IID_IKvObject, S_OK, static_cast<IKvObject*>(object)},
      {"IUnknown", IID_IUnknown, S_OK, static_cast<IUnknown*>(object)},
      {"another interface", IID_IKvDbEntity, E_NOINTERFACE, nullptr},
      {"an id no part answers", KvsPlatformGuid(0x99, 0x7E57), E_NOINTERFACE, nullptr},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // A successful query must add exactly one reference and a failed one none. The Release at the
    // end of the loop pays back the successful ones, so the fixture's reference keeps the gate
    // alive throughout.
    const LONG before = object->GetKtRefCount();
    void* answer = &fixture;  // any value: the query sets it first
    EXPECT_EQ(Hr(gatePart->QueryInterface(test.id, &answer)), Hr(test.expected));
    EXPECT_EQ(answer, test.answer);
    EXPECT_EQ(object->GetKtRefCount(), before + (test.expected == S_OK ? 1 : 0));
    if (test.expected == S_OK) object->Release();
  }
  EXPECT_EQ(fixture.destroyed, 0);
}

// Matches blocks by allocation place, kind and size. Another live object of the same size would be
// counted too, so callers compare with an earlier count instead of expecting a fixed number.
int LiveObjectBlocks(std::uint64_t size) {
  const auto blocks = kvs::testing::kt::liveBlocks();
  return int(std::count_if(blocks.begin(), blocks.end(), [&](const LiveBlock& b) {
    return b.file == "KVSTypes.h" && b.line == KVS_TYPES_NEW_LINE && b.kind == 0 && b.size == size;
  }));
}

// An object is a block of the platform's object allocator, freed by the deleting destructor when the
// last reference goes.
TEST(IKvLowLevelGate, LastReleaseDestroysAndFreesTheObject) {
  kvs::testing::kt::checkLiveBlocksAtEnd();
  const int before = LiveObjectBlocks(sizeof(TestLowLevelGate));
  int destroyed = 0;
  TestLowLevelGate* object = new TestLowLevelGate(destroyed);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(LiveObjectBlocks(sizeof(TestLowLevelGate)), before + 1);
  object->AddRef();
  MComQIPtr<IKvLowLevelGate, &IID_IKvLowLevelGate> held(static_cast<IKvObject*>(object));
  ASSERT_TRUE(held.p == object);
  // Drops the reference taken by AddRef. The smart pointer's own reference is now the last one,
  // which is why destroyed must still be 0.
  object->Release();
  EXPECT_EQ(destroyed, 0);
  // The dot calls the smart pointer's Release, not the object's. It gives up the last reference,
  // so the destructor runs and the block count falls back to its starting value.
  held.Release();
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(LiveObjectBlocks(sizeof(TestLowLevelGate)), before);
}

}  // namespace KVS_UNITY_ID
}  // namespace
