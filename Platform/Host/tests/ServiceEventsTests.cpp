// Notifications of the host's services: reference edits (long transactions), layouts switched and
// deleted, the colour theme and COLORTHEME, and the snapshot rule over these registries and the
// selection filters.
#include <Host/AcDbLayout.h>
#include <Host/AcDbLongTransaction.h>
#include <Host/AcDbXdata.h>
#include <Host/AcEd.h>
#include <Host/AcEdReactor.h>
#include <Host/AcEdSelection.h>
#include <Host/AdUiTheme.h>
#include <Host/Testing/AppServicesTesting.h>
#include <Host/Testing/HostTesting.h>
#include <Host/Testing/SelectionTesting.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "HostTestObjects.h"

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::host::AddClosed;
using kvs::testing::host::PlainEntity;
namespace host = kvs::testing::host;
using Lines = std::vector<std::string>;

// Checks which notifications the host's services send and in what order, by comparing reactor logs
// with the host.events journal. The fixture prepares a document, one entity and the layout
// manager; tests register local reactors, trigger a reference edit, layout switch, layout deletion
// or theme change, and compare the lines. Reactors are registered by address, so they have to be
// taken out before they go out of scope. The last test puts four registries through one scenario,
// in which reactors add and remove each other during an event.
Lines Events() { return kvs::testing::journal("host.events").lines(); }

class ServiceEventsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_document = host::openDocument();
    ASSERT_NE(m_document, nullptr);
    host::setDocumentWriteLocks(m_document, 1);
    m_db = m_document->database();
    m_entity = AddClosed(m_db, new PlainEntity);
    m_layouts = acdbHostApplicationServices()->layoutManager();
    // Cleared at the end of the setup, so that positions in the journal count from the test's own
    // first event.
    kvs::testing::journal("host.events").clear();
  }
  std::string Name(const AcDbObjectId& id) const { return host::idName(id); }
  AcApDocument* m_document = nullptr;
  AcDbDatabase* m_db = nullptr;
  AcDbObjectId m_entity;
  AcDbLayoutManager* m_layouts = nullptr;
};

// Long-transaction reactor that checks the transaction it is given.
struct CheckOutReactor : AcApLongTransactionReactor {
  // The work set and the number of origins are taken during the callback, because both arguments
  // are references lent for the call.
  void beginCheckOut(AcDbLongTransaction& transaction, AcDbObjectIdArray& origins) override {
    workSet = transaction.kvsWorkSet();
    originCount = origins.length();
  }
  std::vector<AcDbObjectId> workSet;
  // Starts at -1, so that a callback that never came differs from one with no origins, which would
  // give 0.
  int originCount = -1;
};

TEST_F(ServiceEventsTest, AReferenceEditIsCheckedOutThenCheckedInOrAborted) {
  CheckOutReactor reactor;
  acapLongTransactionManager->addReactor(&reactor);
  const AcDbObjectId origin = AddClosed(m_db, new PlainEntity);
  // Drops the line for appending the origin, which is not part of the reference edit.
  kvs::testing::journal("host.events").clear();

  const AcDbObjectId first = host::referenceEdit(m_document, {m_entity}, {origin});
  EXPECT_EQ(reactor.workSet, (std::vector<AcDbObjectId>{m_entity}));
  EXPECT_EQ(reactor.originCount, 1);
  host::referenceClose(m_document, true);
  EXPECT_TRUE(acapLongTransactionManager->currentLongTransactionFor(m_document).isNull());
  // An edit without entities or origins is still a full transaction; its beginCheckOut line
  // carries just the transaction's id.
  const AcDbObjectId second = host::referenceEdit(m_document, {}, {});
  host::referenceClose(m_document, false);

  const Lines events = Events();
  // Both rounds run alike: the transaction object is appended inside REFEDIT and erased inside
  // REFCLOSE. They differ in the line before the erasure, endCheckIn when the close was called
  // with true and abortLongTransaction with false.
  const Lines expected = {"commandWillStart REFEDIT", "objectAppended " + Name(first), "beginCheckOut " + Name(first) + " " + Name(origin),
                          "commandEnded REFEDIT", "commandWillStart REFCLOSE", "endCheckIn " + Name(first),
                          "objectErased " + Name(first) + " 1", "commandEnded REFCLOSE", "commandWillStart REFEDIT",
                          "objectAppended " + Name(second), "beginCheckOut " + Name(second), "commandEnded REFEDIT",
                          "commandWillStart REFCLOSE", "abortLongTransaction " + Name(second),
                          "objectErased " + Name(second) + " 1", "commandEnded REFCLOSE"};
  // Object notifications of the transaction object other than these (its close) are not this test's.
  Lines filtered;
  // Drops objectModified lines alone, so that an unexpected event of another kind still fails the
  // comparison.
  for (const std::string& line : events)
    if (line.rfind("objectModified", 0) != 0) filtered.push_back(line);
  EXPECT_EQ(filtered, expected);
  acapLongTransactionManager->removeReactor(&reactor);
}

