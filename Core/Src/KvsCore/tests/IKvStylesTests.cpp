// The style interfaces: their default bodies, the queries they answer and how their objects are freed.
#include <IKvStyles.h>
#include <KT/Testing/KtTesting.h>
#include <KvsPtr.h>
#include <Windows/Strings.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "SlotTable.h"

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::core::Flag;
using kvs::testing::core::Hr;
using kvs::testing::core::Real;
using kvs::testing::core::RunSlotTable;
using kvs::testing::kt::LiveBlock;

// Destructors of the test classes run, counted.
int g_destroyed = 0;

// The classes below override the pure slots trivially and keep every default.
class TestLayer final : public IKvLayer {
 public:
  // Called through the virtual destructor when the last reference goes. CheckAllocation reads the
  // counter to tell that the object was really destroyed, not just that its memory went away. The
  // three test classes share this one counter.
  ~TestLayer() override { ++g_destroyed; }
  KvsStringW GetName() override { return {}; }
  DWORD GetColor() override { return 0; }
  int GetLineWeight() override { return 0; }
  bool IsFrozen() override { return false; }
  bool IsLocked() override { return false; }
  bool IsOff() override { return false; }
  bool IsPlottable() override { return false; }
  KvsStringW GetDescription() override { return {}; }
  KvsStringW GetLinetypeName() override { return {}; }
  void SetName(const WCHAR*) override {}
  void SetColor(DWORD) override {}
  void SetLineWeight(int) override {}
  void SetFrozen(bool) override {}
  void SetLocked(bool) override {}
  void SetOff(bool) override {}
  void SetPlottable(bool) override {}
  void SetDescription(const WCHAR*) override {}
  void SetLinetypeName(const WCHAR*) override {}
};

// The angle and the factor as set differ, so a forward to the wrong slot shows.
class TestTextStyle final : public IKvTextStyle {
 public:
  // Counts into the same g_destroyed as the other test classes, so a reader must compare it with a
  // value taken beforehand, not with a fixed number.
  ~TestTextStyle() override { ++g_destroyed; }
  KvsStringW GetName() override { return {}; }
  KvsStringW GetFontFile() override { return {}; }
  bool IsTrueType() override { return false; }
  bool IsItalic() override { return false; }
  bool IsBold() override { return false; }
  // A third distinct value beside 0.25 and 0.75, so an effective getter that forwarded to the
  // height would show up as 2.5.
  double GetHeight() override { return 2.5; }
  double GetObliquingAngle() override { return 0.25; }
  double GetWidthFactor() override { return 0.75; }
  int GetCharset() override { return 0; }
  int GetPitchAndFamily() override { return 0; }
  bool IsBackward() override { return false; }
  bool IsUpsideDown() override { return false; }
  bool IsVertical() override { return false; }
  void SetHeight(double) override {}
  void SetObliquingAngle(double) override {}
  void SetWidthFactor(double) override {}
  void SetFont(const WCHAR*, const WCHAR*) override {}
  void SetTrueTypeFont(const WCHAR*, const WCHAR*, bool, bool, int, int) override {}
  KvGePoint2d GetBaseOffset() override { return {}; }
  double GetTextWidth(const WCHAR*) override { return 0.0; }
  // This class supplies its own update, while TestLayer leaves update to the interface's body and
  // tests that body instead.
  HRESULT update() override { return S_OK; }
};

// Writes one getter and setter pair. The getter returns a value-initialised Type, so 0, 0.0, false
// or an empty string, and the setter stores nothing and returns E_NOTIMPL. SetArg is separate from
// Type because the string properties are read as KvsStringW but set from const WCHAR*. The getter
// takes no argument, so members that take an index, such as GetArrow(int), can't use the macro and
// are written out by hand.
#define KVS_TEST_GETSET(Type, Get, SetArg, Set) \
  Type Get() override {                         \
    return {};                                  \
  }                                             \
  HRESULT Set(SetArg) override {                \
    return E_NOTIMPL;                           \
  }

