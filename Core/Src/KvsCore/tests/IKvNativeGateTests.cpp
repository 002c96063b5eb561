// The native gate interface: the default body of every slot, the selection kept to a set of ids, the
// forward of slot 51 and the stream reference slot 65 takes over.
#include <IKvNativeGate.h>

#include <KT/KtObject.h>
#include <KvsDebug.h>
#include <Windows/Strings.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "MonitorWindow.h"
#include "SlotTable.h"

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::core::Flag;
using kvs::testing::core::Hr;
using kvs::testing::core::MonitorWindow;
using kvs::testing::core::Ptr;
using kvs::testing::core::Real;
using kvs::testing::core::RunSlotTable;
using kvs::testing::core::SlotRow;

// Adjacent string literals join, so NOTIMPL_LINE("Measure") becomes "Method IKvNativeGate::Measure
// is not implemented". The argument has to be a literal itself, and it may carry a suffix that
// tells overloads apart, as in "AddToSelectionSet(ids)".
#define NOTIMPL_LINE(name) "Method IKvNativeGate::" name " is not implemented"

// A gate that overrides nothing.
class DefaultGate final : public IKvNativeGate {};

// A reference to a type this test never looks into (the defaults only pass it along).
template <class T>
T& Opaque() {
  // The block is static, so there is one for each type T, zero-filled at the start. Two rows that
  // ask for the same T, such as slots 34 and 35 with kvsPline3d, get the same bytes. No T is ever
  // constructed in it, so it suits calls that pass the reference along but not calls that read
  // through it.
  alignas(16) static unsigned char storage[256] = {};
  return *reinterpret_cast<T*>(storage);
}

// The second GUID argument is fixed, so equal numbers give ids with equal GUIDs. MakeId(2)
// therefore carries the same GUID as the KvsPlatformGuid(2, 0x7E57) used in the row of slot 42.
kvsWorkID MakeId(std::uint32_t number) { return kvsWorkID(KvsPlatformGuid(number, 0x7E57)); }

// A COLORREF is laid out as 0x00BBGGRR, so six digits show it whole: 0x966334 is red 0x34, green
// 0x63 and blue 0x96. A larger DWORD prints at most eight digits, which makes 11 characters with
// prefix and terminator and still fits the buffer.
std::string Word(DWORD value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%06X", static_cast<unsigned>(value));
  return text;
}

// Reduces a GUID to one of two words, so a row can say whether the call cleared it without
// spelling out a value.
std::string Guid(const GUID& id) { return id == GUID_NULL ? "zero" : "set"; }

// Both parts must be reset to read "null": a null GUID with index 4 still reads "set". That is how
// the row of slot 42 notices an index left behind.
std::string Id(const kvsWorkID& id) { return id.isNull() && id.index == -1 ? "null" : "set"; }

// The answer of a call that returns an HRESULT and writes nothing.
template <class F>
std::function<std::string()> Code(F call) {
  // The callable is copied into the closure because the parameter is gone once Code returns, while
  // the row runs later from the table. Whatever the callable captured by reference must still be
  // alive at that time.
  return [call] { return Hr(call()); };
}

// A logged row answering E_NOTIMPL.
template <class F>
SlotRow Logged(int slot, const char* line, F call) {
  // Nothing is called while the row is built. The expected text is Hr(E_NOTIMPL), "0x80004001",
  // next to the log line the default has to write.
  return {slot, Code(call), Hr(E_NOTIMPL), line};
}

// A silent row answering E_NOTIMPL.
template <class F>
SlotRow Silent(int slot, F call) {
  // The null line is what marks the row as silent: same code as a logged row, but no line
  // expected.
  return {slot, Code(call), Hr(E_NOTIMPL), nullptr};
}