// Layout reactor and editor reactor noting the layout and variable events in one list.
struct LayoutWatcher : AcDbLayoutManagerReactor, AcEditorReactor {
  // The ids are kept beside the log, one for each layout event, so ids[n] belongs to the nth
  // layout line and not to the nth log line: variable changes add no id.
  void layoutSwitched(const ACHAR* name, const AcDbObjectId& id) override {
    log.push_back("switched " + kvs::testing::text(name));
    ids.push_back(id);
  }
  void layoutToBeRemoved(const ACHAR* name, const AcDbObjectId& id) override {
    log.push_back("toBeRemoved " + kvs::testing::text(name));
    ids.push_back(id);
  }
  void sysVarChanged(const ACHAR* name, bool) override { log.push_back("sysVar " + kvs::testing::text(name)); }
  Lines log;
  std::vector<AcDbObjectId> ids;
};

TEST_F(ServiceEventsTest, SwitchingTheLayoutSendsTilemodeCtabAndLayoutSwitched) {
  LayoutWatcher watcher;
  // The watcher is registered once for each of its two bases and has to be removed from both at
  // the end. Sharing one list shows the order between layout events and variable changes.
  m_layouts->addReactor(&watcher);
  acedEditor->addReactor(&watcher);
  std::u16string current;
  ASSERT_EQ(m_layouts->getActiveLayoutName(current), Acad::eOk);
  EXPECT_EQ(current, u"Model");

  ASSERT_EQ(m_layouts->setCurrentLayout(u"layout1"), Acad::eOk) << "names compare without case";
  EXPECT_FALSE(m_db->tilemode());
  m_layouts->getActiveLayoutName(current);
  EXPECT_EQ(current, u"Layout1");
  resbuf ctab{};
  ASSERT_EQ(acedGetVar(u"CTAB", &ctab), RTNORM);
  EXPECT_EQ(std::u16string(ctab.resval.rstring), u"Layout1") << "CTAB follows the switch";
  // acedGetVar allocates the string of a text variable, and the caller has to release it.
  acutDelString(ctab.resval.rstring);
  const AcDbObjectId second = host::addPaperLayout(m_db, u"Sheet");
  ASSERT_EQ(m_layouts->setCurrentLayout(u"Sheet"), Acad::eOk);  // paper to paper: TILEMODE stays
  ASSERT_EQ(m_layouts->setCurrentLayout(u"Sheet"), Acad::eOk);  // current already: nothing
  resbuf one{};
  // A resbuf needs its type set along with the value; TILEMODE is a short integer.
  one.restype = RTSHORT;
  one.resval.rint = 1;
  ASSERT_EQ(acedSetVar(u"TILEMODE", &one), RTNORM);  // the model by its variable
  m_layouts->getActiveLayoutName(current, false);
  EXPECT_EQ(current, u"Sheet") << "the paper layout is kept while the model is shown";
  EXPECT_EQ(acedSetVar(u"TILEMODE", &one), RTNORM);  // unchanged: no switch

  // The first switch, from model to paper, gives three lines. Paper to paper gives two, without
  // TILEMODE, and the repeated switch none. Going back by the variable gives three, and writing 1
  // again gives just its own variable line: 3 + 2 + 0 + 3 + 1 = 9.
  EXPECT_EQ(watcher.log, (Lines{"sysVar TILEMODE", "sysVar CTAB", "switched Layout1", "sysVar CTAB", "switched Sheet",
                                "sysVar TILEMODE", "sysVar CTAB", "switched Model", "sysVar TILEMODE"}));
  // Three switches were made, to Layout1, Sheet and Model, so index 1 is the added sheet.
  ASSERT_EQ(watcher.ids.size(), 3u);
  EXPECT_EQ(watcher.ids[1], second);
  const std::string db = host::databaseName(m_db);
  EXPECT_EQ(Events().at(0), "headerSysVarChanged " + db + " TILEMODE");
  // Position 3 in the journal is position 2 in the watcher's log: the journal has one more line
  // before the switch than the watcher is told about.
  EXPECT_EQ(Events().at(3), "layoutSwitched Layout1 " + Name(watcher.ids[0]));

  EXPECT_EQ(m_layouts->setCurrentLayout(u"Nowhere"), Acad::eKeyNotFound);
  EXPECT_EQ(m_layouts->setCurrentLayout(nullptr), Acad::eInvalidInput);
  m_layouts->removeReactor(&watcher);
  acedEditor->removeReactor(&watcher);
}

