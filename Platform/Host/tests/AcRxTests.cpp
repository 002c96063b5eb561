// Run-time classes: derivation and casts, the class dictionary, name clashes, protocol extensions,
// hierarchy rebuilds, deletion and the reset of the registry.
#include <Host/AcRx.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace {
namespace KVS_UNITY_ID {

using testing::ElementsAre;

// Test classes: desc looks the class up each time, as the registry forgets them between tests.
class RxBase : public AcRxObject {
 public:
  // The answer comes from a lookup by name, so it is null until RegisterTestClasses has run and
  // changes when the name is registered anew.
  AcRxClass* isA() const override { return desc(); }
  // The literal must match the name given to newAcRxClass exactly, as the dictionary tells upper
  // from lower case.
  static AcRxClass* desc() { return acrxFindAcRxClass(u"RxBase"); }
};
class RxLeft : public RxBase {
 public:
  AcRxClass* isA() const override { return desc(); }
  static AcRxClass* desc() { return acrxFindAcRxClass(u"RxLeft"); }
};
class RxRight : public RxBase {
 public:
  AcRxClass* isA() const override { return desc(); }
  static AcRxClass* desc() { return acrxFindAcRxClass(u"RxRight"); }
};
// A protocol extension class and its object.
class RxProtocol : public AcRxObject {
 public:
  explicit RxProtocol(int tag = 0) : tag(tag) {}
  AcRxClass* isA() const override { return desc(); }
  static AcRxClass* desc() { return acrxFindAcRxClass(u"RxProtocol"); }
  int tag;
};

// Counts the calls of the three pseudo-constructors below; a test that reads it sets it to 0
// first.
int g_constructed = 0;
AcRxObject* MakeBase() { ++g_constructed; return new RxBase; }
AcRxObject* MakeLeft() { ++g_constructed; return new RxLeft; }
AcRxObject* MakeRight() { ++g_constructed; return new RxRight; }
// Does nothing when called; the registration test just compares its address.
void NameChange(const AcRxClass*, ACHAR*&, int) {}

struct HostDelete {
  void operator()(AcRxObject* object) const { delete object; }
};
using Owned = std::unique_ptr<AcRxObject, HostDelete>;

// Registers RxBase (full form), RxLeft and RxRight (short form) and RxProtocol; links them when asked.
void RegisterTestClasses(bool link) {
  // The three numbers are dwg version, maintenance version and proxy flags, in that order. They
  // differ from one another, so a registry that mixed them up would fail the field checks.
  newAcRxClass(u"RxBase", u"AcRxObject", 33, 174, 893, &MakeBase, u"RXBASE", u"TestApp", &NameChange);
  // The short form has no versions and no application name; they read back as 0, 0 and empty text.
  newAcRxClass(u"RxLeft", u"RxBase", 0, &MakeLeft, u"RXLEFT");
  // Leaves out the DXF name as well, so this class shows the default for it.
  newAcRxClass(u"RxRight", u"RxBase", 0, &MakeRight);
  // Has no pseudo-constructor, which makes create answer null for this class.
  newAcRxClass(u"RxProtocol", u"AcRxObject");
  // Until this runs, a new class has no parent pointer; tests that pass false look at that state
  // or build the hierarchy themselves.
  if (link) acrxBuildClassHierarchy();
}

// The journal grows until it is cleared, so a test that wants just the lines of one step clears it
// before that step.
std::vector<std::string> Classes() { return kvs::testing::journal("host.classes").lines(); }

TEST(AcRxClasses, RegistrationKeepsEveryFieldAndCreateCallsThePseudoConstructor) {
  RegisterTestClasses(false);
  AcRxClass* base = RxBase::desc();
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(std::u16string(base->name()), u"RxBase");
  EXPECT_EQ(std::u16string(base->dxfName()), u"RXBASE");
  EXPECT_EQ(std::u16string(base->appName()), u"TestApp");
  EXPECT_EQ(base->proxyFlags(), 893);
  // Starting at -1 shows that getClassVersion really wrote both numbers.
  int dwg = -1, maintenance = -1;
  EXPECT_EQ(base->getClassVersion(dwg, maintenance), Acad::eOk);
  EXPECT_EQ(dwg, 33);
  EXPECT_EQ(maintenance, 174);
  EXPECT_EQ(base->constructor(), &MakeBase);
  EXPECT_EQ(base->appNameCallbackPtr(), &NameChange);

  AcRxClass* right = RxRight::desc();
  EXPECT_EQ(std::u16string(right->dxfName()), u"");
  EXPECT_EQ(std::u16string(right->appName()), u"");
  // Overwrites the 33 and 174 left from RxBase, so the sum below is 0 only if both versions were
  // replaced.
  right->getClassVersion(dwg, maintenance);
  EXPECT_EQ(dwg + maintenance + right->proxyFlags(), 0);
  EXPECT_EQ(RxProtocol::desc()->create(), nullptr);  // no pseudo-constructor

  // Earlier tests may have made objects, so the count starts afresh here.
  g_constructed = 0;
  Owned made(right->create());
  EXPECT_EQ(g_constructed, 1);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->isA(), right);
  // The clone is made through the pseudo-constructor too, which is why the count goes from 1 to 2.
  Owned copy(made->clone());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->isA(), right);
  EXPECT_EQ(g_constructed, 2);

  // A line holds name, parent, dwg version, maintenance version, proxy flags, DXF name and
  // application name. Empty names keep their bars, so RxRight ends in two. Neither create nor
  // clone leaves a line in this journal.
  EXPECT_THAT(Classes(), ElementsAre("register RxBase|AcRxObject|33|174|893|RXBASE|TestApp",
                                     "register RxLeft|RxBase|0|0|0|RXLEFT|",
                                     "register RxRight|RxBase|0|0|0||",
                                     "register RxProtocol|AcRxObject|0|0|0||"));
}

