// The editor's quit, modeless and pick-first events, and expressions queued for the expression language.
#include "HostTestObjects.h"

#include <Host/AcAp.h>
#include <Host/AcDb.h>
#include <Host/AcEd.h>
#include <Host/AcEdReactor.h>
#include <Host/AcEdSelection.h>
#include <Host/Testing/EditorTesting.h>
#include <Host/Testing/EventTesting.h>
#include <Host/Testing/HostTesting.h>
#include <Host/Testing/InputTesting.h>
#include <Host/Testing/SelectionTesting.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Script.h>
#include <Windows/Testing/Testing.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::host::runCommandLine;
using testing::ElementsAre;

// Returns the lines by value, so a result kept by a test is not changed by later events or by
// Clear.
std::vector<std::string> Lines(const char* channel) { return kvs::testing::journal(channel).lines(); }
// Empties only these two channels. The probe's own list and the script are left as they are.
void Clear() {
  kvs::testing::journal("host.events").clear();
  kvs::testing::journal("host.prompt").clear();
}

// Records the quit and modeless events with what the editor shows meanwhile.
struct QuitProbe : AcEditorReactor {
  // One list for all the callbacks, so a test can check the order between quit, modeless and
  // pick-first events.
  std::vector<std::string> seen;
  void beginQuit() override { seen.push_back("beginQuit documents=" + std::to_string(acDocManager->documentCount())); }
  void quitWillStart() override { seen.push_back("quitWillStart"); }
  void quitAborted() override { seen.push_back("quitAborted"); }
  void modelessOperationWillStart(const ACHAR* context) override {
    seen.push_back("willStart " + kvs::standin::ToUtf8(context));
  }
  void modelessOperationEnded(const ACHAR* context) override { seen.push_back("ended " + kvs::standin::ToUtf8(context)); }
  void pickfirstModified() override { seen.push_back("pickfirst"); }
};

// Each test starts with two open drawings, empty event and prompt journals and a probe that has
// heard nothing of the set-up.
class QuitTest : public testing::Test {
 protected:
  void SetUp() override {
    // Registered before the tests run QUIT on the command line.
    kvs::standin::host::addFileCommands();
    ASSERT_EQ(acDocManager->appContextNewDocument(nullptr), Acad::eOk);
    ASSERT_EQ(acDocManager->appContextNewDocument(nullptr), Acad::eOk);
    // Added after both drawings exist, so the probe's list needs no clearing here.
    acedEditor->addReactor(&m_probe);
    // Drops what making the two drawings wrote, so the tests can match the whole journal from the
    // first line.
    Clear();
  }
  // The editor holds a plain pointer to the probe, which dies with the fixture, so it must be
  // taken off the list first.
  void TearDown() override { acedEditor->removeReactor(&m_probe); }
  QuitProbe m_probe;
};

TEST_F(QuitTest, QuitClosesEveryDrawingThroughTheCloseSequence) {
  ASSERT_TRUE(runCommandLine(u"QUIT"));
  EXPECT_EQ(acDocManager->documentCount(), 0);
  // Each drawing gets a whole CLOSE command nested inside QUIT, in the order the drawings were
  // made. The document is announced first, then its database goes, then the document is reported
  // destroyed. QUIT ends only after the last CLOSE.
  EXPECT_THAT(Lines("host.events"),
              ElementsAre("commandWillStart QUIT", "beginQuit", "quitWillStart", "commandWillStart CLOSE",
                          "documentToBeDestroyed Drawing1.dwg", "databaseToBeDestroyed db1", "goodbye db1",
                          "documentDestroyed Drawing1.dwg", "commandEnded CLOSE", "commandWillStart CLOSE",
                          "documentToBeDestroyed Drawing2.dwg", "databaseToBeDestroyed db2", "goodbye db2",
                          "documentDestroyed Drawing2.dwg", "commandEnded CLOSE", "commandEnded QUIT"));
  // Both drawings are still open at beginQuit, so a reactor can look at them there.
  EXPECT_THAT(m_probe.seen, ElementsAre("beginQuit documents=2", "quitWillStart"));
  EXPECT_THAT(Lines("host.prompt"), ElementsAre("print Quit: 2 drawing(s) closed.\n"));
}

TEST_F(QuitTest, ScriptedAnswerAbortsTheQuitAndKeepsTheDrawings) {
  // True means abort. The answer is taken between beginQuit and quitWillStart, so an abort here
  // shows no quitWillStart and no CLOSE.
  kvs::testing::script().add(kvs::testing::host::QuitAnswer(true));
  ASSERT_TRUE(runCommandLine(u"QUIT"));
  EXPECT_EQ(acDocManager->documentCount(), 2);
  EXPECT_THAT(Lines("host.events"), ElementsAre("commandWillStart QUIT", "beginQuit", "quitAborted", "commandEnded QUIT"));
  EXPECT_THAT(Lines("host.prompt"), ElementsAre("print QUIT: aborted.\n"));

  // An answer that lets it go on quits as an empty script does.
  Clear();
  kvs::testing::script().add(kvs::testing::host::QuitAnswer(false));
  ASSERT_TRUE(runCommandLine(u"QUIT"));
  EXPECT_EQ(acDocManager->documentCount(), 0);
}