// A row gives the slot number, the call with its answer turned into text, the expected text and
// the expected log line, or null for none. Where a row reports an out value, the variable starts
// out different from the expected text, so a default that stopped writing it would fail the row.
TEST(IKvNativeGate, DefaultBodiesAnswerAsTheTableSays) {
  DefaultGate gate;
  // The calls go through the interface type, with DefaultGate supplying no override, so the
  // answers come from the interface's own bodies.
  IKvNativeGate& g = gate;
  const kvsWorkID id = MakeId(1);
  // These arrays start empty and are shared by many rows. The rows that check what happens to an
  // out array, slots 20 and 44, use a filled local one instead.
  KvsArray<kvsWorkID> ids;
  KvsArray<kvsComplexWorkID> complexIds;
  KvsArray<GUID> classIds;
  KvsArray<KvsStringW> names;
  KvsArray<KvGePoint3d> corners;
  KvsStringW text;
  std::uint16_t colourIndex = 0;
  KVSVariant value;
  // An empty set is enough here: in the row of slot 20 the selection itself fails, so there is no
  // selected id left to filter.
  const KvsHashsetEx<kvsWorkID> allowed;
  // A typed null rather than a bare nullptr, so the argument types alone pick the createEmf
  // overload: (emf) for slot 24, (ids, emf) for slot 25 and (id, emf) for slot 26.
  const KvsEmfParams* emf = nullptr;
  HENHMETAFILE metafile = nullptr;

  // The rows follow the slot order, so a missing slot shows as a gap in the numbers. A log line
  // names the method and not the slot, which is why overloads such as slots 7 and 8, or 87 and 89,
  // expect the same line and differ in their answer.
  const std::vector<SlotRow> rows = {
      {0,
       [&] {
         // Starts at 0 so that the expected 1 can come from the call alone; this slot succeeds and
         // logs nothing.
         double factor = 0.0;
         const HRESULT hr = g.GetUnitFactor(factor, 3);
         return Hr(hr) + " " + Real(factor);
       },
       "0x00000000 1", nullptr},
      Logged(1, NOTIMPL_LINE("KVSExportToFile"), [&] { return g.KVSExportToFile(ids, Opaque<KvsExportParams>()); }),
      Logged(2, NOTIMPL_LINE("InsertFile"), [&] { return g.InsertFile(u"a.dwg", u"A"); }),
      Logged(3, NOTIMPL_LINE("GetJointPlacement"),
             [&] { return g.GetJointPlacement(Opaque<KvsArray<KvsJointPlacement>>()); }),
      Logged(4, NOTIMPL_LINE("SelectInPartPosition"),
             [&] {
               // The row reports the code alone, so the point is merely somewhere for the call to
               // write.
               KvGePoint3d point;
               return g.SelectInPartPosition(id, point);
             }),
      Logged(5, NOTIMPL_LINE("UpdateData4Holes"), [&] { return g.UpdateData4Holes(id); }),
      Logged(6, NOTIMPL_LINE("DirectEdit"), [&] { return g.DirectEdit(id, KvGePoint3d(1, 2, 3)); }),
      {7, [&] { return std::to_string(g.getPlatformVersion()); }, "0", NOTIMPL_LINE("getPlatformVersion")},
      {8,
       [&] {
         // The expected 1033 is 0x0409, the Windows language id of US English. It is written
         // together with S_FALSE, so a caller that tests with SUCCEEDED takes it as an answer.
         LANGID language = 0;
         const HRESULT hr = g.getPlatformVersion(&language);
         return Hr(hr) + " " + std::to_string(language);
       },
       "0x00000001 1033", NOTIMPL_LINE("getPlatformVersion")},
      // A null language pointer: nothing written, the line and S_FALSE all the same.
      {8, [&] { return Hr(g.getPlatformVersion(static_cast<LANGID*>(nullptr))); }, "0x00000001",
       NOTIMPL_LINE("getPlatformVersion")},
      Logged(9, NOTIMPL_LINE("SetVisibilityProcessState"), [&] { return g.SetVisibilityProcessState(true); }),
      {10, [&] { return Ptr(g.GetMainWnd()); }, "null", NOTIMPL_LINE("GetMainWnd")},
      {11, [&] { return Ptr(g.GetEntityMonitor()); }, "null", NOTIMPL_LINE("GetEntityMonitor")},
      {12, [&] { return Ptr(g.Get3dConstraintsManager(id)); }, "null", NOTIMPL_LINE("Get3dConstraintsManager")},
      {13, [&] { return Ptr(g.GetProgress()); }, "null", NOTIMPL_LINE("GetProgress")},
      {14, [&] { return Ptr(g.GetGraphics()); }, "null", NOTIMPL_LINE("GetGraphics")},
      {15, [&] { return Ptr(g.GetTabManager()); }, "null", NOTIMPL_LINE("GetTabManager")},
      // The measured value is written although the slot fails.
      {16,
       [&] {
         // 5.0 is neither the expected value nor a likely default, so the row shows that the slot
         // overwrites it.
         double measured = 5.0;
         const HRESULT hr = g.Measure(measured, u"Distance", 1);
         return Hr(hr) + " " + Real(measured);
       },
       "0x80004001 -0.123456789", NOTIMPL_LINE("Measure")},
      Logged(17, NOTIMPL_LINE("RegisterCommand"), [&] { return g.RegisterCommand(nullptr); }),
      Logged(18, NOTIMPL_LINE("ExecuteCommand"), [&] { return g.ExecuteCommand(u"Edit", true, nullptr, false); }),
      Logged(19, NOTIMPL_LINE("CancelCurCommand"), [&] { return g.CancelCurCommand(); }),
      // Slot 20 reaches slot 21, whose default fails: its code comes back and the result stays empty.
      {20,
       [&] {
         // The array starts with one id, so "size=0" proves that the slot empties its output even
         // when the selection behind it fails. The expected line names SelectObjects because slot
         // 21 does the logging.
         KvsArray<kvsWorkID> result;
         result.Add(id);
         const HRESULT hr = g.SelectObjectsInSet(result, u"Select", allowed);
         return Hr(hr) + " size=" + std::to_string(result.GetSize());
       },
       "0x80004001 size=0", NOTIMPL_LINE("SelectObjects")},
      Logged(21, NOTIMPL_LINE("SelectObjects"),
             [&] { return g.SelectObjects(ids, true, u"Pick", nullptr, nullptr); }),
      {22, [&] { return Ptr(g.QueryObject(id, kvsWorkID()).p); }, "null", NOTIMPL_LINE("QueryObject")},
      {23,
       [&] {
         KvGeMatrix3d matrix;
         // One changed entry makes the matrix differ from the identity beforehand; the answer
         // "identity" then means that the slot has reset it.
         matrix(0, 3) = 7.0;
         const HRESULT hr = g.GetCurrentUCS(matrix);
         return Hr(hr) + (matrix == KvGeMatrix3d::kIdentity ? " identity" : " other");
       },
       "0x00000000 identity", nullptr},
      Logged(24, NOTIMPL_LINE("createEmf"), [&] { return g.createEmf(&metafile, emf); }),
      Logged(25, NOTIMPL_LINE("createEmf"), [&] { return g.createEmf(&metafile, ids, emf); }),
      Logged(26, NOTIMPL_LINE("createEmf"), [&] { return g.createEmf(&metafile, id, emf); }),
      Logged(27, NOTIMPL_LINE("crossedObject"), [&] { return g.crossedObject(id); }),
      Logged(28, NOTIMPL_LINE("create3dNode4Painter"), [&] { return g.create3dNode4Painter(id); }),
      Logged(29, NOTIMPL_LINE("bind3dNode4Painter"), [&] { return g.bind3dNode4Painter(id); }),
      Logged(30, NOTIMPL_LINE("AddToSelectionSet(complexIds)"), [&] { return g.AddToSelectionSet(complexIds, true); }),
      Logged(31, NOTIMPL_LINE("AddToSelectionSet(ids)"), [&] { return g.AddToSelectionSet(ids, true); }),
      Logged(32, NOTIMPL_LINE("DoDirectDelete"), [&] { return g.DoDirectDelete(id, nullptr); }),
      Silent(33, [&] { return g._slot33(); }),
      Silent(34,
             [&] {
               kvsWorkID viewport;
               return g.CreateViewport(viewport, Opaque<kvsPline3d>(), 1.0, true, u"VP");
             }),
      Silent(35, [&] { return g.CreateViewportContour(Opaque<kvsPline3d>(), KvGePoint2d(), 1.0, nullptr, nullptr); }),
      Silent(36, [&] { return g.RefreshViewport(id, 0.0, nullptr); }),
      {37, [&] { return Real(g.DistanceToHatch(Opaque<kvsHatch>(), KvGePoint3d())); }, "1.7e+307", nullptr},
      Silent(38, [&] { return g.RedrawObject(id); }),
      Silent(39,
             [&] {
               kvsWorkID out;
               return g.GetWorkIdByHostId(out, Opaque<AcDbObjectId>(), true);
             }),
      Silent(40, [&] { return g.GetHostIdByWorkId(Opaque<AcDbObjectId>(), id); }),
      {41, [&] { return Flag(g.IndexFromColor(0xFF, colourIndex)); }, "false", nullptr},
      {42,
       [&] {
         // The id starts with the very GUID that is passed in and with index 4. The answer "null"
         // thus needs both the GUID and the index to be reset, and an untouched id would read
         // "set".
         kvsWorkID out = MakeId(2);
         out.index = 4;
         const HRESULT hr = g.GuidToWorkId(nullptr, KvsPlatformGuid(2, 0x7E57), out);
         return Hr(hr) + " " + Id(out);
       },
       "0x80004001 null", nullptr},
      {43,
       [&] {
         GUID guid;
         // Every byte is set, so the GUID reads "zero" only if the failing slot has cleared it.
         std::memset(&guid, 0xFF, sizeof guid);
         IKvDocument* document = nullptr;
         const HRESULT hr = g.WorkIdToGuid(id, &document, guid);
         return Hr(hr) + " " + Guid(guid);
       },
       "0x80004001 zero", nullptr},
      {44,
       [&] {
         // Two ids go in and "size=0" comes out: the slot fails, yet it empties the array first.
         KvsArray<kvsWorkID> filled;
         filled.Add(id);
         filled.Add(id);
         const HRESULT hr = g._slot44(filled);
         return Hr(hr) + " size=" + std::to_string(filled.GetSize());
       },
       "0x80004001 size=0", nullptr},
      Silent(45, [&] { return g._slot45(); }),
      Silent(46, [&] { return g._slot46(); }),
      Silent(47, [&] { return g.GetNumberedTexts(ids, text, corners); }),
      {48, [&] { return std::to_string(g.ColorFromWord(5)); }, "0", nullptr},
      Silent(49, [&] { return g.FillCommandProperties(nullptr); }),
      Silent(50, [&] { return g.UpdateCommandProperties(u"Width"); }),
      Silent(51, [&] { return g._slot51(u"Width"); }),
      Silent(52, [&] { return g.SetToolbarVisible(u"Tools", true, false, false); }),
      Silent(53, [&] { return g.SetDrawOrder(ids, true, kvsWorkID()); }),
      Silent(54, [&] { return g.SortByDrawOrder(ids); }),
      Silent(55, [&] { return g.WizardDataToProperties(id); }),
      {56,
       [&] {
         // Both colours start at 0, and the slot has to write two different ones: 0x966334 into
         // the first and 0xC0C0C0, a light grey, into the second.
         COLORREF first = 0;
         COLORREF second = 0;
         const HRESULT hr = g._slot56(first, second);
         return Hr(hr) + " " + Word(first) + " " + Word(second);
       },
       "0x00000000 0x966334 0xC0C0C0", nullptr},
      Logged(57, NOTIMPL_LINE("AddToolbarButton"), [&] { return g.AddToolbarButton(u"B", u"cmd", true, nullptr); }),
      Silent(58, [&] { return g.GetSetting(1, value, nullptr); }),
      Silent(59, [&] { return g.SetSetting(1, value, nullptr); }),
      Silent(60, [&] { return g.GetText(id, text); }),
      Silent(61, [&] { return g.SetText(id, u"text"); }),
      Silent(62, [&] { return g.ScanCurrentSpace(nullptr, nullptr); }),
      Silent(63, [&] { return g.GetHatchPatternNames(1, names); }),
      Silent(64,
             [&] {
               IKvsStream* stream = nullptr;
               return g.WriteObjectsToStream(&stream, ids);
             }),
      Silent(65, [&] { return g.ReadObjectsFromStream(ids, nullptr); }),
      Logged(66, NOTIMPL_LINE("SetMessageFilter"), [&] { return g.SetMessageFilter(nullptr, nullptr, nullptr); }),
      Logged(67, NOTIMPL_LINE("RemoveMessageFilter"), [&] { return g.RemoveMessageFilter(); }),
      Silent(68, [&] { return g.IsProxy(id); }),
      Silent(69, [&] { return g._slot69(); }),
      Silent(70, [&] { return g._slot70(); }),
      Silent(71, [&] { return g._slot71(); }),
      Silent(72, [&] { return g.registerDatabaseClass(IID_IKvDbEntity, u"Part", nullptr); }),
      Silent(73, [&] { return g.RebuildClassHierarchy(); }),
      {74,
       [&] {
         // A geometry built from a point is not null, so the expected "true" shows that the
         // failing slot resets it.
         KvsEntityGeometry geometry(KvGePoint3d(1, 2, 3));
         const HRESULT hr = g._slot74(id, geometry);
         return Hr(hr) + " " + Flag(geometry.isNull());
       },
       "0x80004001 true", nullptr},
      {75,
       [&] {
         // The block starts as a valid unit cube and must come back invalid, so a caller that
         // ignores the code cannot take old bounds for an answer.
         kvsBoundBlock block(KvGePoint3d(0, 0, 0), KvGePoint3d(1, 1, 1));
         const HRESULT hr = g._slot75(id, block);
         return Hr(hr) + " valid=" + Flag(block.isValid());
       },
       "0x80004001 valid=false", nullptr},
      Silent(76,
             [&] {
               kvsWorkID out;
               return g.CreateMText(out, u"text", KvGePoint3d(), KvGeVector3d(1, 0, 0), 2.5, 0, 0, 10.0, nullptr);
             }),
      Logged(77, NOTIMPL_LINE("Message"), [&] { return g.Message(u"hello"); }),
      Logged(78, NOTIMPL_LINE("QuikKindOf"), [&] { return g.QuikKindOf(id, classIds, nullptr); }),
      {79, [&] { return Ptr(g.Get2dConstraintsManager(id, nullptr)); }, "null",
       NOTIMPL_LINE("Get2dConstraintsManager")},
      {80, [&] { return Ptr(g.getActiveEntityMonitor()); }, "null", NOTIMPL_LINE("getActiveEntityMonitor")},
      Logged(81, NOTIMPL_LINE("GetMTextFragments"),
             [&] { return g.GetMTextFragments(id, Opaque<KvsArray<kvsMTextFragment>>(), nullptr); }),
      {82, [&] { return Real(g.GetMTextFragmentTextLength(Opaque<kvsMTextFragment>(), u"abc")); }, "-1",
       NOTIMPL_LINE("GetMTextFragmentTextLength")},
      Silent(83, [&] { return g._slot83(); }),
      Silent(84, [&] { return g._slot84(); }),
      {85, [&] { return Ptr(g.GetTheme()); }, "null", nullptr},
      {86, [&] { return Flag(g._slot86()); }, "false", nullptr},
      {87, [&] { return Guid(g.QueryObjectClassID(id, nullptr)); }, "zero", NOTIMPL_LINE("QueryObjectClassID")},
      Logged(88, NOTIMPL_LINE("Get3dPartList"), [&] { return g.Get3dPartList(id, ids); }),
      {89, [&] { return Id(g.QueryObjectClassID(id)); }, "null", NOTIMPL_LINE("QueryObjectClassID")},
      Logged(90, NOTIMPL_LINE("SubHandOverTo"), [&] { return g.SubHandOverTo(id, MakeId(2)); }),
      {91, [&] { return std::to_string(g.isExternalEditorEctive()); }, "0", NOTIMPL_LINE("isExternalEditorEctive")},
      {92, [&] { return Flag(g.isInWorkingSet(id)); }, "true", NOTIMPL_LINE("isInWorkingSet")},
      Logged(93, NOTIMPL_LINE("SetVisiblilityByIsolation"), [&] { return g.SetVisiblilityByIsolation(id, true); }),
      Logged(94, NOTIMPL_LINE("GetVisiblilityByIsolation"),
             [&] {
               // Just the code is reported. The starting value of the flag plays no part in the
               // row.
               bool visible = false;
               return g.GetVisiblilityByIsolation(id, visible);
             }),
      Logged(95, NOTIMPL_LINE("GetReadDimIDs"), [&] { return g.GetReadDimIDs(ids); }),
      Logged(96, NOTIMPL_LINE("ClearReadDimIDs"), [&] { return g.ClearReadDimIDs(); }),
      {97, [&] { return Ptr(g.Get2dConstraintsManager3(id, nullptr)); }, "null",
       NOTIMPL_LINE("Get2dConstraintsManager3")},
  };
  // The table has to run inside this function, since its closures refer to gate, ids, text and the
  // other locals.
  RunSlotTable(rows);
}