TEST(AcRxClasses, NewClassesJoinTheirParentsOnlyWhenTheHierarchyIsRebuilt) {
  RegisterTestClasses(false);
  RxLeft left;
  // The parent's name was given at registration, but the link is made only by the rebuild.
  EXPECT_EQ(RxLeft::desc()->myParent(), nullptr);
  // An object's own class matches without any link; the two tests after it need the parent chain
  // and fail.
  EXPECT_TRUE(left.isKindOf(RxLeft::desc()));
  EXPECT_FALSE(left.isKindOf(RxBase::desc()));
  EXPECT_FALSE(left.isKindOf(AcRxObject::desc()));
  // The host's own classes are linked from the start.
  EXPECT_TRUE(acrxDynamicLinker->isKindOf(AcRxService::desc()));
  EXPECT_TRUE(AcRxDynamicLinker::desc()->isDerivedFrom(AcRxObject::desc()));
  EXPECT_TRUE(acrxClassDictionary->isKindOf(AcRxDictionary::desc()));

  // Drops the four registration lines, so that the exact comparison below sees the rebuild alone.
  kvs::testing::journal("host.classes").clear();
  acrxBuildClassHierarchy();
  // Links come in the order of the names and not of registration: RxProtocol was registered last
  // but is linked before RxRight.
  EXPECT_THAT(Classes(), ElementsAre("build", "link RxBase|AcRxObject", "link RxLeft|RxBase",
                                     "link RxProtocol|AcRxObject", "link RxRight|RxBase"));
  acrxBuildClassHierarchy();  // nothing more to link
  // The second rebuild adds its "build" line and no links, so the five lines become six.
  EXPECT_EQ(Classes().size(), 6u);
  EXPECT_EQ(RxLeft::desc()->myParent(), RxBase::desc());
}

