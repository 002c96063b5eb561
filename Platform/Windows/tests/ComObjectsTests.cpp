// Tests of COM values that hold objects: VARIANT ownership per kind, SAFEARRAY element lifetimes,
// CoCreateInstance over the class registry, and the opt-in check of strings and arrays left alive.
#include <Windows/Com.h>
#include <Windows/ComClasses.h>
#include <Windows/Strings.h>
#include <Windows/Testing/ComTesting.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Testing.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

// {12345678-0000-4000-8000-0000000000A1}: an interface only the counted object answers.
inline constexpr IID IID_ICountedTest = {0x12345678, 0, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0xA1}};
// The fault test below names this id by its text form, so the two must be changed together.
inline constexpr CLSID CLSID_CountedTest = {0x12345678, 0, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0xC1}};

// Counts its references and whether it was deleted; answers IUnknown and IID_ICountedTest.
struct Counted : IDispatch {
  ULONG refs;
  int* deleted;
  explicit Counted(ULONG initial = 1, int* deletions = nullptr) : refs(initial), deleted(deletions) {}
  virtual ~Counted() = default;
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    // IDispatch is refused although the type derives from it; the "missing interface" case of the
    // creation test depends on that.
    if (iid != IID_IUnknown && iid != IID_ICountedTest) return E_NOINTERFACE;
    *out = static_cast<IUnknown*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override {
    // Kept in a local because refs no longer exists after delete this.
    const ULONG left = --refs;
    // Only objects given a deletion counter delete themselves. Those on the stack pass none, so
    // dropping to zero never frees them.
    if (left == 0 && deleted) {
      ++*deleted;
      delete this;
    }
    return left;
  }
  // The IDispatch methods are stubs that only make the type concrete; no test here calls them.
  HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPWSTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
};

// VariantCopy clears its destination first, so even a target needs a valid VT_EMPTY start and not
// raw stack bytes.
VARIANT Empty() {
  VARIANT v;
  VariantInit(&v);
  return v;
}

// Taking the length from SysStringLen keeps text after an embedded NUL, which a plain pointer
// constructor would cut off.
std::u16string Text(BSTR text) { return std::u16string(text, SysStringLen(text)); }


