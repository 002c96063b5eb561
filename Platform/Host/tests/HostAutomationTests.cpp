// The host's automation model (application, menu groups, toolbars, support path) and the property
// palette's per-instance property sources and per-class source names.
#include <Host/AcAutomation.h>
#include <Host/AcDbDimensions.h>
#include <Host/AcOpm.h>
#include <Host/AcSupportPath.h>
#include <Host/Testing/AppServicesTesting.h>
#include <Host/Testing/AutomationTesting.h>
#include <Host/Testing/SupportPathTesting.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

namespace host = kvs::testing::host;
using ::testing::ElementsAre;

// Packs a position, counted from 0, the way a collection's Item expects it. A VT_I4 variant owns
// nothing, so callers need no VariantClear.
VARIANT Index(LONG index) {
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_I4;
  value.lVal = index;
  return value;
}

// Takes the text of a BSTR and frees it.
std::u16string Take(BSTR text) {
  // A null BSTR stands for empty text, and SysFreeString accepts null. The copy must come before
  // the free.
  std::u16string value = text ? text : u"";
  SysFreeString(text);
  return value;
}

// Every object of the model, each held once and released at the end.
struct Objects {
  // Walks the model from the application down; each getter hands out a reference that this struct
  // must give back.
  IAcadApplication* application = nullptr;
  IAcadMenuGroups* groups = nullptr;
  IAcadMenuGroup* group = nullptr;
  IAcadToolbars* toolbars = nullptr;
  IAcadToolbar* toolbar = nullptr;
  IAcadPreferences* preferences = nullptr;
  IAcadPreferencesFiles* files = nullptr;

  Objects() {
    // A menu group with at least one toolbar must have been added before, because the steps below
    // take item 0 of both collections and call through the result.
    application = AcadGetIDispatch(FALSE);
    EXPECT_EQ(application->get_MenuGroups(&groups), S_OK);
    EXPECT_EQ(groups->Item(Index(0), &group), S_OK);
    EXPECT_EQ(group->get_Toolbars(&toolbars), S_OK);
    EXPECT_EQ(toolbars->Item(Index(0), &toolbar), S_OK);
    EXPECT_EQ(application->get_Preferences(&preferences), S_OK);
    EXPECT_EQ(preferences->get_Files(&files), S_OK);
  }
  ~Objects() {
    // Released from the inner objects outwards, with the application last. The null check covers a
    // step that gave no object.
    for (IUnknown* object : std::initializer_list<IUnknown*>{files, preferences, toolbar, toolbars, group, groups,
                                                              application})
      if (object) object->Release();
  }
};