// A drawing changed since it was made is asked about before QUIT closes it (the unchanged one before it
// closes unasked): Cancel keeps it open and aborts the quit there; No discards the changes and closes it.
TEST_F(QuitTest, ChangedDrawingIsAskedAboutBeforeItCloses) {
  // The current drawing is the second one made, so QUIT reaches it only after closing the first.
  AcApDocument* changed = acDocManager->curDocument();
  {
    // The edit is made under a document lock, and the block ends the lock before QUIT runs.
    AcAxDocLock lock(changed);
    kvs::testing::host::AddClosed(changed->database(), new kvs::testing::host::ValueObject);
  }
  // The drawing's name is read now, while the document is certain to exist, and the whole prompt
  // is built with its keywords and default.
  const std::string asked = "prompt Save changes to " + kvs::standin::ToUtf8(changed->fileName()) +
                            "? [Yes/No/Cancel] <Cancel>: ";
  // Two answers are consumed in turn: the first lets the quit itself go on, the second replies to
  // the save question of the changed drawing.
  kvs::testing::script().add(kvs::testing::host::QuitAnswer(false));
  kvs::testing::script().add(kvs::testing::host::Type(u"Cancel"));
  ASSERT_TRUE(runCommandLine(u"QUIT"));
  EXPECT_EQ(acDocManager->documentCount(), 1);
  EXPECT_EQ(acDocManager->curDocument(), changed);
  // Unlike an abort by QuitAnswer(true), this one comes after quitWillStart, so a reactor can hear
  // both quitWillStart and quitAborted in one quit.
  EXPECT_THAT(m_probe.seen, ElementsAre("beginQuit documents=2", "quitWillStart", "quitAborted"));
  const std::vector<std::string> prompts = Lines("host.prompt");
  // Searches for the one line instead of matching the whole channel, so other prompt output does
  // not matter here.
  EXPECT_NE(std::find(prompts.begin(), prompts.end(), asked), prompts.end());

  // The cancelled quit used up both answers and left the drawing changed, so the second QUIT asks
  // again and needs two new ones. The lower-case "no" shows that the keyword's case does not
  // matter.
  kvs::testing::script().add(kvs::testing::host::QuitAnswer(false));
  kvs::testing::script().add(kvs::testing::host::Type(u"no"));
  ASSERT_TRUE(runCommandLine(u"QUIT"));
  EXPECT_EQ(acDocManager->documentCount(), 0);
}

TEST_F(QuitTest, ModelessOperationFramesItsEditsAlsoWhenItThrows) {
  AcDbDatabase* db = acDocManager->curDocument()->database();
  // Puts one write lock on the document before the operation edits its database, since the edit
  // runs outside any command.
  kvs::testing::host::setDocumentWriteLocks(acDocManager->curDocument(), 1);
  AcDbObjectId id;
  kvs::testing::host::runModelessOperation(
      u"PROPERTIES", [&] { id = kvs::testing::host::AddClosed(db, new kvs::testing::host::ValueObject); });
  // The name can be built only now, because the id exists only once the operation has appended the
  // object.
  const std::string name = kvs::testing::host::idName(id);
  EXPECT_THAT(Lines("host.events"), ElementsAre("modelessOperationWillStart PROPERTIES", "objectAppended " + name,
                                                "objectModified " + name, "modelessOperationEnded PROPERTIES"));
  // The exception must reach the caller, and the ended event must still be sent on the way out.
  // Otherwise a reactor that pairs the two events would believe the operation is still running.
  EXPECT_THROW(kvs::testing::host::runModelessOperation(u"PALETTE", [] { throw std::runtime_error("edit"); }),
               std::runtime_error);
  // The journal was compared before the second operation, while the probe spans both, so the
  // throwing PALETTE shows up only here, with its start and end paired.
  EXPECT_THAT(m_probe.seen, ElementsAre("willStart PROPERTIES", "ended PROPERTIES", "willStart PALETTE", "ended PALETTE"));
}

TEST_F(QuitTest, PickFirstChangesSendOneEventEach) {
  kvs::testing::host::setDocumentWriteLocks(acDocManager->curDocument(), 1);
  AcDbDatabase* db = acDocManager->curDocument()->database();
  const AcDbObjectId a = kvs::testing::host::AppendClosed(*db, new kvs::testing::host::PlainEntity);
  ads_name entity, set;
  ASSERT_EQ(acdbGetAdsName(entity, a), Acad::eOk);
  // A null set name makes a new selection set that holds just this entity.
  ASSERT_EQ(acedSSAdd(entity, nullptr, set), RTNORM);
  // Making the entity and the set is not under test, so anything heard so far is dropped.
  m_probe.seen.clear();

  // Only a change of the first argument counts. From empty to the set is one event, the same set
  // again none, back to empty the second, and empty again none: two events from four calls.
  EXPECT_EQ(acedSSSetFirst(set, nullptr), RTNORM);
  EXPECT_EQ(acedSSSetFirst(set, nullptr), RTNORM);      // the same set: no change
  EXPECT_EQ(acedSSSetFirst(nullptr, set), RTNORM);      // cleared (grips change alone send nothing)
  EXPECT_EQ(acedSSSetFirst(nullptr, nullptr), RTNORM);  // empty already
  EXPECT_THAT(m_probe.seen, ElementsAre("pickfirst", "pickfirst"));
  // The set belongs to the caller and is not released by clearing the pick-first selection.
  acedSSFree(set);
}

TEST(QueueExpression, IsJournaledAndNeverEvaluated) {
  EXPECT_EQ(ads_queueexpr(u"(command \"_zoom\" \"_e\")"), RTNORM);
  EXPECT_EQ(ads_queueexpr(nullptr), RTERROR);
  // One line for two calls: the null expression is refused and leaves no trace in the journal.
  EXPECT_THAT(Lines("host.cmd"), ElementsAre("queueexpr (command \"_zoom\" \"_e\")"));
}

}  // namespace KVS_UNITY_ID
}  // namespace
