// Application services the gate reads: the release, themes, long transactions and the property
// extension factory's command properties.
#include <Host/AcDbLongTransaction.h>
#include <Host/AcOpm.h>
#include <Host/AdUiTheme.h>
#include <Host/Testing/AppServicesTesting.h>
#include <Host/Testing/OpmTesting.h>
#include <Host/Testing/HostTesting.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "HostTestObjects.h"

namespace {
namespace KVS_UNITY_ID {

namespace host = kvs::testing::host;

TEST(ReleaseVersionTest, DefaultsTo24AndIsSettable) {
  AcDbHostApplicationServices* services = acdbHostApplicationServices();
  // Comparing pairs shows both numbers at once when the check fails.
  EXPECT_EQ(std::make_pair(services->releaseMajorVersion(), services->releaseMinorVersion()), std::make_pair(24, 0));
  // The releases the old-data conversion tells apart, and one above.
  for (const auto& release : {std::make_pair(15, 0), std::make_pair(16, 0), std::make_pair(16, 1),
                             std::make_pair(16, 2), std::make_pair(25, 1)}) {
    host::setReleaseVersion(release.first, release.second);
    EXPECT_EQ(std::make_pair(services->releaseMajorVersion(), services->releaseMinorVersion()), release);
  }
}

TEST(ThemeTest, PropertyPaletteIsPresentLightWithItsColoursUntilMadeAbsent) {
  // Opts in to the check that takes and releases balance, so the theme taken below has to be
  // released before the test ends.
  host::checkThemeBalanceAtEnd();
  CAdUiThemeManager* manager = GetAdUiThemeManager();
  CAdUiTheme* theme = manager->GetTheme(u"PropertyPalette");
  ASSERT_NE(theme, nullptr);
  EXPECT_FALSE(theme->IsDark());
  // A COLORREF keeps blue in the high byte and red in the low one: 0xD77800 is red 0x00, green
  // 0x78 and blue 0xD7.
  const std::pair<int, COLORREF> colours[] = {{8, 0xF5F5F5}, {15, 0x000000}, {22, 0xD77800}, {25, 0xF7E4CC},
                                              {67, 0xFFFFFF}, {69, 0x6D6D6D}, {72, 0xDCDCDC}, {9, 0}};
  for (const auto& [element, colour] : colours) EXPECT_EQ(theme->GetColor(element), colour) << element;
  EXPECT_EQ(manager->GetTheme(u"propertypalette"), nullptr) << "names keep their case";
  // The lookup under the wrong case gave null and does not count as a take, so one is open.
  EXPECT_EQ(host::openThemeTakes(), 1);

  // The changes are made after the theme was taken and show through the pointer already held.
  host::setThemeDark(u"PropertyPalette", true);
  host::setThemeColor(u"PropertyPalette", 8, 0x202020);
  EXPECT_TRUE(theme->IsDark());
  EXPECT_EQ(theme->GetColor(8), 0x202020u);
  manager->ReleaseTheme(theme);

  host::setThemePresent(u"PropertyPalette", false);
  EXPECT_EQ(manager->GetTheme(u"PropertyPalette"), nullptr);
  // Of three calls to GetTheme one found a theme; the two that answered null are not counted.
  EXPECT_EQ(host::themeTakeCount(), 1);
  EXPECT_EQ(host::openThemeTakes(), 0);
}

TEST(ThemeTest, AnUnreleasedTakeFailsTheOptInCheck) {
  host::checkThemeBalanceAtEnd();
  CAdUiTheme* theme = GetAdUiThemeManager()->GetTheme(u"PropertyPalette");
  bool failed = false;
  // Runs the end checks by hand while the take is still open, so their complaint comes back as
  // text to be searched. rfind from position 0 asks whether a line begins with the prefix.
  for (const std::string& line : kvs::testing::runEndChecks()) failed |= line.rfind("host.theme:", 0) == 0;
  EXPECT_TRUE(failed);
  // Brings the balance back to zero before the test's real end; the second release then has no
  // take to match and is misuse.
  GetAdUiThemeManager()->ReleaseTheme(theme);
  EXPECT_THROW(GetAdUiThemeManager()->ReleaseTheme(theme), kvs::testing::StandInMisuse);
  kvs::testing::acknowledgeMisuse();
}

// The work set of the document's long transaction, read as the iterator gives it.
std::vector<AcDbObjectId> WorkSet(AcApDocument* document, bool includeErased) {
  std::vector<AcDbObjectId> ids;
  // The id leads to a database object, so the transaction has to be opened and cast before its
  // work set can be read.
  const AcDbObjectId id = acapLongTransactionManager->currentLongTransactionFor(document);
  AcDbObject* object = nullptr;
  EXPECT_EQ(acdbOpenObject(object, id, AcDb::kForRead), Acad::eOk);
  AcDbLongTransaction* transaction = AcDbLongTransaction::cast(object);
  EXPECT_NE(transaction, nullptr);
  if (!transaction) return ids;
  AcDbLongTransWorkSetIterator* iterator = nullptr;
  EXPECT_EQ(transaction->newWorkSetIterator(iterator, includeErased), Acad::eOk);
  // Ids are collected in the iterator's order, which the callers compare exactly.
  for (iterator->start(); !iterator->done(); iterator->step()) ids.push_back(iterator->objectId());
  // The iterator belongs to the caller and is deleted before the transaction is closed.
  delete iterator;
  object->close();
  return ids;
}

TEST(LongTransactionTest, AnswersTheWorkSetWithErasedObjectsOnlyWhenAsked) {
  AcApDocument* document = host::openDocument();
  ASSERT_NE(document, nullptr);
  EXPECT_TRUE(acapLongTransactionManager->currentLongTransactionFor(document).isNull());

  host::setDocumentWriteLocks(document, 1);
  AcDbObjectId ids[3];
  for (AcDbObjectId& id : ids) id = host::AddClosed(document->database(), new host::PlainEntity);
  // The middle object is erased, so the shorter answer also shows that the order of the other two
  // is kept.
  AcDbObject* object = nullptr;
  ASSERT_EQ(acdbOpenObject(object, ids[1], AcDb::kForWrite), Acad::eOk);
  ASSERT_EQ(object->erase(), Acad::eOk);
  object->close();

  // The erased object goes into the work set as well; whether it appears is decided later by the
  // iterator's flag.
  host::beginLongTransaction(document, {ids[0], ids[1], ids[2]});
  EXPECT_EQ(WorkSet(document, true), (std::vector<AcDbObjectId>{ids[0], ids[1], ids[2]}));
  EXPECT_EQ(WorkSet(document, false), (std::vector<AcDbObjectId>{ids[0], ids[2]}));

  host::endLongTransaction(document);
  EXPECT_TRUE(acapLongTransactionManager->currentLongTransactionFor(document).isNull());
}

// A counted property that answers one extra interface.
class FakeProperty final : public IDynamicProperty {
 public:
  explicit FakeProperty(REFIID extra) : m_extra(extra) {}
  // Follows the COM rules: the out pointer is null on failure, and a successful answer carries a
  // reference that the caller must release.
  HRESULT QueryInterface(REFIID riid, void** object) override {
    *object = nullptr;
    if (riid != IID_IUnknown && riid != IID_IDynamicProperty && riid != m_extra) return E_NOINTERFACE;
    *object = this;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++m_refs; }
  // Deletes nothing at zero, because the tests keep these objects on the stack and read the count
  // afterwards.
  ULONG Release() override { return --m_refs; }
  ULONG refs() const { return m_refs; }
  KVS_DYNAMIC_PROPERTY_NOT_IMPLEMENTED