// Leaves the scale, the linear and alternate factors and FormatValue to the interface, as those
// are the bodies DimStyleDefaults checks. An override of one of them here would make that test
// check this class instead.
class TestDimStyle final : public IKvDimStyle {
 public:
  ~TestDimStyle() override { ++g_destroyed; }
  KvsStringW GetName() override { return {}; }
  HRESULT LoadForKind(int) override { return S_OK; }
  int GetKind() override { return 0; }
  KVS_TEST_GETSET(int, GetAngularDecimals, int, SetAngularDecimals)
  KVS_TEST_GETSET(int, GetDecimals, int, SetDecimals)
  KVS_TEST_GETSET(int, GetAltDecimals, int, SetAltDecimals)
  KVS_TEST_GETSET(int, GetToleranceDecimals, int, SetToleranceDecimals)
  KVS_TEST_GETSET(int, GetAltToleranceDecimals, int, SetAltToleranceDecimals)
  KVS_TEST_GETSET(int, GetEffectiveDecimals, int, SetEffectiveDecimals)
  int GetArrow(int) override { return {}; }
  // The setters with an index follow the macro's pattern: nothing is stored and E_NOTIMPL comes
  // back.
  HRESULT SetArrow(int, int) override { return E_NOTIMPL; }
  KVS_TEST_GETSET(int, GetArrowBlock, int, SetArrowBlock)
  KVS_TEST_GETSET(bool, IsSeparateArrows, bool, SetSeparateArrows)
  KVS_TEST_GETSET(int, GetLeaderArrow, int, SetLeaderArrow)
  KVS_TEST_GETSET(double, GetArrowSize, double, SetArrowSize)
  KVS_TEST_GETSET(double, GetTextHeight, double, SetTextHeight)
  KVS_TEST_GETSET(double, GetToleranceTextFactor, double, SetToleranceTextFactor)
  KVS_TEST_GETSET(WCHAR, GetDecimalSeparator, WCHAR, SetDecimalSeparator)
  bool IsExtLineVisible(int) override { return {}; }
  HRESULT SetExtLineVisible(int, bool) override { return E_NOTIMPL; }
  bool IsDimLineVisible(int) override { return {}; }
  HRESULT SetDimLineVisible(int, bool) override { return E_NOTIMPL; }
  KVS_TEST_GETSET(double, GetDimLineIncrement, double, SetDimLineIncrement)
  KVS_TEST_GETSET(bool, IsLeadingZeroShown, bool, SetLeadingZeroShown)
  KVS_TEST_GETSET(bool, IsTrailingZeroShown, bool, SetTrailingZeroShown)
  KVS_TEST_GETSET(bool, IsAngularLeadingZeroShown, bool, SetAngularLeadingZeroShown)
  KVS_TEST_GETSET(bool, IsAngularTrailingZeroShown, bool, SetAngularTrailingZeroShown)
  KVS_TEST_GETSET(bool, IsAltLeadingZeroShown, bool, SetAltLeadingZeroShown)
  KVS_TEST_GETSET(bool, IsAltTrailingZeroShown, bool, SetAltTrailingZeroShown)
  KVS_TEST_GETSET(bool, IsToleranceLeadingZeroShown, bool, SetToleranceLeadingZeroShown)
  KVS_TEST_GETSET(bool, IsToleranceTrailingZeroShown, bool, SetToleranceTrailingZeroShown)
  KVS_TEST_GETSET(bool, IsAltToleranceLeadingZeroShown, bool, SetAltToleranceLeadingZeroShown)
  KVS_TEST_GETSET(bool, IsAltToleranceTrailingZeroShown, bool, SetAltToleranceTrailingZeroShown)
  KVS_TEST_GETSET(bool, IsZeroFeetSuppressed, bool, SetZeroFeetSuppressed)
  KVS_TEST_GETSET(bool, IsZeroInchesSuppressed, bool, SetZeroInchesSuppressed)
  KVS_TEST_GETSET(bool, IsToleranceZeroFeetSuppressed, bool, SetToleranceZeroFeetSuppressed)
  KVS_TEST_GETSET(bool, IsToleranceZeroInchesSuppressed, bool, SetToleranceZeroInchesSuppressed)
  KVS_TEST_GETSET(bool, IsAltZeroFeetSuppressed, bool, SetAltZeroFeetSuppressed)
  KVS_TEST_GETSET(bool, IsAltZeroInchesSuppressed, bool, SetAltZeroInchesSuppressed)
  KVS_TEST_GETSET(bool, IsAltToleranceZeroFeetSuppressed, bool, SetAltToleranceZeroFeetSuppressed)
  KVS_TEST_GETSET(bool, IsAltToleranceZeroInchesSuppressed, bool, SetAltToleranceZeroInchesSuppressed)
  KVS_TEST_GETSET(KvsStringW, GetTextStyleName, const WCHAR*, SetTextStyleName)
  KVS_TEST_GETSET(int, GetToleranceJustification, int, SetToleranceJustification)
  KVS_TEST_GETSET(int, GetTextVerticalPosition, int, SetTextVerticalPosition)
  KVS_TEST_GETSET(double, GetGap, double, SetGap)
  KVS_TEST_GETSET(bool, IsUserPositionedText, bool, SetUserPositionedText)
  KVS_TEST_GETSET(bool, IsAltUnits, bool, SetAltUnits)
  KVS_TEST_GETSET(KvsStringW, GetAltPrefixSuffix, const WCHAR*, SetAltPrefixSuffix)
  KVS_TEST_GETSET(KvsStringW, GetPrefixSuffix, const WCHAR*, SetPrefixSuffix)
  KVS_TEST_GETSET(int, GetFit, int, SetFit)
  KVS_TEST_GETSET(double, GetCenterMark, double, SetCenterMark)
  KVS_TEST_GETSET(DWORD, GetTextColor, DWORD, SetTextColor)
  KVS_TEST_GETSET(DWORD, GetDimLineColor, DWORD, SetDimLineColor)
  KVS_TEST_GETSET(DWORD, GetExtLineColor, DWORD, SetExtLineColor)
  KVS_TEST_GETSET(double, GetDimLineExtension, double, SetDimLineExtension)
  KVS_TEST_GETSET(double, GetExtLineExtension, double, SetExtLineExtension)
  KVS_TEST_GETSET(double, GetExtLineOffset, double, SetExtLineOffset)
  KVS_TEST_GETSET(int, GetTextJustification, int, SetTextJustification)
  KVS_TEST_GETSET(bool, IsLimits, bool, SetLimits)
  KVS_TEST_GETSET(int, GetAltUnitFormat, int, SetAltUnitFormat)
  KVS_TEST_GETSET(int, GetAngularUnitFormat, int, SetAngularUnitFormat)
  KVS_TEST_GETSET(int, GetFractionFormat, int, SetFractionFormat)
  KVS_TEST_GETSET(int, GetLinearUnitFormat, int, SetLinearUnitFormat)
  KVS_TEST_GETSET(int, GetDimLineWeight, int, SetDimLineWeight)
  KVS_TEST_GETSET(int, GetExtLineWeight, int, SetExtLineWeight)
  KVS_TEST_GETSET(double, GetRounding, double, SetRounding)
  KVS_TEST_GETSET(double, GetAltRounding, double, SetAltRounding)
  KVS_TEST_GETSET(bool, IsSuppressOutsideDimLine, bool, SetSuppressOutsideDimLine)
  KVS_TEST_GETSET(bool, IsTextInsideHorizontal, bool, SetTextInsideHorizontal)
  KVS_TEST_GETSET(bool, IsTextInside, bool, SetTextInside)
  KVS_TEST_GETSET(double, GetMinusTolerance, double, SetMinusTolerance)
  KVS_TEST_GETSET(double, GetPlusTolerance, double, SetPlusTolerance)
  KVS_TEST_GETSET(int, GetTextMovement, int, SetTextMovement)
  KVS_TEST_GETSET(bool, IsDimLineForced, bool, SetDimLineForced)
  KVS_TEST_GETSET(bool, IsTextOutsideHorizontal, bool, SetTextOutsideHorizontal)
  KVS_TEST_GETSET(bool, IsTolerance, bool, SetTolerance)
  KVS_TEST_GETSET(double, GetTickSize, double, SetTickSize)
  KVS_TEST_GETSET(double, GetTextVerticalOffset, double, SetTextVerticalOffset)
  KVS_TEST_GETSET(bool, IsFixedExtLineLength, bool, SetFixedExtLineLength)
  KVS_TEST_GETSET(double, GetFixedExtLineLength, double, SetFixedExtLineLength)
  KVS_TEST_GETSET(double, GetJogAngle, double, SetJogAngle)
  KVS_TEST_GETSET(int, GetTextFill, int, SetTextFill)
  KVS_TEST_GETSET(DWORD, GetTextFillColor, DWORD, SetTextFillColor)
  KVS_TEST_GETSET(int, GetArcSymbol, int, SetArcSymbol)
  KVS_TEST_GETSET(int, GetDimLinetype, int, SetDimLinetype)
  KVS_TEST_GETSET(int, GetExtLine1Linetype, int, SetExtLine1Linetype)
  KVS_TEST_GETSET(int, GetExtLine2Linetype, int, SetExtLine2Linetype)
  KVS_TEST_GETSET(bool, IsTextDirectionReversed, bool, SetTextDirectionReversed)
  KVS_TEST_GETSET(double, GetSubUnitFactor, double, SetSubUnitFactor)
  KVS_TEST_GETSET(KvsStringW, GetSubUnitSuffix, const WCHAR*, SetSubUnitSuffix)
  KVS_TEST_GETSET(double, GetAltSubUnitFactor, double, SetAltSubUnitFactor)
  KVS_TEST_GETSET(KvsStringW, GetAltSubUnitSuffix, const WCHAR*, SetAltSubUnitSuffix)
};