TEST_F(ServiceEventsTest, DeletingALayoutAnnouncesItThenErasesItAndItsBlockRecord) {
  const AcDbObjectId sheet = host::addPaperLayout(m_db, u"Sheet");
  AcDbLayout* layout = nullptr;
  ASSERT_EQ(acdbOpenObject(layout, sheet, AcDb::kForRead), Acad::eOk);
  // The record's id is read now because the layout is erased later, and the test needs the id to
  // check that the record went with it.
  const AcDbObjectId record = layout->getBlockTableRecordId();
  layout->close();
  // Makes the sheet current, so that the deletion has to switch away first. This comes before the
  // watcher is registered and the journal cleared, so this switch is not counted.
  ASSERT_EQ(m_layouts->setCurrentLayout(u"Sheet"), Acad::eOk);
  LayoutWatcher watcher;
  m_layouts->addReactor(&watcher);
  kvs::testing::journal("host.events").clear();

  // The armed fault hands its own error code to the caller. It strikes once, so the next deletion
  // goes through.
  kvs::testing::faults().failNth("host.layout.delete", 1, Acad::eWasOpenForWrite);
  EXPECT_EQ(m_layouts->deleteLayout(u"Sheet"), Acad::eWasOpenForWrite);
  EXPECT_TRUE(Events().empty()) << "a failed delete changes nothing";

  // The name is matched without case, while the announcement below uses the stored spelling,
  // "Sheet".
  ASSERT_EQ(m_layouts->deleteLayout(u"SHEET"), Acad::eOk);
  EXPECT_TRUE(sheet.isErased());
  EXPECT_TRUE(record.isErased());
  std::u16string current;
  m_layouts->getActiveLayoutName(current);
  EXPECT_EQ(current, u"Layout1") << "the deleted current layout was left first";
  EXPECT_EQ(watcher.log, (Lines{"switched Layout1", "toBeRemoved Sheet"}));
  Lines erasures;
  // Keeps erasures and lines beginning with "layout"; variable changes and other object events
  // caused by the switch are left out.
  for (const std::string& line : Events())
    if (line.rfind("objectErased", 0) == 0 || line.rfind("layout", 0) == 0) erasures.push_back(line);
  // The order matters to reactors: the host leaves the layout, then announces the removal, and the
  // layout and its block record are erased after that. A reactor can therefore still use the id it
  // is given.
  EXPECT_EQ(erasures, (Lines{"layoutSwitched Layout1 " + Name(watcher.ids[0]), "layoutToBeRemoved Sheet " + Name(sheet),
                             "objectErased " + Name(sheet) + " 1", "objectErased " + Name(record) + " 1"}));

  EXPECT_EQ(m_layouts->deleteLayout(u"Sheet"), Acad::eKeyNotFound) << "gone from the layout dictionary";
  // These layouts exist but may not be deleted, hence another code than the eKeyNotFound of a
  // missing name.
  EXPECT_EQ(m_layouts->deleteLayout(u"Model"), Acad::eNotApplicable);
  EXPECT_EQ(m_layouts->deleteLayout(u"Layout1"), Acad::eNotApplicable) << "the database's paper space stays";
  m_layouts->removeReactor(&watcher);
}