TEST(ComValues, BstrRoundTrip) {
  struct Case {
    const char* what;
    std::u16string text;
  };
  // The third text needs its explicit length of 3; without it the string would end at the NUL and
  // hold only "a".
  const Case cases[] = {{"empty", u""}, {"plain", u"Layer 1"}, {"embedded NUL", std::u16string(u"a\0b", 3)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BSTR made = SysAllocStringLen(c.text.data(), static_cast<UINT>(c.text.size()));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(SysStringLen(made), c.text.size());
    EXPECT_EQ(Text(made), c.text);
    SysFreeString(made);
  }
  // A narrow text in the ANSI code page (Windows-1251 by default) through MultiByteToWideChar.
  const char narrow[] = "\xCF\xF0\xEE\xF4\xE8\xEB\xFC";  // "Профиль"
  // A length of -1 makes the call count the terminator too: seven letters and a NUL give 8.
  const int units = MultiByteToWideChar(CP_ACP, 0, narrow, -1, nullptr, 0);
  ASSERT_EQ(units, 8);
  // Asks for 7 units, and a BSTR always has room for one terminator more, so the 8 units converted
  // next fit exactly.
  BSTR wide = SysAllocStringLen(nullptr, units - 1);
  ASSERT_EQ(MultiByteToWideChar(CP_ACP, 0, narrow, -1, wide, units), units);
  EXPECT_EQ(Text(wide), u"Профиль");
  EXPECT_EQ(SysStringLen(wide), 7u);
  SysFreeString(wide);
}

// Each kind goes through the same course: fill a source, copy it, clear the copy, then clear the
// source. The object's reference count and the live string and array counts show who owns what
// after each step.
TEST(ComValues, ClearAndCopyPerKind) {
  struct Case {
    const char* what;
    VARTYPE kind;
  };
  const Case cases[] = {
      {"empty", VT_EMPTY},
      {"null", VT_NULL},
      {"int", VT_I4},
      {"float", VT_R4},
      {"double", VT_R8},
      {"bool", VT_BOOL},
      {"string", VT_BSTR},
      {"unknown", VT_UNKNOWN},
      {"dispatch", VT_DISPATCH},
      {"user defined", VT_USERDEFINED},
      {"array of unknown", VT_ARRAY | VT_UNKNOWN},
      {"signed byte", VT_I1},
      {"byte", VT_UI1},
      {"unsigned short", VT_UI2},
      {"unsigned int", VT_UI4},
      {"machine unsigned", VT_UINT},
      {"array of strings", VT_ARRAY | VT_BSTR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new object for each kind starts at one reference, so one case cannot disturb the counts of
    // the next.
    Counted object;
    VARIANT source = Empty();
    source.vt = c.kind;
    switch (c.kind) {
      // These kinds share the 32-bit storage of lVal in the union, so one member serves to set and
      // to check them.
      case VT_I4: case VT_USERDEFINED: case VT_UI4: case VT_UINT: source.lVal = 7; break;
      case VT_I1: source.cVal = -1; break;
      case VT_UI1: source.bVal = 255; break;
      case VT_UI2: source.uiVal = 65535; break;
      case VT_R4: source.fltVal = 0.5f; break;
      case VT_R8:
        source.dblVal = 2.25;
        break;
      case VT_BOOL:
        source.boolVal = VARIANT_TRUE;
        break;
      case VT_BSTR:
        source.bstrVal = SysAllocString(u"text");
        break;
      case VT_UNKNOWN:
        // Matches the Release that VariantClear performs on the source; without it the count would
        // end at 0 instead of 1.
        object.AddRef();
        source.punkVal = &object;
        break;  // the value holds its own reference
      case VT_DISPATCH:
        object.AddRef();
        source.pdispVal = &object;
        break;
      case VT_ARRAY | VT_UNKNOWN: {
        source.parray = SafeArrayCreateVector(VT_UNKNOWN, 0, 1);
        LONG at = 0;
        // No AddRef is needed here, since storing an element through this call takes the array's
        // own reference: refs goes from 1 to 2.
        ASSERT_EQ(SafeArrayPutElement(source.parray, &at, static_cast<IUnknown*>(&object)), S_OK);
        break;
      }
      case VT_ARRAY | VT_BSTR: {
        source.parray = SafeArrayCreateVector(VT_BSTR, 0, 2);
        BSTR name = SysAllocString(u"name");
        // Each put copies the string, so after name is freed two strings remain, one for each
        // element.
        for (LONG at : {0, 1}) ASSERT_EQ(SafeArrayPutElement(source.parray, &at, name), S_OK);
        SysFreeString(name);
        break;
      }
      default:
        break;
    }
    // The baseline is 2 for the three kinds that hold the object and 1 for the others.
    const ULONG heldBySource = object.refs;

    VARIANT copy = Empty();
    ASSERT_EQ(VariantCopy(&copy, &source), S_OK);
    EXPECT_EQ(copy.vt, c.kind) << "no conversion";
    if (c.kind == VT_R4) {
      EXPECT_EQ(copy.fltVal, 0.5f);
    }
    if (c.kind == VT_I4 || c.kind == VT_USERDEFINED || c.kind == VT_UI4 || c.kind == VT_UINT) {
      EXPECT_EQ(copy.lVal, 7);
    }
    if (c.kind == VT_I1 || c.kind == VT_UI1 || c.kind == VT_UI2) {
      // Compares through lVal, so all 32 bits must match and not just the one or two bytes the
      // kind uses.
      EXPECT_EQ(copy.lVal, source.lVal) << "the value kept as it is";
    }
    if (c.kind == VT_BSTR) {
      EXPECT_NE(copy.bstrVal, source.bstrVal) << "the string is copied";
      EXPECT_EQ(Text(copy.bstrVal), u"text");
    }
    if (c.kind & VT_ARRAY) {
      EXPECT_NE(copy.parray, source.parray) << "the array is copied";
    }
    if (c.kind == (VT_ARRAY | VT_BSTR)) {
      // Two strings in the source's array and two in the copy's make 4.
      EXPECT_EQ(kvs::testing::com::liveStrings(), 4u) << "each element copied";
    }
    const bool holdsObject = c.kind == VT_UNKNOWN || c.kind == VT_DISPATCH || c.kind == (VT_ARRAY | VT_UNKNOWN);
    // For VT_UNKNOWN the count goes from 2 to 3, while for VT_I4 it stays at 1.
    EXPECT_EQ(object.refs, heldBySource + (holdsObject ? 1 : 0)) << "the copy references the object";

    EXPECT_EQ(VariantClear(&copy), S_OK);
    EXPECT_EQ(copy.vt, VT_EMPTY);
    EXPECT_EQ(object.refs, heldBySource) << "clearing the copy releases its reference";
    EXPECT_EQ(VariantClear(&source), S_OK);
    // The one left is the reference the stack object started with.
    EXPECT_EQ(object.refs, 1u) << "every reference given back";
    EXPECT_EQ(kvs::testing::com::liveStrings(), 0u);
    EXPECT_EQ(kvs::testing::com::liveArrays(), 0u);
  }
}

// An open access locks the array, so clearing must fail and change nothing. Once the access has
// ended, the same call succeeds.
TEST(ComValues, ClearRefusesAnArrayStillAccessed) {
  VARIANT value = Empty();
  value.vt = VT_ARRAY | VT_UNKNOWN;
  value.parray = SafeArrayCreateVector(VT_UNKNOWN, 0, 2);
  void* data = nullptr;
  ASSERT_EQ(SafeArrayAccessData(value.parray, &data), S_OK);
  EXPECT_EQ(VariantClear(&value), DISP_E_ARRAYISLOCKED);
  EXPECT_EQ(value.vt, VT_ARRAY | VT_UNKNOWN) << "still held";
  ASSERT_EQ(SafeArrayUnaccessData(value.parray), S_OK);
  // The single access was closed on the line before, so there is no lock left to give back.
  EXPECT_EQ(SafeArrayUnaccessData(value.parray), E_UNEXPECTED);
  EXPECT_EQ(VariantClear(&value), S_OK);
}

// Follows three self-deleting objects through an array whose lower bound is not 0, to check index
// arithmetic and reference ownership together.
TEST(ComValues, ArrayOfCountedObjects) {
  int deleted = 0;
  Counted* objects[3] = {new Counted(1, &deleted), new Counted(1, &deleted), new Counted(1, &deleted)};
  // A lower bound of 5 and three elements make the valid indices 5, 6 and 7.
  SAFEARRAY* array = SafeArrayCreateVector(VT_UNKNOWN, 5, 3);
  ASSERT_NE(array, nullptr);
  LONG bound = 0;
  EXPECT_EQ(SafeArrayGetLBound(array, 1, &bound), S_OK);
  EXPECT_EQ(bound, 5);
  EXPECT_EQ(SafeArrayGetUBound(array, 1, &bound), S_OK);
  EXPECT_EQ(bound, 7);
  // Dimensions are numbered from 1 and a vector has just one, so 2 is out of range.
  EXPECT_EQ(SafeArrayGetUBound(array, 2, &bound), DISP_E_BADINDEX);

  // Raw stores hand the caller's reference to the array: no reference is added.
  IUnknown** raw = nullptr;
  ASSERT_EQ(SafeArrayAccessData(array, reinterpret_cast<void**>(&raw)), S_OK);
  // From here the array owns the objects' only references, so the test must not release them
  // itself.
  for (int i = 0; i < 3; ++i) raw[i] = objects[i];
  ASSERT_EQ(SafeArrayUnaccessData(array), S_OK);
  for (Counted* object : objects) EXPECT_EQ(object->refs, 1u);

  IUnknown* element = nullptr;
  // Index 6 less the lower bound 5 is position 1, hence objects[1] below.
  LONG at = 6;
  ASSERT_EQ(SafeArrayGetElement(array, &at, &element), S_OK);
  EXPECT_EQ(element, objects[1]);
  EXPECT_EQ(objects[1]->refs, 2u) << "a fetched element gains a reference";
  // Gives back the fetched reference; otherwise this object would outlive the array and only 2
  // deletions would be counted.
  element->Release();

  // The nearest indices on either side of the valid range 5 to 7.
  for (LONG outside : {4, 8}) {
    element = nullptr;
    EXPECT_EQ(SafeArrayGetElement(array, &outside, &element), DISP_E_BADINDEX) << outside;
    EXPECT_EQ(element, nullptr);
  }

  EXPECT_EQ(SafeArrayDestroy(array), S_OK);
  EXPECT_EQ(deleted, 3) << "destroying releases each element once";
}

TEST(ComValues, ArrayOfStringsCopiesAndFrees) {
  SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 0, 2);
  ASSERT_NE(array, nullptr);
  BSTR name = SysAllocString(u"Colour");
  // Element 0 is never set, so it adds nothing to the live string count.
  LONG at = 1;
  ASSERT_EQ(SafeArrayPutElement(array, &at, name), S_OK);
  SysFreeString(name);  // the array holds its own copy
  BSTR fetched = nullptr;
  ASSERT_EQ(SafeArrayGetElement(array, &at, &fetched), S_OK);
  EXPECT_EQ(Text(fetched), u"Colour");
  SysFreeString(fetched);
  // Both name and fetched are freed by now, which leaves just the array's own copy.
  EXPECT_EQ(kvs::testing::com::liveStrings(), 1u);
  EXPECT_EQ(SafeArrayDestroy(array), S_OK);
  EXPECT_EQ(kvs::testing::com::liveStrings(), 0u);
  EXPECT_EQ(SafeArrayCreateVector(VT_EMPTY, 0, 1), nullptr) << "no such element kind";
  // The upper bound would be 0x7FFFFFFF + 2 - 1 = 0x80000000, one more than a LONG can hold.
  EXPECT_EQ(SafeArrayCreateVector(VT_I4, 0x7FFFFFFF, 2), nullptr) << "the upper bound overflows";
}

// Runs CoCreateInstance against one registered test class, first through a table of outcomes and
// then with armed faults. The counts of objects made and deleted show whether a failed call leaks
// one.
TEST(ComCreate, ThroughTheClassRegistry) {
  int deleted = 0;
  int made = 0;
  // The factory captures the test's locals by reference, so it may run only while this test body
  // does. Its new object starts with one reference, which passes to the caller of the factory.
  kvs::testing::com::registerTestClass(CLSID_CountedTest, [&](IUnknown** object) {
    ++made;
    *object = new Counted(1, &deleted);
    return S_OK;
  });
  const CLSID unknownClass = {0x12345678, 0, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0xC2}};
  Counted outer;
  struct Case {
    const char* what;
    CLSID classId;
    IUnknown* outer;
    DWORD context;
    IID iid;
    bool nullOut;
    HRESULT status;
  };
  const Case cases[] = {
      {"registered", CLSID_CountedTest, nullptr, CLSCTX_INPROC_SERVER, IID_ICountedTest, false, S_OK},
      {"unknown class", unknownClass, nullptr, CLSCTX_INPROC_SERVER, IID_ICountedTest, false, REGDB_E_CLASSNOTREG},
      {"out of process", CLSID_CountedTest, nullptr, CLSCTX_LOCAL_SERVER, IID_ICountedTest, false,
       REGDB_E_CLASSNOTREG},
      {"outer object", CLSID_CountedTest, &outer, CLSCTX_INPROC_SERVER, IID_ICountedTest, false,
       CLASS_E_NOAGGREGATION},
      {"missing interface", CLSID_CountedTest, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, false, E_NOINTERFACE},
      {"null out pointer", CLSID_CountedTest, nullptr, CLSCTX_INPROC_SERVER, IID_ICountedTest, true, E_POINTER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    deleted = made = 0;
    // A non-null marker, so the null check after a failure proves that the call itself reset the
    // pointer.
    void* object = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(CoCreateInstance(c.classId, c.outer, c.context, c.iid, c.nullOut ? nullptr : &object), c.status);
    if (c.status == S_OK) {
      ASSERT_NE(object, nullptr);
      // QueryInterface stored an IUnknown pointer, so the way back from void* must pass through
      // IUnknown before the cast to Counted.
      auto* counted = static_cast<Counted*>(static_cast<IUnknown*>(object));
      EXPECT_EQ(counted->refs, 1u) << "one reference for the caller";
      counted->Release();
      EXPECT_EQ(deleted, 1);
    } else {
      if (!c.nullOut) {
        EXPECT_EQ(object, nullptr);
      }
      // Holds in both kinds of failure: 0 and 0 when the factory never ran, 1 and 1 when the
      // object was made but refused the interface.
      EXPECT_EQ(deleted, made) << "an object made is given back";
    }
  }
  // The refused aggregation left no reference on the outer object.
  EXPECT_EQ(outer.refs, 1u);

  // The fault point, keyed by the class id's text, answers its status; a success status becomes E_FAIL.
  for (HRESULT armed : {E_ACCESSDENIED, S_OK}) {
    SCOPED_TRACE(armed);
    kvs::testing::faults().failNth("win.com.create", 1, static_cast<std::uint32_t>(armed),
                                   "{12345678-0000-4000-8000-0000000000C1}");
    void* object = reinterpret_cast<void*>(0x1);
    made = 0;
    EXPECT_EQ(CoCreateInstance(CLSID_CountedTest, nullptr, CLSCTX_INPROC_SERVER, IID_ICountedTest, &object),
              armed == S_OK ? E_FAIL : armed);
    EXPECT_EQ(object, nullptr);
    // The factory was not called, so the fault is answered before an object is made.
    EXPECT_EQ(made, 0);
  }
}

// Contrasts the two ways to register: resetAll drops a class from registerTestClass but keeps one
// from RegisterComClass.
TEST(ComCreate, TestClassesEndWithTheTest) {
  // The factory's result does not matter, as this test only asks whether the class is registered.
  kvs::testing::com::registerTestClass(CLSID_CountedTest, [](IUnknown**) { return E_FAIL; });
  EXPECT_TRUE(kvs::standin::IsComClassRegistered(CLSID_CountedTest));
  kvs::testing::resetAll();
  EXPECT_FALSE(kvs::standin::IsComClassRegistered(CLSID_CountedTest));
  kvs::standin::RegisterComClass(CLSID_CountedTest, [](IUnknown**) { return E_FAIL; });
  kvs::testing::resetAll();
  EXPECT_TRUE(kvs::standin::IsComClassRegistered(CLSID_CountedTest)) << "a layer's class stays";
  // Has to be done by hand, since a reset leaves this class in place and later tests would still
  // find it. The second call returns false because nothing is left to revoke.
  EXPECT_TRUE(kvs::standin::RevokeComClass(CLSID_CountedTest));
  EXPECT_FALSE(kvs::standin::RevokeComClass(CLSID_CountedTest));
}

TEST(ComCreate, OptInCheckNamesStringsAndArraysLeftAlive) {
  BSTR before = SysAllocString(u"not checked");
  // One string is alive at this point, yet nothing is reported before the check is switched on.
  EXPECT_THAT(kvs::testing::runEndChecks(), testing::IsEmpty()) << "the check is opt-in";
  // Switching on also covers what is already alive: the string allocated earlier appears in the
  // report below.
  kvs::testing::com::checkStringsAndArraysAtEnd();
  BSTR left = SysAllocString(u"Слой");
  SAFEARRAY* array = SafeArrayCreateVector(VT_UNKNOWN, 0, 2);
  // ElementsAre fixes the order too: strings as they were allocated, then the array with its
  // element kind and count.
  EXPECT_THAT(kvs::testing::runEndChecks(),
              testing::ElementsAre("win.com.memory: BSTR \"not checked\" left alive",
                                   "win.com.memory: BSTR \"Слой\" left alive",
                                   "win.com.memory: SAFEARRAY of VT_UNKNOWN [2] left alive"));
  SysFreeString(before);
  SysFreeString(left);
  SafeArrayDestroy(array);
  // The check is still switched on here, so an empty result means that all three were freed.
  EXPECT_THAT(kvs::testing::runEndChecks(), testing::IsEmpty());
}

}  // namespace KVS_UNITY_ID
}  // namespace
