// The property palette set over COM, the base-object interface of entity automation objects and the
// property sources a class reads.
#include <Host/AcAutomation.h>
#include <Host/AcOpm.h>
#include <Host/Testing/AppServicesTesting.h>
#include <Host/Testing/AutomationTesting.h>
#include <Host/Testing/HostTesting.h>
#include <Host/Testing/OpmTesting.h>

#include <Windows/ComClasses.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>
#include <Windows/SafeArray.h>
#include <Windows/Testing/ComTesting.h>

#include "HostTestObjects.h"

namespace {
namespace KVS_UNITY_ID {

namespace host = kvs::testing::host;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Walks the palette set as a refresh does, releasing each object at once; answers the step reached.
std::string Refresh() {
  IOpmPaletteSet* set = nullptr;
  // The set is asked for through the registered class, so a revoked registration ends the walk
  // here with "no set" and nothing to release.
  if (CoCreateInstance(CLSID_OpmPaletteSet, nullptr, CLSCTX_INPROC_SERVER, IID_IOpmPaletteSet,
                       reinterpret_cast<void**>(&set)) != S_OK)
    return "no set";
  // The index starts at -1, so a call that left it unwritten would read as no current palette.
  LONG index = -1;
  EXPECT_EQ(set->GetCurrentIndex(&index), S_OK);
  IOpmPalette* palette = nullptr;
  // A negative index means no current palette, and GetPalette is then not called at all. The
  // journal of that case therefore holds the slot12 line alone.
  if (index >= 0) set->GetPalette(index, &palette);
  IOpmPaletteGrid* grid = nullptr;
  if (palette) palette->GetGrid(&grid);
  if (grid) {
    // The three arguments appear in the journal as "PaletteGrid slot7 0 0 128", so changing them
    // here means changing the expected line too.
    EXPECT_EQ(grid->Refresh(0, 0, 128), S_OK);
  }
  // The furthest pointer obtained names the step. With index 0 and a null palette the grid is null
  // as well, so the chain falls through to index >= 0 and gives "no palette".
  const std::string reached = grid         ? "refreshed"
                              : palette    ? "no grid"
                              : index >= 0 ? "no palette"
                                           : "no index";
  // Each pointer owns one reference and is released only if it was obtained. Leaving one out would
  // show up in the callers as a live palette object.
  if (grid) grid->Release();
  if (palette) palette->Release();
  set->Release();
  return reached;
}

// Each row switches off one step of the walk and expects both the word Refresh answers and the
// exact calls made, so a call made past the missing step fails the row. The journal names calls by
// slot: slot12 is GetCurrentIndex, slot6 GetPalette, slot5 GetGrid and slot7 the grid's Refresh.
TEST(OpmPaletteSetTest, RefreshWalksTheSetAndStopsAtEachMissingStep) {
  struct Case {
    const char* name;
    LONG index;
    bool palette, grid;
    const char* reached;
    std::vector<std::string> journal;
  };
  const Case cases[] = {
      {"the whole walk",
       2,
       true,
       true,
       "refreshed",
       {"PaletteSet slot12 2", "PaletteSet slot6 2", "Palette slot5", "PaletteGrid slot7 0 0 128"}},
      {"no current palette", -1, true, true, "no index", {"PaletteSet slot12 -1"}},
      {"no palette", 0, false, true, "no palette", {"PaletteSet slot12 0", "PaletteSet slot6 0"}},
      {"no inner object",
       0,
       true,
       false,
       "no grid",
       {"PaletteSet slot12 0", "PaletteSet slot6 0", "Palette slot5"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The journal gathers lines across rows, so it is emptied before each walk. Otherwise the
    // second row would also see the four lines of the first.
    kvs::testing::journal("host.opm").clear();
    host::setCurrentPaletteIndex(c.index);
    host::setPalettePresent(c.palette);
    host::setPaletteGridPresent(c.grid);
    EXPECT_EQ(Refresh(), c.reached);
    EXPECT_THAT(kvs::testing::journal("host.opm").lines(), ElementsAreArray(c.journal));
    EXPECT_EQ(host::livePaletteObjects(), 0) << "every object released";
  }
}

// Works on the set directly, without Refresh: which interfaces it answers, what its out parameters
// hold after a refusal, and that even refused calls reach the journal.
TEST(OpmPaletteSetTest, ObjectsAnswerTheirInterfacesAndPlaceholdersAreJournaled) {
  IUnknown* unknown = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_OpmPaletteSet, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                             reinterpret_cast<void**>(&unknown)),
            S_OK);
  IOpmPaletteSet* set = nullptr;
  ASSERT_EQ(unknown->QueryInterface(IID_IOpmPaletteSet, reinterpret_cast<void**>(&set)), S_OK);
  // Starts as a non-null address, so finding null afterwards proves the refused query wrote it.
  void* other = &other;
  EXPECT_EQ(unknown->QueryInterface(IID_IOpmPalette, &other), E_NOINTERFACE);
  EXPECT_EQ(other, nullptr);
  // Two interface pointers are held, but they lead to one object, so the count is 1 and not 2.
  EXPECT_EQ(host::livePaletteObjects(), 1);
  EXPECT_EQ(set->_slot9(), E_NOTIMPL);
  // Again a non-null start value. It is never dereferenced and only shows that GetPalette clears
  // its out parameter when it fails.
  auto* palette = reinterpret_cast<IOpmPalette*>(&other);
  EXPECT_EQ(set->GetPalette(1, &palette), E_FAIL) << "no palette outside the current index";
  EXPECT_EQ(palette, nullptr);
  // The null pointer is refused, yet the call is still journaled with the current index, which
  // gives the last expected line "PaletteSet slot12 -1".
  EXPECT_EQ(set->GetCurrentIndex(nullptr), E_POINTER);
  // CoCreateInstance and QueryInterface each gave a reference, so both pointers must be released
  // before the live count can reach 0.
  unknown->Release();
  set->Release();
  EXPECT_EQ(host::livePaletteObjects(), 0);
  // The two QueryInterface calls leave no line; the three lines are the placeholder, the failed
  // GetPalette(1) and the null GetCurrentIndex, in call order.
  EXPECT_THAT(kvs::testing::journal("host.opm").lines(),
              ElementsAre("PaletteSet slot9", "PaletteSet slot6 1", "PaletteSet slot12 -1"));
}

TEST(OpmPaletteSetTest, TheHostResetRegistersTheClassAgain) {
  // Without its registration the class cannot be created, which is the one way to reach the "no
  // set" answer of Refresh.
  ASSERT_TRUE(kvs::standin::RevokeComClass(CLSID_OpmPaletteSet));
  EXPECT_EQ(Refresh(), "no set");
  // Index 3 is set only so that the reset has something to undo. Had it survived, the last Refresh
  // would get past "no index".
  host::setCurrentPaletteIndex(3);
  kvs::testing::resetAll();
  EXPECT_TRUE(kvs::standin::IsComClassRegistered(CLSID_OpmPaletteSet));
  EXPECT_EQ(Refresh(), "no index") << "the index is -1 again";
}

// Follows one entity from its database id to its automation object and back through GetObjectId,
// then checks the failing answers and the reference counts.
TEST(BaseObjectIdentityTest, AnswersTheEntityIdUnlessItsFaultFires) {
  AcApDocument* document = host::openDocument();
  ASSERT_NE(document, nullptr);
  // The document is write locked only while the entity is added, and the lock count goes back to 0
  // before the automation object is used.
  host::setDocumentWriteLocks(document, 1);
  const AcDbObjectId id =
      kvs::testing::host::AddClosed(document->database(), new kvs::testing::host::PlainEntity);
  host::setDocumentWriteLocks(document, 0);
  ASSERT_FALSE(id.isNull());
  IUnknown* object = host::automationObject(id);
  ASSERT_NE(object, nullptr);
  IAcadBaseObjectIdentity* identity = nullptr;
  ASSERT_EQ(object->QueryInterface(IID_IAcadBaseObjectIdentity, reinterpret_cast<void**>(&identity)), S_OK);
  void* other = &other;
  // An entity's object does not answer the palette set's interface, and the refused query also
  // clears the pointer it was given.
  EXPECT_EQ(object->QueryInterface(IID_IOpmPaletteSet, &other), E_NOINTERFACE);
  EXPECT_EQ(other, nullptr);

  AcDbObjectId answered;
  EXPECT_EQ(identity->GetObjectId(&answered), S_OK);
  EXPECT_EQ(answered, id);
  // Armed after the successful call above, so the first call from here on fails, once, with the
  // given status. "BaseObject" narrows the fault to this kind of object.
  kvs::testing::faults().failNth("host.automation.GetObjectId", 1, static_cast<std::int64_t>(E_ACCESSDENIED),
                                 "BaseObject");
  EXPECT_EQ(identity->GetObjectId(&answered), E_ACCESSDENIED);
  // The variable still held the entity's id from the successful call, so a null id shows that the
  // failing call cleared it.
  EXPECT_TRUE(answered.isNull());
  EXPECT_EQ(identity->GetObjectId(nullptr), E_POINTER);
  identity->Release();
  // Release answers the count left. Zero means that the reference handed out by automationObject
  // was the last one, once the identity pointer was given back.
  EXPECT_EQ(object->Release(), 0u);
}

// A property source counting its references; lists nothing.
class NamedSource final : public IPropertySource {
 public:
  // No interface is answered, so a caller can use the source only through the IPropertySource
  // pointer it was registered with.
  HRESULT QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs; }
  // Only counts and never deletes, which lets the test keep its sources on the stack and read the
  // count at the end.
  ULONG Release() override { return --refs; }
  HRESULT get_Name(BSTR*) override { return E_NOTIMPL; }
  HRESULT GetProperties(IUnknown*, VARIANT*) override { return E_NOTIMPL; }
  // Starts at 1 for the test itself, so a value of 2 means exactly one other holder.
  ULONG refs = 1;
};

// Sources are registered by name in one shared registry, and each class lists names in its own
// extension. Reading a class joins its names with those of its parents and looks up each one.
TEST(PerInstancePropertyTest, AClassReadsItsOwnAndItsParentsSources) {
  AcRxClass* parent = newAcRxClass(u"KvsTestParent", u"AcDbEntity");
  AcRxClass* child = newAcRxClass(u"KvsTestChild", u"KvsTestParent");
  OPMPerInstancePropertySources* sources = GET_OPM_PERINSTANCE_SOURCES();
  NamedSource own, inherited;
  ASSERT_TRUE(sources->AddPropertySourceAPI(u"Own", &own));
  ASSERT_TRUE(sources->AddPropertySourceAPI(u"Inherited", &inherited));
  GET_OPM_PERINSTANCE_EXTENSION_PROTOCOL(parent)->AddObjectPropertySourceName(u"Inherited");
  GET_OPM_PERINSTANCE_EXTENSION_PROTOCOL(child)->AddObjectPropertySourceName(u"Own");
  // This name was never given to the registry. The expected result below has no entry for it, so
  // an unknown name is passed over and does not end the list.
  GET_OPM_PERINSTANCE_EXTENSION_PROTOCOL(child)->AddObjectPropertySourceName(u"Unregistered");
  // The parent lists this name too, so the child reaches the same source twice and must still
  // answer it once.
  GET_OPM_PERINSTANCE_EXTENSION_PROTOCOL(child)->AddObjectPropertySourceName(u"Inherited");

  EXPECT_THAT(host::classPropertySources(child), ElementsAre(&own, &inherited)) << "each source once";
  EXPECT_THAT(host::classPropertySources(parent), ElementsAre(&inherited));
  // AcDbEntity is the parent of the parent and lists nothing here, so names do not travel upwards
  // from the derived classes. A null class gives an empty list as well.
  EXPECT_TRUE(host::classPropertySources(AcDbEntity::desc()).empty());
  EXPECT_TRUE(host::classPropertySources(nullptr).empty());
  // One reference is the test's and one came with AddPropertySourceAPI. The reads above leave the
  // count unchanged, so their results are borrowed pointers and must not be released.
  EXPECT_EQ(own.refs, 2u) << "read access adds no reference";
  // The registry still holds references to the two stack objects, so the reset runs before they go
  // out of scope.
  kvs::testing::resetAll();
}

// The source names of a class come as an array of strings, in the order listed; a test can make the
// answer false or not an array.
TEST(PerInstancePropertyTest, ObjectSourceNamesAreAnArrayOfStrings) {
  AcRxClass* aClass = newAcRxClass(u"KvsTestNames", u"AcDbEntity");
  OPMPerInstancePropertyExtension* extension = GET_OPM_PERINSTANCE_EXTENSION_PROTOCOL(aClass);
  extension->AddObjectPropertySourceName(u"First");
  extension->AddObjectPropertySourceName(u"Second");
  VARIANT names;
  ASSERT_TRUE(extension->GetObjectPropertySourceNames(nullptr, &names));
  // The type is asserted before parray is touched, because that member means something only when
  // the variant holds an array.
  ASSERT_EQ(names.vt, VT_ARRAY | VT_BSTR);
  std::vector<std::u16string> texts;
  for (LONG at = 0; at < 2; ++at) {
    BSTR name = nullptr;
    // SafeArrayGetElement copies a string element, so each name belongs to the test and is freed
    // below, apart from the array's own copy.
    ASSERT_EQ(SafeArrayGetElement(names.parray, &at, &name), S_OK);
    texts.emplace_back(name);
    SysFreeString(name);
  }
  EXPECT_THAT(texts, ElementsAre(u"First", u"Second"));
  EXPECT_EQ(VariantClear(&names), S_OK);
  // Zero covers both kinds of string: the copies freed in the loop and the array's own, freed by
  // VariantClear.
  EXPECT_EQ(kvs::testing::com::liveStrings(), 0u) << "clearing frees the array's strings";

  host::setObjectSourceNamesAnswer(host::ObjectSourceNamesAnswer::Refuse);
  // A refusal answers false and leaves the variant empty, so there is nothing to clear.
  EXPECT_FALSE(extension->GetObjectPropertySourceNames(nullptr, &names));
  EXPECT_EQ(names.vt, VT_EMPTY);
  host::setObjectSourceNamesAnswer(host::ObjectSourceNamesAnswer::NotAnArray);
  // Here the call answers true although the variant holds a number. A reader of the names must
  // therefore check vt as well as the result before using parray.
  EXPECT_TRUE(extension->GetObjectPropertySourceNames(nullptr, &names));
  EXPECT_EQ(names.vt, VT_I4);
  EXPECT_FALSE(extension->GetObjectPropertySourceNames(nullptr, nullptr));
  kvs::testing::resetAll();
}

// A document's automation object is kept by the document and gives an object's automation object by
// its old id, unless its fault fires; a test can take it away.
TEST(DocumentAutomationTest, ObjectIdToObjectAnswersTheEntitysAutomationObject) {
  AcApDocument* document = host::openDocument();
  ASSERT_NE(document, nullptr);
  host::setDocumentWriteLocks(document, 1);
  const AcDbObjectId id =
      kvs::testing::host::AddClosed(document->database(), new kvs::testing::host::PlainEntity);
  host::setDocumentWriteLocks(document, 0);

  // The pointer is borrowed: the document keeps the object, and the test never releases it. Only
  // the IAcadDocument pointer queried from it below carries a reference to give back.
  IDispatch* dispatch = document->GetIDispatch(false);
  ASSERT_NE(dispatch, nullptr);
  EXPECT_EQ(document->GetIDispatch(false), dispatch) << "kept by the document";
  IAcadDocument* automation = nullptr;
  ASSERT_EQ(dispatch->QueryInterface(IID_IAcadDocument, reinterpret_cast<void**>(&automation)), S_OK);

  IDispatch* object = nullptr;
  // The id travels in its old integer form, and GetObjectId below must turn the object back into
  // the same AcDbObjectId.
  ASSERT_EQ(automation->ObjectIdToObject(id.asOldId(), &object), S_OK);
  IAcadBaseObjectIdentity* identity = nullptr;
  ASSERT_EQ(object->QueryInterface(IID_IAcadBaseObjectIdentity, reinterpret_cast<void**>(&identity)), S_OK);
  AcDbObjectId answered;
  EXPECT_EQ(identity->GetObjectId(&answered), S_OK);
  EXPECT_EQ(answered, id);
  identity->Release();
  EXPECT_EQ(object->Release(), 0u) << "handed out with one reference";

  // Old id 0 names no object. The pointer still holds the address released above, so the null
  // check proves that the failing call overwrote it.
  EXPECT_EQ(automation->ObjectIdToObject(0, &object), E_INVALIDARG);
  EXPECT_EQ(object, nullptr);
  kvs::testing::faults().failNth("host.automation.ObjectIdToObject", 1,
                                 static_cast<std::int64_t>(E_ACCESSDENIED), "Document");
  EXPECT_EQ(automation->ObjectIdToObject(id.asOldId(), &object), E_ACCESSDENIED);
  EXPECT_EQ(object, nullptr);
  const std::string idText = host::idName(id);
  // The journal holds other lines as well, such as those of the identity calls, so only the
  // presence of these two is checked and not their order. A failed call is told apart by its "
  // failed" ending.
  EXPECT_THAT(kvs::testing::journal("host.automation").lines(),
              ::testing::IsSupersetOf({"ObjectIdToObject Document " + idText,
                                       "ObjectIdToObject Document " + idText + " failed"}));
  automation->Release();

  // While taken away the document answers null, so callers of GetIDispatch must expect that.
  // Putting it back gives the earlier pointer and not a new object.
  host::setDocumentAutomationPresent(document, false);
  EXPECT_EQ(document->GetIDispatch(false), nullptr);
  host::setDocumentAutomationPresent(document, true);
  EXPECT_EQ(document->GetIDispatch(false), dispatch) << "the same object again";
}

}  // namespace KVS_UNITY_ID
}  // namespace