// ---- Slot 20 ---------------------------------------------------------------------------------------

// A gate whose selection (slot 21) answers a fixed code and ids, and records how it was called.
class SelectingGate final : public IKvNativeGate {
 public:
  // Stands in for the user's selection that slot 20 asks for. It appends its ids even when the
  // answer is a failure, so the cases "cancelled" and "failed" can show that slot 20 discards
  // them.
  HRESULT SelectObjects(KvsArray<kvsWorkID>& ids, bool single, const WCHAR* prompt, KvGePoint3d* pickPoint,
                        KvsEntityGeometry* geometry) override {
    ++calls;
    // Has to be read before the loop below appends anything, or it would report the ids added
    // here.
    sawEmptyOutput = ids.GetSize() == 0;
    sawSingle = single;
    // Keeps the pointer and not the text, so the test can check that the caller's own prompt is
    // handed through.
    sawPrompt = prompt;
    sawPickArguments = pickPoint != nullptr || geometry != nullptr;
    for (const kvsWorkID& id : selection) ids.Add(id);
    return answer;
  }

  HRESULT answer = S_OK;
  std::vector<kvsWorkID> selection;
  int calls = 0;
  // These flags start at the opposite of what the test expects, so a call that never arrives
  // cannot pass as a correct one.
  bool sawEmptyOutput = false;
  bool sawSingle = true;
  const WCHAR* sawPrompt = nullptr;
  bool sawPickArguments = true;
};