TEST(AutomationTest, MenuGroupsToolbarsAndTheSupportPathAnswerWhatTheTestScripted) {
  // Added first, so it has index 0 and Kavrix has index 1. A lookup by name that merely took the
  // first group would be noticed.
  host::addMenuGroup(u"Other", {{u"X", u"ID_X", true}});
  const int group = host::addMenuGroup(u"Kavrix", {{u"Draw", u"ID_Draw", false}, {u"Edit", u"ID_Edit", true}});
  host::setSupportPath(u"/a;/b");
  IAcadApplication* application = AcadGetIDispatch(TRUE);
  ASSERT_NE(application, nullptr);
  IAcadMenuGroups* groups = nullptr;
  ASSERT_EQ(application->get_MenuGroups(&groups), S_OK);
  LONG count = 0;
  EXPECT_EQ(groups->get_Count(&count), S_OK);
  EXPECT_EQ(count, 2);

  VARIANT name;
  VariantInit(&name);
  name.vt = VT_BSTR;
  // The variant owns this string; VariantClear frees it and leaves the variant empty, which is why
  // vt is set again for the next name.
  name.bstrVal = SysAllocString(u"KAVRIX");
  IAcadMenuGroup* byName = nullptr;
  ASSERT_EQ(groups->Item(name, &byName), S_OK) << "names ignore case";
  VariantClear(&name);
  BSTR text = nullptr;
  EXPECT_EQ(byName->get_Name(&text), S_OK);
  EXPECT_EQ(Take(text), u"Kavrix");

  name.vt = VT_BSTR;
  name.bstrVal = SysAllocString(u"Missing");
  // A value that is not null and is never followed: it makes visible that a failed Item writes
  // null.
  IAcadMenuGroup* missing = reinterpret_cast<IAcadMenuGroup*>(1);
  EXPECT_EQ(groups->Item(name, &missing), E_INVALIDARG);
  EXPECT_EQ(missing, nullptr);
  VariantClear(&name);
  // Two groups have the indexes 0 and 1, so 2 is the first one out of range.
  EXPECT_EQ(groups->Item(Index(2), &missing), E_INVALIDARG);

  IAcadToolbars* toolbars = nullptr;
  ASSERT_EQ(byName->get_Toolbars(&toolbars), S_OK);
  EXPECT_EQ(toolbars->get_Count(&count), S_OK);
  EXPECT_EQ(count, 2);
  IAcadToolbar* draw = nullptr;
  ASSERT_EQ(toolbars->Item(Index(0), &draw), S_OK);
  EXPECT_EQ(draw->get_TagString(&text), S_OK);
  EXPECT_EQ(Take(text), u"ID_Draw");
  // Starts as the opposite of the expected answer, so a getter that writes nothing is caught.
  VARIANT_BOOL visible = VARIANT_TRUE;
  EXPECT_EQ(draw->get_Visible(&visible), S_OK);
  EXPECT_EQ(visible, VARIANT_FALSE);
  int left = -1, top = -1;
  EXPECT_EQ(draw->get_Left(&left), S_OK);
  EXPECT_EQ(draw->get_Top(&top), S_OK);
  // The top comes before the left. Both start at 0, so this asks for top 40 and left 30 in 1 row,
  // as the model and the journal show below.
  EXPECT_EQ(draw->Float(top + 40, left + 30, 1), S_OK);
  // VARIANT_TRUE is -1, which is the number the journal line shows.
  EXPECT_EQ(draw->put_Visible(VARIANT_TRUE), S_OK);

  IAcadPreferences* preferences = nullptr;
  IAcadPreferencesFiles* files = nullptr;
  ASSERT_EQ(application->get_Preferences(&preferences), S_OK);
  ASSERT_EQ(preferences->get_Files(&files), S_OK);
  EXPECT_EQ(files->get_SupportPath(&text), S_OK);
  EXPECT_EQ(Take(text), u"/a;/b");
  // An in parameter stays the caller's, so the string is freed after the call.
  BSTR path = SysAllocString(u"/a;/b;/c");
  EXPECT_EQ(files->put_SupportPath(path), S_OK);
  SysFreeString(path);
  for (IUnknown* object : std::initializer_list<IUnknown*>{files, preferences, draw, toolbars, byName, groups, application})
    object->Release();

  // Read after every interface is released: the changes live in the scripted model, not in the
  // objects handed out. Item 1, the Edit toolbar, was not touched and must show it.
  const std::vector<host::AutomationToolbar> now = host::menuGroupToolbars(group);
  EXPECT_TRUE(now[0].visible);
  EXPECT_TRUE(now[0].floating);
  EXPECT_EQ(now[0].left, 30);
  EXPECT_EQ(now[0].top, 40);
  EXPECT_EQ(now[0].floatRows, 1);
  EXPECT_TRUE(now[1].visible);
  EXPECT_FALSE(now[1].floating);
  std::u16string read;
  EXPECT_EQ(kvs::standin::host::readSupportPath(read), kvs::standin::host::SupportPathStep::kNone);
  EXPECT_EQ(read, u"/a;/b;/c") << "the read and the write share the model";
  EXPECT_EQ(host::supportPath(), u"/a;/b;/c");

  const std::vector<std::string> lines = kvs::testing::journal("host.automation").lines();
  // Only the first five calls are compared in order; the later ones are looked for wherever they
  // stand.
  EXPECT_THAT(std::vector<std::string>(lines.begin(), lines.begin() + 5),
              ElementsAre("AcadGetIDispatch", "get_MenuGroups Application", "get_Count MenuGroups",
                          "Item MenuGroups KAVRIX", "get_Name MenuGroup Kavrix"));
  EXPECT_THAT(lines, ::testing::Contains("Float Toolbar Kavrix/Draw 40 30 1"));
  EXPECT_THAT(lines, ::testing::Contains("put_Visible Toolbar Kavrix/Draw -1"));
  EXPECT_THAT(lines, ::testing::Contains("put_SupportPath Files /a;/b;/c"));
}

