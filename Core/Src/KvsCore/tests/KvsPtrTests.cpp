// The smart interface pointers: exact AddRef/Release/QueryInterface sequences of MObjPtr and MComQIPtr,
// the pointer primitives' null and no-interface answers, and the alerts of a rejecting validity hook.
#include <KvsPtr.h>

#include <KT/KtObject.h>
#include <KvsArray.h>
#include <KvsDebug.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "MonitorWindow.h"

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::core::MonitorWindow;

constexpr IID IID_ITestShape = KvsPlatformGuid(0x00000001, 0x7E57);
constexpr IID IID_ITestTag = KvsPlatformGuid(0x00000002, 0x7E57);
// Neither fake answers this id, so a query for it reaches the no-interface path.
constexpr IID IID_ITestNobody = KvsPlatformGuid(0x00000003, 0x7E57);
constexpr IID IID_IPlain = KvsPlatformGuid(0x00000004, 0x7E57);

// Virtual inheritance gives CountingObject a single IKvObject part, and so one reference count and
// one interface table, although it implements two interfaces derived from it.
struct ITestShape : virtual IKvObject {
  virtual int Shape() = 0;
};
struct ITestTag : virtual IKvObject {
  virtual int Tag() = 0;
};
struct ITestNobody : virtual IKvObject {};
struct IPlain : IUnknown {
  virtual int Plain() = 0;
};

using ShapePtr = MComQIPtr<ITestShape, &IID_ITestShape>;
using TagPtr = MComQIPtr<ITestTag, &IID_ITestTag>;
using NobodyPtr = MComQIPtr<ITestNobody, &IID_ITestNobody>;
using PlainPtr = MComQIPtr<IPlain, &IID_IPlain>;

// Every AddRef ("A+"), Release ("A-") and query ("A?") of the fakes, in order.
struct EventLog {
  std::string text;
  // Entries are separated by one space with none at the start, so the expected strings have to
  // match that exactly: "A+" followed by a query on B reads "A+ B?".
  void add(const std::string& name, char event) {
    if (!text.empty()) text += ' ';
    text += name + event;
  }
};

// A platform object with two interface parts, answered through KT's interface table. Strict: the test
// holds one reference for the object's lifetime, and a release of that one fails the test.
class CountingObject final : public ITestShape, public ITestTag {
 public:
  // The qualified call to IKvObject::AddRef bypasses the override below, so the test's own
  // reference stays out of the log. The log starts empty for each new object.
  CountingObject(const char* name, EventLog& log) : m_name(name), m_log(log) {
    AddInterface(IID_ITestShape, static_cast<ITestShape*>(this));
    AddInterface(IID_ITestTag, static_cast<ITestTag*>(this));
    IKvObject::AddRef();
  }
  // A successful query also goes through the logging AddRef, so it reads "A? A+"; a refused one
  // leaves just "A?".
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    m_log.add(m_name, '?');
    return IKvObject::QueryInterface(riid, ppv);
  }
  ULONG AddRef() override {
    m_log.add(m_name, '+');
    return IKvObject::AddRef();
  }
  // Passes the call on only while the count is above one, so the base never drops the last
  // reference. The object is a member of Fixture and lives as long as the fixture, whatever its
  // count. A surplus release becomes a test failure instead.
  ULONG Release() override {
    m_log.add(m_name, '-');
    if (GetKtRefCount() > 1) return IKvObject::Release();
    ADD_FAILURE() << m_name << " released more often than referenced";
    return 1;
  }
  int Shape() override { return 1; }
  int Tag() override { return 2; }
  // References beyond the constructor's own one, so 0 means that the holders have given back what
  // they took.
  LONG Extra() const { return GetKtRefCount() - 1; }

 private:
  std::string m_name;
  EventLog& m_log;
};

// A plain COM object (no IKvObject): IUnknown and IPlain, counted the same way.
class PlainObject final : public IPlain {
 public:
  PlainObject(const char* name, EventLog& log) : m_name(name), m_log(log) {}
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    m_log.add(m_name, '?');
    *ppv = nullptr;
    if (riid != IID_IUnknown && riid != IID_IPlain) return E_NOINTERFACE;
    *ppv = static_cast<IPlain*>(this);
    // The answer carries its own reference, and the virtual call logs it: a successful query reads
    // "C? C+".
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override {
    m_log.add(m_name, '+');
    return static_cast<ULONG>(++m_refs);
  }
  ULONG Release() override {
    m_log.add(m_name, '-');
    // Guards the count against going below zero; a release at zero is reported and leaves the
    // count as it was.
    if (m_refs > 0) return static_cast<ULONG>(--m_refs);
    ADD_FAILURE() << m_name << " released more often than referenced";
    return 0;
  }
  int Plain() override { return 3; }
  LONG Extra() const { return m_refs; }