#undef KVS_TEST_GETSET

// Turns a string result into the UTF-8 text that a table row compares. The view is built from
// pointer and length, so it doesn't depend on a terminator. It owns nothing, which is fine because
// the conversion finishes while the caller's string is still alive and the result is a separate
// std::string.
std::string Text(const KvsStringW& text) {
  return kvs::standin::ToUtf8(std::u16string_view(text.GetString(), text.GetLength()));
}

TEST(IKvStyles, LayerUpdateIsLoggedNotImplemented) {
  MObjPtr<TestLayer> layer(new TestLayer);
  // The row expects both the returned code and the logged message. 0x80004001 is E_NOTIMPL, so a
  // default body that returned the right code but logged another text would not match the row.
  RunSlotTable({
      {18, [&] { return Hr(layer->update()); }, "0x80004001", "Method IKvLayer::update is not implemented"},
  });
}

TEST(IKvStyles, TextStyleEffectiveValuesForwardToTheValuesAsSet) {
  MObjPtr<TestTextStyle> style(new TestTextStyle);
  // Each call goes from the effective getter in the interface back into TestTextStyle's override:
  // the angle gives 0.25 and the factor 0.75. If the two forwards were swapped, the first row
  // would read 0.75 and fail.
  RunSlotTable({
      {20, [&] { return Real(style->GetEffectiveObliquingAngle()); }, "0.25"},
      {21, [&] { return Real(style->GetEffectiveWidthFactor()); }, "0.75"},
  });
}