// Each member fails alone when its point fires for its interface: the answer is the point's status
// (0: E_FAIL), the out value is empty, nothing changes and the call is journaled as failed.
TEST(AutomationTest, EveryMemberIsAFaultPointKeyedByItsInterface) {
  // One group with one hidden toolbar is the least that Objects needs, and hidden is the state the
  // failing calls must leave.
  host::addMenuGroup(u"Kavrix", {{u"Draw", u"ID_Draw", false}});
  host::setSupportPath(u"/a");
  struct Case {
    // The member's name, which becomes the last part of the fault point's name.
    const char* point;
    // The interface the point is limited to. Setters have a key of their own ending in .put, so
    // reading and writing the same property fail separately.
    const char* key;
    std::function<HRESULT(Objects&)> call;
  };
  // Several rows start the out value at 5 or VARIANT_TRUE and expect 0 or VARIANT_FALSE after the
  // failure, so clearing it is part of the contract.
  const Case cases[] = {
      {"MenuGroups", "Application", [](Objects& o) { IAcadMenuGroups* g = nullptr; HRESULT hr = o.application->get_MenuGroups(&g); EXPECT_EQ(g, nullptr); return hr; }},
      {"Preferences", "Application", [](Objects& o) { IAcadPreferences* p = nullptr; HRESULT hr = o.application->get_Preferences(&p); EXPECT_EQ(p, nullptr); return hr; }},
      {"Count", "MenuGroups", [](Objects& o) { LONG n = 5; HRESULT hr = o.groups->get_Count(&n); EXPECT_EQ(n, 0); return hr; }},
      {"Item", "MenuGroups", [](Objects& o) { IAcadMenuGroup* g = nullptr; return o.groups->Item(Index(0), &g); }},
      {"Name", "MenuGroup", [](Objects& o) { BSTR b = nullptr; HRESULT hr = o.group->get_Name(&b); EXPECT_EQ(b, nullptr); return hr; }},
      {"Toolbars", "MenuGroup", [](Objects& o) { IAcadToolbars* t = nullptr; return o.group->get_Toolbars(&t); }},
      {"Count", "Toolbars", [](Objects& o) { LONG n = 5; HRESULT hr = o.toolbars->get_Count(&n); EXPECT_EQ(n, 0); return hr; }},
      {"Item", "Toolbars", [](Objects& o) { IAcadToolbar* t = nullptr; return o.toolbars->Item(Index(0), &t); }},
      {"Name", "Toolbar", [](Objects& o) { BSTR b = nullptr; return o.toolbar->get_Name(&b); }},
      {"TagString", "Toolbar", [](Objects& o) { BSTR b = nullptr; return o.toolbar->get_TagString(&b); }},
      {"Visible", "Toolbar", [](Objects& o) { VARIANT_BOOL v = VARIANT_TRUE; HRESULT hr = o.toolbar->get_Visible(&v); EXPECT_EQ(v, VARIANT_FALSE); return hr; }},
      {"Visible", "Toolbar.put", [](Objects& o) { return o.toolbar->put_Visible(VARIANT_TRUE); }},
      {"Left", "Toolbar", [](Objects& o) { int v = 5; HRESULT hr = o.toolbar->get_Left(&v); EXPECT_EQ(v, 0); return hr; }},
      {"Top", "Toolbar", [](Objects& o) { int v = 5; return o.toolbar->get_Top(&v); }},
      {"Float", "Toolbar", [](Objects& o) { return o.toolbar->Float(1, 2, 1); }},
      {"Files", "Preferences", [](Objects& o) { IAcadPreferencesFiles* f = nullptr; return o.preferences->get_Files(&f); }},
      {"SupportPath", "Files", [](Objects& o) { BSTR b = nullptr; return o.files->get_SupportPath(&b); }},
      {"SupportPath", "Files.put", [](Objects& o) { BSTR b = SysAllocString(u"/x"); HRESULT hr = o.files->put_SupportPath(b); SysFreeString(b); return hr; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.point) + " " + c.key);
    // Built before the fault is armed, because its constructor calls some of the same members. Its
    // calls are then cleared from the journal, leaving only the one under test.
    Objects objects;
    kvs::testing::journal("host.automation").clear();
    // Fails the first matching call only.
    kvs::testing::faults().failNth(std::string("host.automation.") + c.point, 1, 0, c.key);
    EXPECT_EQ(c.call(objects), E_FAIL);
    // Fatal, since the next line reads entry 0.
    ASSERT_EQ(kvs::testing::journal("host.automation").size(), 1u);
    EXPECT_THAT(kvs::testing::journal("host.automation").lines()[0], ::testing::EndsWith(" failed"));
    // Leaves no armed point for the constructor of the next row's objects.
    kvs::testing::faults().clear();
  }
  // After all rows the toolbar and the path are as set up, so the failed Float, put_Visible and
  // put_SupportPath changed nothing.
  const host::AutomationToolbar toolbar = host::menuGroupToolbars(0)[0];
  EXPECT_FALSE(toolbar.visible);
  EXPECT_FALSE(toolbar.floating);
  EXPECT_EQ(host::supportPath(), u"/a");

  // A keyed point leaves the other interfaces' member alone; the status armed is the answer.
  Objects objects;
  // Menu groups and toolbars share the point Count; only the key tells them apart.
  kvs::testing::faults().failAlways("host.automation.Count", E_ACCESSDENIED, "Toolbars");
  LONG count = 0;
  EXPECT_EQ(objects.groups->get_Count(&count), S_OK);
  EXPECT_EQ(objects.toolbars->get_Count(&count), E_ACCESSDENIED);
}