TEST(AcRxClasses, KindTestsAndCastsFollowTheParentChain) {
  // The hierarchy must be linked before the table is built, since the base and root rows depend on
  // parent pointers.
  RegisterTestClasses(true);
  RxBase base;
  RxLeft left;
  RxRight right;
  RxProtocol protocol;
  struct Row {
    const char* name;
    const AcRxObject* object;
    AcRxClass* query;
    bool kind;
  };
  // The last two rows ask about a class descriptor itself. RxLeft::desc() is an object of class
  // AcRxClass, so it is of that kind, but it is not of kind RxBase, although the objects it
  // describes are.
  const Row rows[] = {
      {"left is left", &left, RxLeft::desc(), true},
      {"left is base", &left, RxBase::desc(), true},
      {"left is root", &left, AcRxObject::desc(), true},
      {"left is not right", &left, RxRight::desc(), false},
      {"base is not left", &base, RxLeft::desc(), false},
      {"unrelated", &protocol, RxBase::desc(), false},
      {"null class", &left, nullptr, false},
      {"class is a class", RxLeft::desc(), AcRxClass::desc(), true},
      {"class is not its instances' class", RxLeft::desc(), RxBase::desc(), false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.object->isKindOf(row.query), row.kind);
  }
  // A cast follows the same kind test: a descriptor passes as AcRxClass, while an RxLeft object
  // and null both give null.
  EXPECT_EQ(AcRxClass::cast(RxLeft::desc()), RxLeft::desc());
  EXPECT_EQ(AcRxClass::cast(&left), nullptr);
  EXPECT_EQ(AcRxClass::cast(nullptr), nullptr);
  // The class dictionary is itself an entry of the system registry, and the cast gives back the
  // very object that the global points to.
  EXPECT_EQ(AcRxDictionary::cast(acrxSysRegistry()->at(ACRX_CLASS_DICTIONARY)), acrxClassDictionary);
  EXPECT_EQ(AcRxDictionary::cast(RxBase::desc()), nullptr);
  EXPECT_EQ(AcRxDynamicLinker::cast(acrxServiceDictionary->at(u"DynamicLinker")), acrxDynamicLinker);
}

TEST(AcRxClasses, ClassDictionaryAnswersAndRemovesByName) {
  RegisterTestClasses(false);
  // The registry hands out plain objects, so the entry is cast to use it as a dictionary; the next
  // check proves that it is the expected one.
  auto* dictionary = static_cast<AcRxDictionary*>(acrxSysRegistry()->at(ACRX_CLASS_DICTIONARY));
  ASSERT_EQ(dictionary, acrxClassDictionary);
  EXPECT_EQ(dictionary->at(u"RxLeft"), RxLeft::desc());
  EXPECT_EQ(dictionary->at(u"rxleft"), nullptr);  // names are case-sensitive
  EXPECT_EQ(dictionary->at(nullptr), nullptr);
  EXPECT_EQ(acrxFindAcRxClass(u"AcRxService"), AcRxService::desc());

  // Removing a host class frees its name for a class of the caller's.
  AcRxClass* hostService = AcRxService::desc();
  kvs::testing::journal("host.classes").clear();
  // Removing hands back the entry that was held; a second try finds nothing and answers null.
  EXPECT_EQ(dictionary->remove(u"AcRxService"), hostService);
  EXPECT_EQ(dictionary->remove(u"AcRxService"), nullptr);
  EXPECT_EQ(acrxFindAcRxClass(u"AcRxService"), nullptr);
  AcRxClass* replacement = newAcRxClass(u"AcRxService", u"AcRxObject");
  EXPECT_EQ(acrxFindAcRxClass(u"AcRxService"), replacement);
  EXPECT_TRUE(acrxDynamicLinker->isKindOf(hostService));  // host links are unchanged
  // One remove line for two calls: the one that found nothing is not journaled.
  EXPECT_THAT(Classes(), ElementsAre("remove AcRxService", "register AcRxService|AcRxObject|0|0|0||"));
}

TEST(AcRxClasses, RegisteringAHeldNameAbortsWithClassMismatch) {
  RegisterTestClasses(false);
  AcRxClass* left = RxLeft::desc();
  // One class of the test and two of the host, among them the root, so the rule is shown for both
  // kinds.
  const char16_t* held[] = {u"RxLeft", u"AcRxDictionary", u"AcRxObject"};
  for (const char16_t* name : held) {
    SCOPED_TRACE(kvs::testing::text(name));
    // Cleared on each turn, so the single abort line below also proves that no register line was
    // written for the refused class.
    kvs::testing::journal("host.classes").clear();
    try {
      newAcRxClass(name, u"AcRxObject", 33, 174, 893, &MakeBase, u"OTHER", u"App");
      // Reached only if the registration returns instead of throwing.
      ADD_FAILURE() << "no abort";
    } catch (const AcRxAbort& abort) {
      EXPECT_EQ(abort.message(), u"Class mismatch");
      EXPECT_STREQ(abort.what(), "Class mismatch");
    }
    EXPECT_THAT(Classes(), ElementsAre("abort Class mismatch"));
  }
  // The refused call brought another DXF name and other numbers; the class held before keeps its
  // address and its own DXF name.
  EXPECT_EQ(RxLeft::desc(), left);
  EXPECT_EQ(std::u16string(left->dxfName()), u"RXLEFT");
}