struct ThemeWatcher : CAdUiThemeModifiedReactor, AcEditorReactor {
  // Logs the theme's name with the element, so that a change in another theme would show up as a
  // separate line.
  void ThemeModified(const CAdUiTheme* theme, int element) override {
    log.push_back(kvs::testing::text(theme->GetName()) + " " + std::to_string(element));
  }
  void sysVarChanged(const ACHAR* name, bool) override { log.push_back("sysVar " + kvs::testing::text(name)); }
  Lines log;
};

TEST_F(ServiceEventsTest, ThemeChangesReachTheThemesReactorsAndColorthemeIsASessionVariable) {
  ThemeWatcher watcher;
  CAdUiTheme* theme = GetAdUiThemeManager()->GetTheme(u"PropertyPalette");
  ASSERT_NE(theme, nullptr);
  theme->RegisterReactor(&watcher);
  GetAdUiThemeManager()->ReleaseTheme(theme);
  acedEditor->addReactor(&watcher);

  // Both themes change the same element, 22. The journal records both changes, while the watcher,
  // registered with PropertyPalette, hears of the first alone.
  host::setThemeColor(u"PropertyPalette", 22, 0x101010);
  host::setThemeColor(u"Other", 22, 0x101010);  // another theme's reactors only
  resbuf value{};
  ASSERT_EQ(acedGetVar(u"COLORTHEME", &value), RTNORM);
  EXPECT_EQ(value.restype, RTSHORT);
  EXPECT_EQ(value.resval.rint, 1);
  // The resbuf filled by acedGetVar is used again, so its type is already right and just the value
  // changes.
  value.resval.rint = 0;
  EXPECT_EQ(acedSetVar(u"COLORTHEME", &value), RTNORM);
  value.resval.rint = 2;
  // A refused value sends no event, which is why COLORTHEME appears once in both lists below.
  EXPECT_EQ(acedSetVar(u"COLORTHEME", &value), RTERROR);

  EXPECT_EQ(watcher.log, (Lines{"PropertyPalette 22", "sysVar COLORTHEME"}));
  // The line reads sysVarChanged, where TILEMODE, which belongs to a database, gives
  // headerSysVarChanged with the database name.
  EXPECT_EQ(Events(), (Lines{"themeModified PropertyPalette 22", "themeModified Other 22", "sysVarChanged COLORTHEME 1"}));
  acedEditor->removeReactor(&watcher);
}

// ---- The snapshot rule over the selection filter, long transaction, layout and theme registries ----