TEST(AutomationTest, MissingApplicationObjectLeavesTheSupportPathReadable) {
  host::setSupportPath(u"/a");
  host::setAutomationApplicationPresent(false);
  EXPECT_EQ(AcadGetIDispatch(FALSE), nullptr);
  std::u16string path;
  // The read does not go through AcadGetIDispatch: the journal below shows it starting at
  // get_Preferences, with no line for the application.
  EXPECT_EQ(kvs::standin::host::readSupportPath(path), kvs::standin::host::SupportPathStep::kNone);
  EXPECT_EQ(path, u"/a");
  host::setAutomationApplicationPresent(true);
  // Armed for one call, so the next request gets the object again.
  kvs::testing::faults().failNth("host.automation.Application", 1);
  EXPECT_EQ(AcadGetIDispatch(FALSE), nullptr);
  IAcadApplication* application = AcadGetIDispatch(FALSE);
  ASSERT_NE(application, nullptr);
  application->Release();
  // The first "none" is from the absent object, the second from the fault; both look the same to a
  // caller.
  EXPECT_THAT(kvs::testing::journal("host.automation").lines(),
              ElementsAre("AcadGetIDispatch none", "get_Preferences Application", "get_Files Preferences",
                          "get_SupportPath Files", "AcadGetIDispatch none", "AcadGetIDispatch"));
}

// A property source counting its references.
class CountedSource final : public IPropertySource {
 public:
  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    // Refused interfaces leave the out pointer null, as it was cleared just above.
    if (riid != IID_IUnknown && riid != IID_IPropertySource) return E_NOINTERFACE;
    *object = this;
    // The pointer handed out counts as a new reference that the receiver must release.
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs; }
  // Does not delete at 0: the sources live on the test's stack, and the count stays readable after
  // the last release.
  ULONG Release() override { return --refs; }
  HRESULT get_Name(BSTR* name) override {
    if (!name) return E_POINTER;
    *name = SysAllocString(u"KvPropertySource");
    return S_OK;
  }
  HRESULT GetProperties(IUnknown*, VARIANT*) override { return E_NOTIMPL; }
  // Starts at 1 for the test's own hold, so 2 means that the registry holds one reference.
  ULONG refs = 1;
};

