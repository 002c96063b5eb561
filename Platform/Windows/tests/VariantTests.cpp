// Tests of BSTR and VARIANT: length-prefixed strings, ownership on clear and copy, conversions.
#include <Windows/Com.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {
namespace KVS_UNITY_ID {

// Builds VARIANT values by hand and puts them through clearing, copying and type conversion, after
// a first test of the BSTR functions beneath them. The vt field says which union member is valid,
// so Integer, Real and Text set both together. A VARIANT has no destructor: a string or interface
// inside it is released when VariantClear runs or a copy or conversion replaces it, and the tests
// must see to that themselves.
VARIANT Integer(VARTYPE kind, LONG value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = kind;
  if (kind == VT_I2) v.iVal = static_cast<SHORT>(value);
  else if (kind == VT_BOOL) v.boolVal = static_cast<VARIANT_BOOL>(value);
  else v.lVal = value;
  return v;
}

VARIANT Real(double value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_R8;
  v.dblVal = value;
  return v;
}

// The result owns the new string. A null argument gives a VT_BSTR whose pointer is null, which the
// "null text" conversion row uses.
VARIANT Text(const char16_t* text) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = SysAllocString(text);
  return v;
}

// Counts its references, to check what clear and copy do with an interface.
struct Counted : IUnknown {
  // Starts at 1 for the reference its creator holds.
  ULONG refs = 1;
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return ++refs; }
  // Just counts and never deletes, so the object can live on the stack and its count can still be
  // read at 0.
  ULONG Release() override { return --refs; }
};


TEST(Variant, BstrIsLengthPrefixedAndKeepsEmbeddedZeros) {
  const char16_t units[] = {u'a', 0, u'b'};
  // The length is passed explicitly, so the zero in the middle is content and does not end the
  // string.
  BSTR text = SysAllocStringLen(units, 3);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(SysStringLen(text), 3u);
  EXPECT_EQ(text[1], 0);
  EXPECT_EQ(text[3], 0) << "terminated after the length";
  SysFreeString(text);
  BSTR empty = SysAllocString(u"");
  EXPECT_EQ(SysStringLen(empty), 0u);
  SysFreeString(empty);
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  SysFreeString(nullptr);
  // The largest UINT count, doubled for two-byte units, does not fit the byte count, so the call
  // must fail before it reads the null source.
  EXPECT_EQ(SysAllocStringLen(nullptr, std::numeric_limits<UINT>::max()), nullptr) << "byte count overflows";
}

TEST(Variant, ClearAndCopyOwnStringsAndInterfaces) {
  Counted object;
  VARIANT held;
  VariantInit(&held);
  held.vt = VT_UNKNOWN;
  // No AddRef here: held takes over the initial reference. The copy raises the count to 2, and
  // clearing both brings it to 0.
  held.punkVal = &object;
  VARIANT copy = Text(u"old");  // overwritten by the copy: its string is freed
  ASSERT_EQ(VariantCopy(&copy, &held), S_OK);
  EXPECT_EQ(object.refs, 2u);
  EXPECT_EQ(VariantClear(&copy), S_OK);
  EXPECT_EQ(VariantClear(&held), S_OK);
  EXPECT_EQ(object.refs, 0u);
  EXPECT_EQ(held.vt, VT_EMPTY);

  VARIANT name = Text(u"Toolbar");
  VARIANT other;
  VariantInit(&other);
  ASSERT_EQ(VariantCopy(&other, &name), S_OK);
  EXPECT_NE(other.bstrVal, name.bstrVal) << "a deep copy";
  EXPECT_EQ(std::u16string(other.bstrVal), u"Toolbar");
  VariantClear(&name);
  VariantClear(&other);

  VARIANT odd;
  VariantInit(&odd);
  // VariantClear does not accept this type tag; it reports an error and leaves the value alone,
  // since it cannot know what to release.
  odd.vt = 0x4000;
  EXPECT_EQ(VariantClear(&odd), DISP_E_BADVARTYPE);
  EXPECT_EQ(odd.vt, 0x4000) << "untouched";
  EXPECT_EQ(VariantClear(nullptr), E_INVALIDARG);
}