TEST(AcRxClasses, ProtocolExtensionsAreFoundThroughTheParentChain) {
  RegisterTestClasses(false);
  RxProtocol onBase(1), onLeft(2), replaced(3);
  AcRxClass* protocol = RxProtocol::desc();
  // addX answers the extension it displaced: null for the first one, then &replaced when onBase
  // takes its place.
  EXPECT_EQ(RxBase::desc()->addX(protocol, &replaced), nullptr);
  EXPECT_EQ(RxBase::desc()->addX(protocol, &onBase), &replaced);
  RxLeft left;
  RxRight right;
  // The extension sits on RxBase, which RxLeft cannot reach without a parent pointer.
  EXPECT_EQ(left.queryX(protocol), nullptr);  // not linked yet: the class stands alone
  acrxBuildClassHierarchy();

  struct Step {
    const char* name;
    AcRxClass* addTo;  // else delX from delFrom
    AcRxClass* delFrom;
    const AcRxObject* expectedLeft;
    const AcRxObject* expectedRight;
  };
  // The steps build on one another and must stay in this order: the second puts onLeft on RxLeft,
  // the third takes it off again, and the fourth empties RxBase.
  const Step steps[] = {
      {"inherited", nullptr, nullptr, &onBase, &onBase},
      {"nearer wins", RxLeft::desc(), nullptr, &onLeft, &onBase},
      {"removed from the child", nullptr, RxLeft::desc(), &onBase, &onBase},
      {"removed from the parent", nullptr, RxBase::desc(), nullptr, nullptr},
      {"removing again finds none", nullptr, RxBase::desc(), nullptr, nullptr},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    if (step.addTo) step.addTo->addX(protocol, &onLeft);
    if (step.delFrom) step.delFrom->delX(protocol);
    EXPECT_EQ(left.queryX(protocol), step.expectedLeft);
    EXPECT_EQ(left.x(protocol), step.expectedLeft);
    EXPECT_EQ(right.queryX(protocol), step.expectedRight);
    // getX looks at the class alone, while queryX climbs to the parents. In the first step queryX
    // finds onBase for RxLeft, but getX gives null.
    EXPECT_EQ(RxLeft::desc()->getX(protocol), step.expectedLeft == &onLeft ? &onLeft : nullptr);
  }
  EXPECT_EQ(left.queryX(nullptr), nullptr);
  // The journal also holds the registration and link lines, so only the presence of these four is
  // asked for, not their order or number.
  EXPECT_THAT(Classes(), testing::IsSupersetOf({"addX RxBase|RxProtocol", "addX RxLeft|RxProtocol",
                                                "delX RxLeft|RxProtocol", "delX RxBase|RxProtocol"}));
}

TEST(AcRxClasses, DeletedClassesLeaveTheDictionaryAndMayNotBeUsed) {
  RegisterTestClasses(true);
  // The descriptors are kept because desc() finds nothing once the names are deleted.
  AcRxClass* left = RxLeft::desc();
  AcRxClass* base = RxBase::desc();
  // A parent with linked children cannot go first.
  EXPECT_THROW(deleteAcRxClass(base), kvs::testing::StandInMisuse);
  kvs::testing::acknowledgeMisuse();
  // The refused deletion left the class in the dictionary.
  EXPECT_EQ(acrxFindAcRxClass(u"RxBase"), base);

  // Children go first; once both are gone, RxBase has no linked child left and can be deleted.
  deleteAcRxClass(left);
  deleteAcRxClass(RxRight::desc());
  deleteAcRxClass(base);
  EXPECT_EQ(acrxFindAcRxClass(u"RxLeft"), nullptr);
  EXPECT_EQ(acrxFindAcRxClass(u"RxBase"), nullptr);
  EXPECT_THAT(Classes(), testing::IsSupersetOf({"delete RxLeft", "delete RxRight", "delete RxBase"}));
  // The name is free again.
  EXPECT_NE(newAcRxClass(u"RxLeft", u"AcRxObject"), left);

  // The old pointers are used on purpose: each call on a deleted class is reported as misuse, even
  // though the name RxLeft is registered again by now.
  EXPECT_THROW(left->create(), kvs::testing::StandInMisuse);
  EXPECT_THROW(deleteAcRxClass(left), kvs::testing::StandInMisuse);
  EXPECT_THROW(base->addX(RxProtocol::desc(), base), kvs::testing::StandInMisuse);
  kvs::testing::acknowledgeMisuse();
}