 private:
  std::string m_name;
  EventLog& m_log;
  // Starts at zero with no reference for the test itself, so Extra needs no subtraction here.
  LONG m_refs = 0;
};

struct Fixture {
  // Declared before the objects because they keep a reference to it: members are built in this
  // order and destroyed in reverse.
  EventLog log;
  CountingObject a{"A", log};
  CountingObject b{"B", log};
  PlainObject c{"C", log};
  std::string during;  // the log when the operation marked its end
  std::string held;    // the name of what the holder held then

  // The Shape and Tag parts of one object lie at different addresses, so both are compared. A
  // pointer that matches no part gives "?", which fails the case instead of passing as null.
  std::string NameOf(const void* p) const {
    if (!p) return "null";
    if (p == static_cast<const ITestShape*>(&a) || p == static_cast<const ITestTag*>(&a)) return "A";
    if (p == static_cast<const ITestShape*>(&b) || p == static_cast<const ITestTag*>(&b)) return "B";
    if (p == static_cast<const IPlain*>(&c)) return "C";
    return "?";
  }
  // A template because the holders share no base class. It reads p directly, so marking goes
  // through none of the holder's operators and adds no events.
  template <class H>
  void Mark(const H& holder) {
    during = log.text;
    held = NameOf(holder.p);
  }
};

struct PtrCase {
  const char* name;
  // Has to call Mark before the holders leave scope, otherwise during and held stay empty. What
  // total has beyond during is what happened after the mark, mostly the destructors' releases.
  std::function<void(Fixture&)> run;  // builds holders, calls Mark, lets them go
  const char* during;                 // events up to Mark
  const char* held;
  const char* total;  // all events, the holders' destruction included
};