// SelectObjectsInSet is the interface's own body; it reaches the overridden SelectObjects of
// SelectingGate and filters what comes back. A fresh gate and a prefilled result in each case keep
// one case from influencing the next.
TEST(IKvNativeGate, SelectionKeptToASetOfIds) {
  // Created before any gate call, so the check at the end covers the records of all the cases.
  MonitorWindow monitor;
  const kvsWorkID a = MakeId(0xA), b = MakeId(0xB), c = MakeId(0xC);
  kvsWorkID aOtherIndex = a;
  aOtherIndex.index = 7;  // ids match by their GUID alone
  struct Case {
    const char* name;
    HRESULT answer;
    std::vector<kvsWorkID> selection;
    HRESULT expected;
    std::vector<kvsWorkID> result;
  };
  // The set holds a and b. Selecting {b, c, a} gives {b, a}: c is dropped and the order is the
  // selection's, not the set's. An empty outcome turns S_OK into S_FALSE, a failure code passes
  // through unchanged, and S_FALSE with one match becomes S_OK.
  const Case cases[] = {
      {"cancelled", E_ABORT, {a}, E_ABORT, {}},
      {"failed", E_FAIL, {a, b}, E_FAIL, {}},
      {"nothing selected", S_OK, {}, S_FALSE, {}},
      {"nothing in the set", S_OK, {c}, S_FALSE, {}},
      {"order kept, others dropped", S_OK, {b, c, a}, S_OK, {b, a}},
      {"duplicates appended twice", S_OK, {a, c, a}, S_OK, {a, a}},
      {"by GUID alone", S_FALSE, {aOtherIndex}, S_OK, {aOtherIndex}},
  };
  KvsHashsetEx<kvsWorkID> allowed;
  allowed.Add(a);
  allowed.Add(b);
  const WCHAR* prompt = u"Select parts";
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    SelectingGate gate;
    gate.answer = test.answer;
    gate.selection = test.selection;
    KvsArray<kvsWorkID> result;
    result.Add(MakeId(0xD));  // emptied first
    // Both codes are turned into text, so a mismatch prints as hexadecimal.
    EXPECT_EQ(Hr(gate.SelectObjectsInSet(result, prompt, allowed)), Hr(test.expected));
    // Stops the case when the sizes differ, because the loop below indexes both lists with the
    // same i.
    ASSERT_EQ(result.GetSize(), static_cast<int>(test.result.size()));
    for (int i = 0; i < result.GetSize(); ++i) {
      EXPECT_EQ(result[i], test.result[i]) << "at " << i;
      // Ids match by their GUID alone, so the comparison above cannot tell a from aOtherIndex. The
      // index 7 shows that the selected id was copied to the result, not the equal one held in the
      // set.
      EXPECT_EQ(result[i].index, test.result[i].index) << "the selected id itself is appended";
    }
    // One selection, asked for with an already emptied output, several objects allowed and no pick
    // arguments.
    EXPECT_EQ(gate.calls, 1);
    EXPECT_TRUE(gate.sawEmptyOutput);
    EXPECT_FALSE(gate.sawSingle);
    EXPECT_EQ(gate.sawPrompt, prompt);
    EXPECT_FALSE(gate.sawPickArguments);
  }
  // Slot 20 logs nothing of its own; the line in the default table came from slot 21, which is
  // overridden here.
  EXPECT_TRUE(monitor.records().empty());
}