TEST(PerInstancePropertyTest, SourcesAreHeldUnderANameUntilRemoved) {
  OPMPerInstancePropertySources* sources = GET_OPM_PERINSTANCE_SOURCES();
  ASSERT_NE(sources, nullptr);
  CountedSource source, other;
  EXPECT_TRUE(sources->AddPropertySourceAPI(u"KvPropertySource", &source));
  EXPECT_EQ(source.refs, 2u);
  EXPECT_FALSE(sources->AddPropertySourceAPI(u"KvPropertySource", &other)) << "a name held";
  EXPECT_FALSE(sources->AddPropertySourceAPI(u"", &other));
  EXPECT_FALSE(sources->AddPropertySourceAPI(u"Other", nullptr));
  host::refusePropertySources(true);
  EXPECT_FALSE(sources->AddPropertySourceAPI(u"Other", &other));
  host::refusePropertySources(false);
  // Three refused calls were given this source, for a name in use, an empty name and the refusal
  // switch. None of them kept a reference.
  EXPECT_EQ(other.refs, 1u);
  // Lends the pointer without a reference for the caller: after this call the removal alone brings
  // the count from 2 back to 1.
  EXPECT_EQ(sources->GetPropertySourceAPI(u"KvPropertySource"), &source);
  EXPECT_THAT(host::propertySourceNames(), ElementsAre(u"KvPropertySource"));

  EXPECT_TRUE(sources->RemovePropertySourceAPI(u"KvPropertySource"));
  EXPECT_EQ(source.refs, 1u);
  EXPECT_FALSE(sources->RemovePropertySourceAPI(u"KvPropertySource"));
  // The empty name leaves two spaces in its line. Refusals are journaled alike whatever the
  // reason.
  EXPECT_THAT(kvs::testing::journal("host.opm").lines(),
              ElementsAre("AddPropertySourceAPI KvPropertySource accepted",
                          "AddPropertySourceAPI KvPropertySource refused", "AddPropertySourceAPI  refused",
                          "AddPropertySourceAPI Other refused", "AddPropertySourceAPI Other refused",
                          "RemovePropertySourceAPI KvPropertySource removed",
                          "RemovePropertySourceAPI KvPropertySource absent"));

  // The name is free again after its removal, so the same source can be added once more.
  EXPECT_TRUE(sources->AddPropertySourceAPI(u"KvPropertySource", &source));
  // Has to come before the source goes out of scope, or the registry would hold a pointer to a
  // dead object.
  kvs::testing::resetAll();
  EXPECT_EQ(source.refs, 1u) << "the reset releases what a test left";
  EXPECT_TRUE(host::propertySourceNames().empty());
}

TEST(PerInstancePropertyTest, ClassExtensionsListSourceNamesPerClass) {
  // A class made for this test and deleted at its end.
  AcRxClass* platformClass = newAcRxClass(u"kvsDbObject", u"AcDbEntity");
  OPMPerInstancePropertyExtension* objects = GET_OPM_PERINSTANCE_EXTENSION_PROTOCOL(platformClass);
  OPMPerInstancePropertyExtension* dimensions = GET_OPM_PERINSTANCE_EXTENSION_PROTOCOL(AcDbDimension::desc());
  ASSERT_NE(objects, nullptr);
  ASSERT_NE(dimensions, nullptr);
  EXPECT_NE(objects, dimensions);
  // Asking again gives the same object, so names added through one pointer are seen through the
  // other.
  EXPECT_EQ(GET_OPM_PERINSTANCE_EXTENSION_PROTOCOL(AcDbDimension::desc()), dimensions) << "one per class";
  EXPECT_TRUE(objects->AddObjectPropertySourceName(u"KvPropertySource"));
  EXPECT_FALSE(objects->AddObjectPropertySourceName(u"KvPropertySource"));
  EXPECT_FALSE(objects->AddObjectPropertySourceName(u""));
  // The same name is accepted here because each class keeps its own list; a duplicate is refused
  // only within one class.
  EXPECT_TRUE(dimensions->AddObjectPropertySourceName(u"KvPropertySource"));
  EXPECT_THAT(host::classPropertySourceNames(u"kvsDbObject"), ElementsAre(u"KvPropertySource"));
  EXPECT_TRUE(objects->RemoveObjectPropertySourceName(u"KvPropertySource"));
  EXPECT_FALSE(objects->RemoveObjectPropertySourceName(u"KvPropertySource"));
  EXPECT_TRUE(host::classPropertySourceNames(u"kvsDbObject").empty());
  // Removing the name from the other class left this list as it was.
  EXPECT_THAT(host::classPropertySourceNames(u"AcDbDimension"), ElementsAre(u"KvPropertySource"));
  deleteAcRxClass(platformClass);
}

}  // namespace KVS_UNITY_ID
}  // namespace