const PtrCase kPtrCases[] = {
    {"default construction",
     [](Fixture& f) {
       ShapePtr h;
       f.Mark(h);
     },
     "", "null", ""},
    {"construction from the held type",
     [](Fixture& f) {
       ShapePtr h(&f.a);
       f.Mark(h);
     },
     "A+", "A", "A+ A-"},
    {"construction from a class converting to the held type",
     [](Fixture& f) {
       MObjPtr<ITestShape> h(&f.a);
       f.Mark(h);
     },
     "A+", "A", "A+ A-"},
    {"copy construction",
     [](Fixture& f) {
       ShapePtr h(&f.a);
       // Each holder owns a reference of its own, hence two "A+" and later two "A-".
       ShapePtr copy(h);
       f.Mark(copy);
     },
     "A+ A+", "A", "A+ A+ A- A-"},
    {"querying construction",
     [](Fixture& f) {
       // ITestTag does not convert to ITestShape, so the holder has to ask the object. It keeps
       // the reference the query returned and adds no second one: "A? A+".
       ShapePtr h(static_cast<ITestTag*>(&f.a));
       f.Mark(h);
     },
     "A? A+", "A", "A? A+ A-"},
    {"querying construction of an MObjPtr given an id",
     [](Fixture& f) {
       MObjPtr<ITestShape, &IID_ITestShape> h(static_cast<ITestTag*>(&f.a));
       f.Mark(h);
     },
     "A? A+", "A", "A? A+ A-"},
    {"querying construction from another holder",
     [](Fixture& f) {
       TagPtr t(&f.a);
       ShapePtr h(t);
       f.Mark(h);
     },
     "A+ A? A+", "A", "A+ A? A+ A- A-"},
    {"querying construction from null",
     [](Fixture& f) {
       // The null is typed as ITestTag to choose the querying constructor; with no object to ask,
       // the log stays empty.
       ShapePtr h(static_cast<ITestTag*>(nullptr));
       f.Mark(h);
     },
     "", "null", ""},
    {"querying construction, interface not answered",
     [](Fixture& f) {
       NobodyPtr h(static_cast<ITestTag*>(&f.a));
       f.Mark(h);
     },
     "A?", "null", "A?"},
    {"plain COM: construction from the held type",
     [](Fixture& f) {
       PlainPtr h(&f.c);
       f.Mark(h);
     },
     "C+", "C", "C+ C-"},
    {"plain COM: querying construction from IUnknown",
     [](Fixture& f) {
       // The cast hides the IPlain type. IUnknown does not convert back to it implicitly, so this
       // takes the querying path.
       PlainPtr h(static_cast<IUnknown*>(&f.c));
       f.Mark(h);
     },
     "C? C+", "C", "C? C+ C-"},
    {"assigning the pointer already held",
     [](Fixture& f) {
       ShapePtr h(&f.a);
       h = &f.a;
       f.Mark(h);
     },
     "A+", "A", "A+ A-"},
    {"assigning a holder to itself",
     [](Fixture& f) {
       ShapePtr h(&f.a);
       ShapePtr& same = h;
       h = same;
       f.Mark(h);
     },
     "A+", "A", "A+ A-"},
    {"assigning another object: new reference first, then the old one released",
     [](Fixture& f) {
       ShapePtr h(&f.a);
       // Taking the new reference first matters when the old object holds the last reference to
       // the new one: releasing the old one first could destroy the new one before it is held.
       h = &f.b;
       f.Mark(h);
     },
     "A+ B+ A-", "B", "A+ B+ A- B-"},
    {"copy assignment",
     [](Fixture& f) {
       ShapePtr h(&f.a);
       ShapePtr other(&f.b);
       h = other;
       f.Mark(h);
     },
     "A+ B+ B+ A-", "B", "A+ B+ B+ A- B- B-"},
    {"assigning null",
     [](Fixture& f) {
       ShapePtr h(&f.a);
       h = nullptr;
       f.Mark(h);
     },
     "A+ A-", "null", "A+ A-"},
    {"assigning another interface of the object held",
     [](Fixture& f) {
       ShapePtr h(&f.a);
       // The Tag part has a different address from the Shape part held, yet neither a query nor a
       // reference change is expected for the same object.
       h = static_cast<ITestTag*>(&f.a);
       f.Mark(h);
     },
     "A+", "A", "A+ A-"},
    {"assigning another interface of another object",
     [](Fixture& f) {
       ShapePtr h(&f.a);
       h = static_cast<ITestTag*>(&f.b);
       f.Mark(h);
     },
     "A+ B? B+ A-", "B", "A+ B? B+ A- B-"},
    {"assigning an object that does not answer",
     [](Fixture& f) {
       ShapePtr h(&f.a);
       // A refused query does not keep the old pointer: the holder asks C, gets nothing, releases
       // A and ends up empty.
       h = static_cast<IPlain*>(&f.c);
       f.Mark(h);
     },
     "A+ C? A-", "null", "A+ C? A-"},
    {"assigning another interface that is null",
     [](Fixture& f) {
       ShapePtr h(&f.a);
       // Null skips the query but still releases what was held.
       h = static_cast<ITestTag*>(nullptr);
       f.Mark(h);
     },
     "A+ A-", "null", "A+ A-"},
    {"IUnknown holder: an interface converts to it, one AddRef",
     [](Fixture& f) {
       MObjPtr<IUnknown, &IID_IUnknown> h;
       // IPlain derives from IUnknown, so the pointer converts by itself and no query is made,
       // although the holder has an id.
       h = static_cast<IPlain*>(&f.c);
       f.Mark(h);
     },
     "C+", "C", "C+ C-"},
    {"Release",
     [](Fixture& f) {
       ShapePtr h(&f.a);
       // Empties the holder as well as releasing, so its destructor adds no second "A-" and the
       // total equals the events up to the mark.
       h.Release();
       f.Mark(h);
     },
     "A+ A-", "null", "A+ A-"},
    {"Attach adds no reference; the holder gives up exactly one",
     [](Fixture& f) {
       f.a.AddRef();  // the reference handed over
       ShapePtr h;
       h.Attach(&f.a);
       f.Mark(h);
     },
     "A+", "A", "A+ A-"},
    {"Attach releases what was held first",
     [](Fixture& f) {
       ShapePtr h(&f.a);
       // This "B+" is the test's own reference, taken before Attach. Attach itself contributes
       // just the "A-" for the object it replaces.
       f.b.AddRef();
       h.Attach(&f.b);
       f.Mark(h);
     },
     "A+ B+ A-", "B", "A+ B+ A- B-"},
    {"Detach hands over the reference",
     [](Fixture& f) {
       ShapePtr h(&f.a);
       ITestShape* taken = h.Detach();
       f.Mark(h);
       // Detach leaves the count alone, so the taker owes this release. Without it Extra would
       // stay at 1 and the case would fail.
       taken->Release();
     },
     "A+", "null", "A+ A-"},
    {"KvsQueryInterface into a holder",
     [](Fixture& f) {
       ShapePtr h(&f.b);
       // The holder starts with B, and the log shows A referenced before B is released, the same
       // order as in a plain assignment.
       EXPECT_EQ(KvsQueryInterface(static_cast<ITestTag*>(&f.a), IID_ITestShape, h), S_OK);
       f.Mark(h);
     },
     "B+ A? A+ B-", "A", "B+ A? A+ B- A-"},
};