// Every registry's reactor at once; each notification counts and runs the action set for it once.
struct Probe : AcEdSSGetFilter, AcApLongTransactionReactor, AcDbLayoutManagerReactor, CAdUiThemeModifiedReactor {
  // One callback is overridden for each registry, so one firing counts at most once per probe,
  // even where it causes several notifications, such as a check-out followed by a check-in.
  void beginSSGet(const ACHAR*, int, int&, AcEdSelectionSetService&) override { Hit(); }
  void beginCheckOut(AcDbLongTransaction&, AcDbObjectIdArray&) override { Hit(); }
  void layoutSwitched(const ACHAR*, const AcDbObjectId&) override { Hit(); }
  void ThemeModified(const CAdUiTheme*, int) override { Hit(); }
  void Hit() {
    ++calls;
    // The action is taken out of the member before it runs. It therefore runs once, a nested
    // notification finds none, and the function stays alive while it changes the registry.
    if (during) std::exchange(during, nullptr)();
  }
  int calls = 0;
  std::function<void()> during;
};

// Wraps the registries' different calls in one shape, so that the same scenario can run over all
// of them.
struct Registry {
  const char* name;
  std::function<void(Probe*)> add, remove;
  std::function<void()> fire;  // one notification of the registry's event
};

TEST_F(ServiceEventsTest, EachRegistryFiresOverASnapshot) {
  CAdUiTheme* theme = GetAdUiThemeManager()->GetTheme(u"PropertyPalette");
  GetAdUiThemeManager()->ReleaseTheme(theme);
  // Remembers the side shown last, because switching to the current layout sends nothing. The
  // first firing goes to Layout1 and the second back to Model.
  bool model = true;
  const std::vector<Registry> registries = {
      {"selection filter", [&](Probe* p) { addSSgetFilterInputContextReactor(m_document, p); },
       [&](Probe* p) { removeSSgetFilterInputContextReactor(m_document, p); },
       [&] { host::runSelection({m_entity}); }},
      {"long transaction", [](Probe* p) { acapLongTransactionManager->addReactor(p); },
       [](Probe* p) { acapLongTransactionManager->removeReactor(p); },
       [&] {
         // Opened and closed in one go, so that no transaction is left open for the second firing.
         // The probe counts the check-out.
         host::referenceEdit(m_document, {}, {});
         host::referenceClose(m_document, true);
       }},
      {"layout manager", [&](Probe* p) { m_layouts->addReactor(p); }, [&](Probe* p) { m_layouts->removeReactor(p); },
       [&] {
         model = !model;
         m_layouts->setCurrentLayout(model ? u"Model" : u"Layout1");
       }},
      {"theme", [&](Probe* p) { theme->RegisterReactor(p); }, [&](Probe* p) { theme->UnregisterReactor(p); },
       [] { host::setThemeColor(u"PropertyPalette", 8, 0x123456); }},
  };
  for (const Registry& registry : registries) {
    SCOPED_TRACE(registry.name);
    // Four roles: one probe removes itself, one removes a later probe and adds a new one, one is
    // removed before its turn, and one joins during the event. They are fresh for each registry,
    // so the counts start at 0.
    Probe self, remover, removed, late;
    self.during = [&] { registry.remove(&self); };
    remover.during = [&] {
      registry.remove(&removed);
      registry.add(&late);
    };
    // The order is essential: remover has to come before removed, or removed would already have
    // been called when it is taken out.
    registry.add(&self);
    registry.add(&remover);
    registry.add(&removed);
    registry.fire();
    EXPECT_EQ(self.calls, 1);
    EXPECT_EQ(remover.calls, 1);
    EXPECT_EQ(removed.calls, 0) << "removed during the event before its turn";
    EXPECT_EQ(late.calls, 0) << "added during the event";
    // The second firing reaches remover and late. The remover's action is spent, so late is not
    // added twice. For the theme this sets the same colour again, which must still notify.
    registry.fire();
    EXPECT_EQ(self.calls, 1) << "removed itself";
    EXPECT_EQ(remover.calls, 2);
    EXPECT_EQ(late.calls, 1);
    // These two are still registered and are locals of the loop body, so they have to go before
    // the next round.
    registry.remove(&remover);
    registry.remove(&late);
  }
}

}  // namespace KVS_UNITY_ID
}  // namespace