TEST(AcRxClasses, UnknownParentAtRebuildIsMisuse) {
  // Registration accepts a parent that does not exist; it is looked up when the hierarchy is
  // built, and that is where the misuse shows.
  newAcRxClass(u"RxOrphan", u"RxNoSuchParent");
  EXPECT_THROW(acrxBuildClassHierarchy(), kvs::testing::StandInMisuse);
  kvs::testing::acknowledgeMisuse();
}

TEST(AcRxClasses, ResetRestoresTheHostsOwnRegistry) {
  RegisterTestClasses(true);
  // Addresses are noted before the registry is disturbed, so that the checks after the reset can
  // tell the same host classes from newly made ones.
  AcRxClass* left = RxLeft::desc();
  AcRxClass* hostDictionary = AcRxDictionary::desc();
  AcRxClass* hostService = AcRxService::desc();
  AcRxClass* protocol = RxProtocol::desc();
  RxProtocol extension;
  // Changes a host class too, not just the dictionary, so the reset has to clear its extensions as
  // well.
  hostService->addX(protocol, &extension);
  acrxClassDictionary->remove(u"AcRxDictionary");
  AcRxClass* hostLinker = AcRxDynamicLinker::desc();
  deleteAcRxClass(hostLinker);
  AcRxService* service = acrxRegisterService(u"TestService");
  ASSERT_NE(service, nullptr);
  // A service name can be held once; the second registration gets null.
  EXPECT_EQ(acrxRegisterService(u"TestService"), nullptr);
  EXPECT_TRUE(acrxServiceIsRegistered(u"TestService"));
  acrxServiceDictionary->remove(u"DynamicLinker");
  // With N host classes at the start, the dictionary now holds N + 4 - 2 = N + 2, so taking off 2
  // gives N. It must be read before the reset.
  const Adesk::UInt32 hostCount = acrxClassDictionary->numEntries() - 2;  // four made, two host gone

  kvs::testing::resetAll();

  EXPECT_EQ(acrxFindAcRxClass(u"RxLeft"), nullptr);
  // The host classes come back at their old addresses, whether they were removed from the
  // dictionary or deleted.
  EXPECT_EQ(acrxFindAcRxClass(u"AcRxDictionary"), hostDictionary);
  EXPECT_EQ(acrxFindAcRxClass(u"AcRxService"), hostService);
  EXPECT_EQ(acrxClassDictionary->numEntries(), hostCount);
  EXPECT_EQ(hostService->getX(protocol), nullptr);
  EXPECT_EQ(acrxFindAcRxClass(u"AcRxDynamicLinker"), hostLinker);
  EXPECT_TRUE(acrxDynamicLinker->isKindOf(hostService));
  EXPECT_FALSE(acrxServiceIsRegistered(u"TestService"));
  EXPECT_EQ(acrxServiceDictionary->at(u"DynamicLinker"), acrxDynamicLinker);
  EXPECT_THROW(left->myParent(), kvs::testing::StandInMisuse);  // the test's classes are retired
  kvs::testing::acknowledgeMisuse();
  // The test's names are free again.
  RegisterTestClasses(true);
  RxLeft object;
  // RxProtocol is a new class by now, and no extension has been added since the reset.
  EXPECT_EQ(object.queryX(RxProtocol::desc()), nullptr);
}

TEST(AcRxClasses, DynamicLinkerCallsAreJournaled) {
  // Its address serves as the application handle; the value is not used.
  int app = 0;
  EXPECT_TRUE(acrxDynamicLinker->unlockApplication(&app));
  EXPECT_TRUE(acrxDynamicLinker->registerAppMDIAware(&app));
  char id[32];
  // Writes the address in lower-case hex without leading zeros, the form the journal lines are
  // compared with. The longest result is 2 + 16 characters and the end mark, well within 32.
  std::snprintf(id, sizeof id, "0x%llx", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(&app)));
  EXPECT_THAT(Classes(), ElementsAre(std::string("unlockApplication ") + id,
                                     std::string("registerAppMDIAware ") + id));
}

}  // namespace KVS_UNITY_ID
}  // namespace