// ---- Slot 51 ---------------------------------------------------------------------------------------

class PropertiesGate final : public IKvNativeGate {
 public:
  // Answers a code that no default gives, so the test can tell that slot 51 returns the answer of
  // slot 50 unchanged.
  HRESULT UpdateCommandProperties(const WCHAR* propertyName) override {
    ++calls;
    sawName = propertyName;
    return 0x00000123;
  }
  int calls = 0;
  // Starts as a non-null text, because null is the expected argument and must be seen to arrive.
  const WCHAR* sawName = u"unset";
};

// Slot 51 drops the name it receives: u"Width" goes in, and slot 50 is called once with null.
TEST(IKvNativeGate, Slot51ReachesSlot50WithANullName) {
  PropertiesGate gate;
  EXPECT_EQ(gate._slot51(u"Width"), 0x00000123);
  EXPECT_EQ(gate.calls, 1);
  EXPECT_EQ(gate.sawName, nullptr);
}

// ---- Slot 65 ---------------------------------------------------------------------------------------

// A stream that answers nothing and counts its destruction.
class TestStream final : public IKvsStream {
 public:
  // The counter is held by reference and written in the destructor, so it has to outlive the
  // stream.
  explicit TestStream(int& destroyed) : m_destroyed(destroyed) {}
  ~TestStream() override { ++m_destroyed; }
  // Being noexcept, this operator may return null, and the new expression then yields null without
  // running the constructor. The delete below must stay its counterpart, since a block from KvsNew
  // goes back through KvsDelete.
  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }

  // The stream's slots give fixed answers and leave their out parameters alone; the test needs a
  // concrete object to count references on, not one that can be read.
  HRESULT putVersion(std::int32_t, std::int32_t, std::int32_t) override { return E_NOTIMPL; }
  HRESULT writeVersionBlockEnd() override { return E_NOTIMPL; }
  HRESULT getVersion(std::int32_t*, std::int32_t*, std::int32_t*) override { return E_NOTIMPL; }
  HRESULT readVersionBlockEnd() override { return E_NOTIMPL; }
  KvsStreamTagType getCurrentTagType() override { return kMST_None; }
  HRESULT writeInt(std::int32_t) override { return E_NOTIMPL; }
  HRESULT readInt(std::int32_t&) override { return E_NOTIMPL; }
  HRESULT writeInt64(std::int64_t) override { return E_NOTIMPL; }
  HRESULT readInt64(std::int64_t&) override { return E_NOTIMPL; }
  HRESULT writeBool(bool) override { return E_NOTIMPL; }
  HRESULT readBool(bool&) override { return E_NOTIMPL; }
  HRESULT writeByte(BYTE) override { return E_NOTIMPL; }
  HRESULT readByte(BYTE&) override { return E_NOTIMPL; }
  HRESULT writeDouble(double) override { return E_NOTIMPL; }
  HRESULT readDouble(double&) override { return E_NOTIMPL; }
  HRESULT writeString(const char*, std::int32_t, DWORD) override { return E_NOTIMPL; }
  HRESULT writeString(const WCHAR*, std::int32_t, DWORD, bool) override { return E_NOTIMPL; }
  HRESULT readString(KvsStringA&) override { return E_NOTIMPL; }
  HRESULT readString(KvsStringW&) override { return E_NOTIMPL; }
  HRESULT readString(char*, std::int32_t) override { return E_NOTIMPL; }
  HRESULT readString(WCHAR*, std::int32_t) override { return E_NOTIMPL; }
  HRESULT writeStringArray(const KvsArray<KvsStringA>&, DWORD) override { return E_NOTIMPL; }
  HRESULT writeStringArray(const KvsArray<KvsStringW>&, DWORD, bool) override { return E_NOTIMPL; }
  HRESULT readStringArray(KvsArray<KvsStringA>&) override { return E_NOTIMPL; }
  HRESULT readStringArray(KvsArray<KvsStringW>&) override { return E_NOTIMPL; }
  HRESULT writeWorkID(const kvsWorkID&, DWORD) override { return E_NOTIMPL; }
  HRESULT readWorkID(kvsWorkID&, DWORD) override { return E_NOTIMPL; }
  HRESULT writeGuid(const GUID&) override { return E_NOTIMPL; }
  HRESULT readGuid(GUID&) override { return E_NOTIMPL; }
  HRESULT writePoint(const KvGePoint3d&) override { return E_NOTIMPL; }
  HRESULT readPoint(KvGePoint3d&) override { return E_NOTIMPL; }
  HRESULT writeVector(const KvGeVector3d&) override { return E_NOTIMPL; }
  HRESULT readVector(KvGeVector3d&) override { return E_NOTIMPL; }
  HRESULT writeMatrix(const KvGeMatrix3d&) override { return E_NOTIMPL; }
  HRESULT readMatrix(KvGeMatrix3d&) override { return E_NOTIMPL; }
  HRESULT writeBoundBlock(const kvsBoundBlock&) override { return E_NOTIMPL; }
  HRESULT readBoundBlock(kvsBoundBlock&) override { return E_NOTIMPL; }
  HRESULT writeGeometry(const KvsEntityGeometry&) override { return E_NOTIMPL; }
  HRESULT readGeometry(KvsEntityGeometry&) override { return E_NOTIMPL; }
  HRESULT writeGeometryList(const KvsArray<KvsEntityGeometry>&, bool) override { return E_NOTIMPL; }
  HRESULT readGeometryList(KvsArray<KvsEntityGeometry>&) override { return E_NOTIMPL; }
  HRESULT writeVariant(const KVSVariant&) override { return E_NOTIMPL; }
  HRESULT readVariant(KVSVariant&) override { return E_NOTIMPL; }
  HRESULT writeParam(const KvsParam&) override { return E_NOTIMPL; }
  HRESULT readParam(KvsParam&) override { return E_NOTIMPL; }
  HRESULT writeParamList(const KvsParamList&) override { return E_NOTIMPL; }
  HRESULT readParamList(KvsParamList&) override { return E_NOTIMPL; }
  HRESULT writeIntArray(const KvsArray<std::int32_t>&) override { return E_NOTIMPL; }
  HRESULT readIntArray(KvsArray<std::int32_t>&) override { return E_NOTIMPL; }
  HRESULT writeDoubleArray(const KvsArray<double>&) override { return E_NOTIMPL; }
  HRESULT readDoubleArray(KvsArray<double>&) override { return E_NOTIMPL; }
  HRESULT writeWorkIDArray(const KvsArray<kvsWorkID>&) override { return E_NOTIMPL; }
  HRESULT readWorkIDArray(KvsArray<kvsWorkID>&) override { return E_NOTIMPL; }
  HRESULT writeGuidArray(const KvsArray<GUID>&) override { return E_NOTIMPL; }
  HRESULT readGuidArray(KvsArray<GUID>&) override { return E_NOTIMPL; }
  HRESULT writePointArray(const KvsArray<KvGePoint3d>&) override { return E_NOTIMPL; }
  HRESULT readPointArray(KvsArray<KvGePoint3d>&) override { return E_NOTIMPL; }
  HRESULT writeVectorArray(const KvsArray<KvGeVector3d>&) override { return E_NOTIMPL; }
  HRESULT readVectorArray(KvsArray<KvGeVector3d>&) override { return E_NOTIMPL; }
  HRESULT writeVariantArray(const KvsArray<KVSVariant>&) override { return E_NOTIMPL; }
  HRESULT readVariantArray(KvsArray<KVSVariant>&) override { return E_NOTIMPL; }
  HRESULT resetRead() override { return E_NOTIMPL; }
  DWORD getPosition() override { return 0; }
  HRESULT setPosition(DWORD, std::int32_t) override { return E_NOTIMPL; }
  DWORD getStreamDataSize(DWORD) override { return 0; }
  const BYTE* getStreamData(DWORD) override { return nullptr; }
  HRESULT setStreamRawData(const void*, DWORD) override { return E_NOTIMPL; }
  DWORD getMode() override { return 0; }
  DWORD setMode(DWORD) override { return 0; }

 private:
  int& m_destroyed;
};

// The count goes from 0 to 2 through the two AddRef calls. The slot gives up the one it was
// handed, which leaves 1, and the test's Release brings it to 0 and destroys the stream. The
// reference is consumed although the slot answers E_NOTIMPL, so a caller must not release it
// again.
TEST(IKvNativeGate, Slot65ReleasesTheStreamItIsHanded) {
  MonitorWindow monitor;
  DefaultGate gate;
  int destroyed = 0;
  TestStream* stream = new TestStream(destroyed);
  ASSERT_NE(stream, nullptr);
  stream->AddRef();
  stream->AddRef();  // the test's own reference
  KvsArray<kvsWorkID> ids;
  ids.Add(MakeId(1));

  EXPECT_EQ(gate.ReadObjectsFromStream(ids, stream), E_NOTIMPL);
  // Exactly one reference must be gone. A count of 2 would mean a leak in the failing call, and an
  // extra release would already have destroyed the stream.
  EXPECT_EQ(stream->GetKtRefCount(), 1);
  EXPECT_EQ(destroyed, 0);
  stream->Release();
  EXPECT_EQ(destroyed, 1);
  EXPECT_TRUE(monitor.records().empty());
}

}  // namespace KVS_UNITY_ID
}  // namespace