TEST(IKvStyles, DimStyleDefaults) {
  MObjPtr<TestDimStyle> style(new TestDimStyle);
  // The rows capture the style by reference, so it has to outlive the call. The FormatValue rows
  // pin the general number format with six significant digits: 1234567.0 rounds to 1.23457e+06,
  // 0.0000001 switches to an exponent, and 12.0 loses its decimal point.
  RunSlotTable({
      {79, [&] { return Real(style->GetScale()); }, "1"},
      {80,
       [&] {
         // The default setter drops its value, so after setting 2.0 the getter still answers 1.
         // Reading back is how the row shows this, whereas the factor setters below are checked by
         // the E_NOTIMPL they return.
         style->SetScale(2.0);
         return Real(style->GetScale());
       },
       "1"},
      {81, [&] { return Real(style->GetLinearFactor()); }, "1"},
      {82, [&] { return Hr(style->SetLinearFactor(2.0)); }, "0x80004001"},
      {83, [&] { return Real(style->GetAltFactor()); }, "1"},
      {84, [&] { return Hr(style->SetAltFactor(2.0)); }, "0x80004001"},
      {87, [&] { return Text(style->FormatValue(0.5)); }, "0.5"},
      {87, [&] { return Text(style->FormatValue(0.0000001)); }, "1e-07"},
      {87, [&] { return Text(style->FormatValue(1234567.0)); }, "1.23457e+06"},
      {87, [&] { return Text(style->FormatValue(12.0)); }, "12"},
  });
}