TEST(MObjPtr, AddRefReleaseAndQuerySequences) {
  for (const PtrCase& c : kPtrCases) {
    SCOPED_TRACE(c.name);
    // Built anew for each case, so logs and counts start clean. The holders live inside run and
    // are gone by the time the total and the Extra counts are checked.
    Fixture f;
    c.run(f);
    EXPECT_EQ(f.during, c.during);
    EXPECT_EQ(f.held, c.held);
    EXPECT_EQ(f.log.text, c.total);
    EXPECT_EQ(f.a.Extra(), 0);
    EXPECT_EQ(f.b.Extra(), 0);
    EXPECT_EQ(f.c.Extra(), 0);
  }
}

TEST(MObjPtr, OperatorsGiveTheHeldPointer) {
  Fixture f;
  ShapePtr h(&f.a);
  EXPECT_EQ(static_cast<ITestShape*>(h), &f.a);
  EXPECT_EQ(h->Shape(), 1);
  EXPECT_FALSE(!h);
  EXPECT_TRUE(h.IsSamePointer(&f.a));
  EXPECT_FALSE(h.IsSamePointer(&f.b));
  // After this the holder is empty, and IsSamePointer treats null as equal to the null it holds.
  h.Release();
  EXPECT_TRUE(!h);
  EXPECT_TRUE(h.IsSamePointer(nullptr));
}

TEST(MObjPtr, HoldersInAnArrayKeepOneReferenceEach) {
  Fixture f;
  {
    KvsArray<ShapePtr> list;
    list.Add(ShapePtr(&f.a));  // the temporary's reference, the element's, then the temporary's release
    list.Add(ShapePtr(&f.b));
    KvsArray<ShapePtr> copy;
    copy.Copy(list);
    // Two references each: one from the element in list, one from the element in copy. The
    // temporaries passed to Add have already released theirs.
    EXPECT_EQ(f.a.Extra(), 2);
    EXPECT_EQ(f.b.Extra(), 2);
    list.RemoveAll();
    // The copy still holds its own reference after the first array is emptied; it goes when the
    // block ends.
    EXPECT_EQ(f.a.Extra(), 1);
  }
  EXPECT_EQ(f.a.Extra(), 0);
  EXPECT_EQ(f.b.Extra(), 0);
}

// An IMObject is made with its first reference, which a holder takes over by Attach.
struct Progress final : IMObject {
  explicit Progress(bool& destroyed) : m_destroyed(destroyed) {}
  ~Progress() override { m_destroyed = true; }
  // The flag lives outside the object, because the test reads it after the object is gone.
  bool& m_destroyed;
};

TEST(MObjPtr, AttachedIMObjectDiesWithItsHolder) {
  bool destroyed = false;
  {
    MObjPtr<Progress> holder;
    // Attach takes over the first reference. The constructor from a pointer would add another,
    // leaving one that nobody gives back, and the object would outlive its holders.
    holder.Attach(new Progress(destroyed));
    MObjPtr<Progress> second(holder);
    EXPECT_EQ(holder->GetRefCount(), 2);
  }
  EXPECT_TRUE(destroyed);
}