TEST(Variant, ChangeTypeToIndexOrName) {
  struct Case {
    const char* what;
    VARIANT source;
    VARTYPE kind;
    HRESULT status;
    // Compared when a conversion to VT_I4 succeeds; in other rows the 0 is a filler.
    LONG number;
    // Compared when a conversion to VT_BSTR succeeds.
    const char16_t* text;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Reals round half to even, so 2.5 gives 2 and 3.5 gives 4. Blanks around a number in text are
  // accepted. The range ends are exact: -2147483648 fits, while 2147483648 is one too large and
  // overflows.
  Case cases[] = {
      {"short", Integer(VT_I2, -3), VT_I4, S_OK, -3, nullptr},
      {"bool", Integer(VT_BOOL, VARIANT_TRUE), VT_I4, S_OK, -1, nullptr},
      {"half to even down", Real(2.5), VT_I4, S_OK, 2, nullptr},
      {"half to even up", Real(3.5), VT_I4, S_OK, 4, nullptr},
      {"real too large", Real(3e9), VT_I4, DISP_E_OVERFLOW, 0, nullptr},
      {"NaN", Real(nan), VT_I4, DISP_E_TYPEMISMATCH, 0, nullptr},
      {"decimal text", Text(u" -42 "), VT_I4, S_OK, -42, nullptr},
      {"lowest", Text(u"-2147483648"), VT_I4, S_OK, std::numeric_limits<LONG>::min(), nullptr},
      {"text too large", Text(u"2147483648"), VT_I4, DISP_E_OVERFLOW, 0, nullptr},
      {"very long digits", Text(u"99999999999999999999999"), VT_I4, DISP_E_OVERFLOW, 0, nullptr},
      {"name", Text(u"Draw"), VT_I4, DISP_E_TYPEMISMATCH, 0, nullptr},
      {"sign only", Text(u"-"), VT_I4, DISP_E_TYPEMISMATCH, 0, nullptr},
      {"null text", Text(nullptr), VT_I4, DISP_E_TYPEMISMATCH, 0, nullptr},
      {"int to text", Integer(VT_I4, -17), VT_BSTR, S_OK, 0, u"-17"},
      {"bool to text", Integer(VT_BOOL, VARIANT_FALSE), VT_BSTR, S_OK, 0, u"False"},
      {"real to text", Real(1.0), VT_BSTR, DISP_E_TYPEMISMATCH, 0, nullptr},
      {"to real", Integer(VT_I4, 1), VT_R8, DISP_E_TYPEMISMATCH, 0, nullptr},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The 99 is a marker that reveals whether a failed conversion wrote to its target.
    VARIANT target = Integer(VT_I4, 99);
    EXPECT_EQ(VariantChangeType(&target, &c.source, 0, c.kind), c.status);
    if (c.status != S_OK) {
      EXPECT_EQ(target.vt, VT_I4);
      EXPECT_EQ(target.lVal, 99) << "a failure leaves the target";
    } else if (c.kind == VT_I4) {
      EXPECT_EQ(target.vt, VT_I4);
      EXPECT_EQ(target.lVal, c.number);
    } else {
      ASSERT_EQ(target.vt, VT_BSTR);
      EXPECT_EQ(std::u16string(target.bstrVal), c.text);
    }
    // Both sides may own a string, so each round releases the target and the row's source.
    VariantClear(&target);
    VariantClear(&c.source);
  }
}

TEST(Variant, ChangeTypeInPlaceReplacesTheString) {
  VARIANT v = Text(u"12");
  // Source and target are the same value, so the text must be read before its string is freed.
  // Afterwards v holds a plain integer and needs no clearing.
  ASSERT_EQ(VariantChangeType(&v, &v, 0, VT_I4), S_OK);
  EXPECT_EQ(v.vt, VT_I4);
  EXPECT_EQ(v.lVal, 12);
}

}  // namespace KVS_UNITY_ID
}  // namespace