// The style interfaces keep the object base's query: they answer the base's ids only, never their own
// (the implementing class adds that), and a refused query adds no reference.
template <class T>
void CheckQueries(const IID& styleId) {
  // The smart pointer holds the single reference that the counts in the loop are measured against,
  // and it keeps the object alive until the last check.
  MObjPtr<T> object(new T);
  struct Case {
    const char* id;
    // A reference, not a copy, so the ids must outlive the table. The interface ids and the
    // styleId parameter do.
    const IID& iid;
    HRESULT hr;
    // The exact pointer expected back. Null means the query is refused, and the loop also uses it
    // to choose the expected reference count.
    void* part;
  };
  // For TestLayer and TestDimStyle the first row repeats one of the next two. For TestTextStyle it
  // is the only row that asks for its own id, and the other two ask for the ids of unrelated
  // styles.
  const Case cases[] = {
      {"own style id", styleId, E_NOINTERFACE, nullptr},
      {"layer id", IID_IKvLayer, E_NOINTERFACE, nullptr},
      {"dimension style id", IID_IKvDimStyle, E_NOINTERFACE, nullptr},
      {"IKvObject", IID_IKvObject, S_OK, static_cast<IKvObject*>(object.p)},
      {"IUnknown", IID_IUnknown, S_OK, static_cast<IUnknown*>(object.p)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // Starts as a non-null value, its own address, so the check against a null part passes only if
    // a refused query really writes null to the output.
    void* answer = &answer;
    EXPECT_EQ(object->QueryInterface(c.iid, &answer), c.hr);
    EXPECT_EQ(answer, c.part);
    // A granted query adds one reference to the one held by the smart pointer, giving 2, and a
    // refused one leaves 1.
    EXPECT_EQ(object->GetKtRefCount(), c.part ? 2 : 1);
    // Gives back the reference a granted query added, so the next row starts from a count of 1
    // again. Without it the IUnknown row would see 3 instead of 2.
    if (answer) static_cast<IUnknown*>(answer)->Release();
  }
  // Compares the id values, not their addresses. The type reported is the base's even though the
  // object is a style, in line with the refused query for the style id.
  EXPECT_EQ(*object->getTypeID(), IID_IKvObject);
  EXPECT_EQ(object->GetInterfaceCount(), 0) << "a style interface registers no interface entry";
  EXPECT_FALSE(object->isKindOf(styleId));
}

TEST(IKvStyles, QueryAnswersOnlyTheObjectBase) {
  {
    // The braces end the trace with the block, so a failure names only the interface being
    // checked.
    SCOPED_TRACE("IKvLayer");
    CheckQueries<TestLayer>(IID_IKvLayer);
  }
  {
    SCOPED_TRACE("IKvTextStyle");
    CheckQueries<TestTextStyle>(IID_IKvTextStyle);
  }
  {
    SCOPED_TRACE("IKvDimStyle");
    CheckQueries<TestDimStyle>(IID_IKvDimStyle);
  }
}

// Counts live blocks by the place the allocator records, a line in KVSTypes.h and not the line of
// the new expression in this test, and by size. Other objects of equal size are counted too, so
// only the difference between two calls means anything.
int BlocksOfSize(std::size_t size) {
  // Kept in a local so that begin and end come from the same snapshot.
  const auto blocks = kvs::testing::kt::liveBlocks();
  return int(std::count_if(blocks.begin(), blocks.end(), [&](const LiveBlock& b) {
    return b.file == "KVSTypes.h" && b.line == KVS_TYPES_NEW_LINE && b.kind == 0 && b.size == size;
  }));
}

// Objects are KT blocks of the platform's object allocator, freed by the deleting destructor when the
// last reference goes.
template <class T>
void CheckAllocation() {
  // Both baselines are taken before the allocation, because earlier tests and the other types may
  // already have moved the counters.
  const int before = BlocksOfSize(sizeof(T));
  const int destroyed = g_destroyed;
  // A raw pointer, not a smart one, so that the test decides the exact moment of the last release
  // and can measure on both sides of it.
  T* object = new T;
  // Stops before the object is used. ASSERT_NE returns from this helper only, so the caller goes
  // on to the next type.
  ASSERT_NE(object, nullptr);
  // A new object starts without a reference. This call takes the count from 0 to 1, so the single
  // Release below is the last one.
  object->AddRef();
  EXPECT_EQ(BlocksOfSize(sizeof(T)), before + 1);
  // The object is gone after this line, so the checks that follow look only at the counters and
  // not at the pointer.
  object->Release();
  EXPECT_EQ(BlocksOfSize(sizeof(T)), before);
  // Together with the block count this shows that the destructor ran exactly once and the memory
  // was returned. With 4 destroyed before, 5 is expected now.
  EXPECT_EQ(g_destroyed, destroyed + 1);
}

TEST(IKvStyles, ObjectsAreKtBlocksFreedOnLastRelease) {
  kvs::testing::kt::checkLiveBlocksAtEnd();
  {
    SCOPED_TRACE("IKvLayer");
    CheckAllocation<TestLayer>();
  }
  {
    SCOPED_TRACE("IKvTextStyle");
    CheckAllocation<TestTextStyle>();
  }
  {
    SCOPED_TRACE("IKvDimStyle");
    CheckAllocation<TestDimStyle>();
  }
}

}  // namespace KVS_UNITY_ID
}  // namespace