TEST(QueryInterfacePtr, AnswersThePointerOrNullWithTheCode) {
  Fixture f;
  // Starts as S_OK, so the E_POINTER checked below must have been written by the call.
  HRESULT hr = S_OK;
  EXPECT_EQ(QueryInterfacePtr(static_cast<ITestTag*>(nullptr), IID_ITestShape, &hr), nullptr);
  EXPECT_EQ(hr, E_POINTER);
  EXPECT_EQ(QueryInterfacePtr(static_cast<ITestTag*>(nullptr), IID_ITestShape), nullptr);
  EXPECT_EQ(QueryInterfacePtr(static_cast<ITestTag*>(&f.a), IID_ITestNobody, &hr), nullptr);
  EXPECT_EQ(hr, E_NOINTERFACE);
  void* answer = QueryInterfacePtr(static_cast<ITestTag*>(&f.a), IID_ITestShape, &hr);
  EXPECT_EQ(answer, static_cast<ITestShape*>(&f.a));
  EXPECT_EQ(hr, S_OK);
  // The caller owns the reference that came with the answer, so it has to be released here.
  ReleasePtr(static_cast<ITestShape*>(answer));
  // The null calls leave no trace, the refused query gives "A?", the answered one "A? A+" and the
  // release "A-".
  EXPECT_EQ(f.log.text, "A? A? A+ A-");

  ShapePtr out(&f.b);
  // The holder starts with B, so this shows that a failed query empties it and does not leave the
  // old pointer in place.
  EXPECT_EQ(KvsQueryInterface(static_cast<ITestTag*>(nullptr), IID_ITestShape, out), E_POINTER);
  EXPECT_EQ(out.p, nullptr);

  EXPECT_TRUE(AddRefPtr(static_cast<IPlain*>(nullptr)));
  EXPECT_TRUE(ReleasePtr(static_cast<IPlain*>(nullptr)));
  EXPECT_TRUE(IsValidPtr(static_cast<IPlain*>(nullptr)));
  // There is no object at 0x10, so the check has to answer without reading through the pointer.
  EXPECT_TRUE(IsValidPtr(reinterpret_cast<IPlain*>(0x10)));
}

// A validity hook that rejects every non-null pointer, to reach the alerts.
struct RejectHeld {
  // Null still counts as valid, so an empty holder raises no alert of its own and the list below
  // holds just the rejected uses of a real pointer.
  template <class T>
  static bool IsValid(const T* p) {
    return p == nullptr;
  }
};

TEST(MObjPtr, RejectedPointersAlertAndCountAsEmpty) {
  MonitorWindow monitor;
  ASSERT_FALSE(KvsIsDebuggerAttached());  // never under the test main: the alerts do not break
  Fixture f;
  {
    // The constructor takes its reference to A despite the hook, and the alerts below include none
    // for it. The operators then answer null while A is still held.
    MObjPtr<ITestShape, nullptr, RejectHeld> h(&f.a);
    EXPECT_EQ(static_cast<ITestShape*>(h), nullptr);
    EXPECT_EQ(h.operator->(), nullptr);
    EXPECT_TRUE(!h);
    f.b.AddRef();
    h.Attach(&f.b);  // releases A, refuses B
    EXPECT_EQ(h.p, nullptr);
    // The refused Attach did not take over the reference added above, so it still belongs to the
    // test.
    f.b.Release();
  }
  EXPECT_EQ(f.log.text, "A+ B+ A- B-");
  EXPECT_EQ(monitor.texts(), (std::vector<std::u16string>{
                                 u"ALERT! MObjPtr::operator T*(), this->p is invalid",
                                 u"ALERT! MObjPtr::operator ->(), this->p is invalid",
                                 u"ALERT! MObjPtr::operator bool(), this->p is invalid",
                                 u"ALERT! MObjPtr::Attach(ptr), [ptr] is invalid",
                             }));
  for (const auto& record : monitor.records()) {
    // The sent category has bit 0x100 on top of the caller's value, so it is masked off before
    // comparing: 0x8040100 becomes 0x8040000.
    EXPECT_EQ(record.record.category & ~0x100u, KVS_CATEGORY_TRACE);
    EXPECT_EQ(record.record.colour, KVS_COLOUR_ERROR);
    EXPECT_EQ(record.record.file, nullptr);
    EXPECT_EQ(record.record.line, 0u);
  }
}

}  // namespace KVS_UNITY_ID
}  // namespace