 private:
  IID m_extra;
  // The 1 stands for the test's own hold, so a count back at 1 means that everyone else has let
  // go.
  ULONG m_refs = 1;
};

TEST(PropertyExtensionTest, ACommandsManagerHandsOutItsPropertiesByIndex) {
  constexpr IID kPlatformProperty = {
      0x0C3DBB24, 0x03F4, 0x43CA, {0xB7, 0x3D, 0x6C, 0xE6, 0x30, 0x3E, 0xA8, 0x93}};
  OPMPropertyExtensionFactory* factory = GET_OPMEXTENSION_CREATE_PROTOCOL();
  ASSERT_NE(factory, nullptr);
  EXPECT_EQ(factory->CreateOPMCommandProtocol(u""), nullptr);
  OPMPropertyExtension* protocol = factory->CreateOPMCommandProtocol(u"KVMOVE", 0);
  ASSERT_NE(protocol, nullptr);
  EXPECT_EQ(factory->CreateOPMCommandProtocol(u"kvMove"), protocol) << "one protocol per name, any case";
  IPropertyManager* empty = protocol->GetPropertyManager();
  ASSERT_NE(empty, nullptr) << "every command has a manager";
  // Starts at -1 so that the 0 below must have been written by the call.
  LONG none = -1;
  EXPECT_EQ(empty->GetDynamicPropertyCount(&none), S_OK);
  EXPECT_EQ(none, 0);

  // Declared outside the block to outlive plain; its extra interface is what sets it apart, since
  // plain names IID_IUnknown, which it answers anyway.
  FakeProperty platform(kPlatformProperty);
  {
    FakeProperty plain(IID_IUnknown);
    // The null in the middle counts as an entry: the manager reports 3 and fails at index 1 with
    // E_FAIL, while index 3 lies past the end and gets E_INVALIDARG.
    host::setCommandProperties(u"kvmove", {&plain, nullptr, &platform});
    IPropertyManager* manager = protocol->GetPropertyManager();
    ASSERT_NE(manager, nullptr);
    LONG count = 0;
    ASSERT_EQ(manager->GetDynamicPropertyCount(&count), S_OK);
    EXPECT_EQ(count, 3);

    IDynamicProperty* property = nullptr;
    EXPECT_EQ(manager->GetDynamicProperty(1, &property), E_FAIL) << "an entry that cannot be read";
    EXPECT_EQ(property, nullptr);
    EXPECT_EQ(manager->GetDynamicProperty(3, &property), E_INVALIDARG);
    ASSERT_EQ(manager->GetDynamicProperty(2, &property), S_OK);
    EXPECT_EQ(property, &platform);
    void* asPlatform = nullptr;
    EXPECT_EQ(property->QueryInterface(kPlatformProperty, &asPlatform), S_OK);
    // Two references were handed out, one by QueryInterface and one by GetDynamicProperty. Both
    // must go back, or the count checked after the block would stay above 1.
    static_cast<IUnknown*>(asPlatform)->Release();
    property->Release();
    // Must happen before plain leaves its block, as the manager still holds a pointer to it. The
    // name is spelled differently from the call that set the list and still reaches the same
    // command.
    host::setCommandProperties(u"KVMOVE", {});
    EXPECT_EQ(plain.refs(), 1u) << "the manager released what it held";
  }
  EXPECT_EQ(platform.refs(), 1u);
  // Setting an empty list takes the manager away, unlike the command at the start, which had an
  // empty manager before anything was set.
  EXPECT_EQ(protocol->GetPropertyManager(), nullptr);
}

// Properties added to and removed from a command's manager, each journaled with the command, and the
// document manager's notice of the document a property page belongs to.
TEST(PropertyExtensionTest, AManagerTakesAndGivesBackProperties) {
  host::giveCommandPropertyManager(u"kvWall");
  IPropertyManager* manager = GET_OPMEXTENSION_CREATE_PROTOCOL()->CreateOPMCommandProtocol(u"KVWALL")->GetPropertyManager();
  ASSERT_NE(manager, nullptr);
  FakeProperty first(IID_IUnknown), second(IID_IUnknown);
  // Drops what the setup may have written, since the journal is compared in full at the end.
  kvs::testing::journal("host.opm").clear();
  EXPECT_EQ(manager->AddProperty(&first), S_OK);
  EXPECT_EQ(manager->AddProperty(&second), S_OK);
  EXPECT_EQ(manager->AddProperty(&first), E_INVALIDARG) << "already held";
  EXPECT_EQ(manager->AddProperty(nullptr), E_INVALIDARG);
  // One reference is the test's own and one the manager's; the refused second AddProperty took
  // none.
  EXPECT_EQ(first.refs(), 2u);
  // The list keeps the order in which the properties were added.
  EXPECT_EQ(host::commandProperties(u"kvwall"), (std::vector<IDynamicProperty*>{&first, &second}));
  EXPECT_EQ(manager->RemoveProperty(&first), S_OK);
  EXPECT_EQ(manager->RemoveProperty(&first), E_INVALIDARG) << "no longer held";
  EXPECT_EQ(first.refs(), 1u);
  EXPECT_EQ(host::commandProperties(u"KVWALL"), std::vector<IDynamicProperty*>{&second});
  EXPECT_EQ(acDocManagerSetPropertyDocument(nullptr), Acad::eInvalidInput);
  AcApDocument* document = host::openDocument(u"Plan.dwg");
  EXPECT_EQ(acDocManagerSetPropertyDocument(document), Acad::eOk);
  // Calls are journaled whether they succeed or not: four AddProperty lines for two that were
  // taken, and two RemoveProperty lines for one that was held. A null document is written as
  // "null".
  EXPECT_EQ(kvs::testing::journal("host.opm").lines(),
            (std::vector<std::string>{"AddProperty KVWALL ", "AddProperty KVWALL ", "AddProperty KVWALL ",
                                      "AddProperty KVWALL ", "RemoveProperty KVWALL ", "RemoveProperty KVWALL ",
                                      "SetPropertyDocument null", "SetPropertyDocument Plan.dwg"}));
  host::closeDocument(document);
  // The manager still holds second, so the list is emptied before that object goes out of scope.
  host::setCommandProperties(u"KVWALL", {});
  EXPECT_EQ(second.refs(), 1u);
}

}  // namespace KVS_UNITY_ID
}  // namespace
