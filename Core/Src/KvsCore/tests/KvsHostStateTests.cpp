// The host-state functions of the bridge: the document window, paper space, the working-database guard.
#include <KvsHostBridge.h>

#include <Host/Testing/HostTesting.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::host::openDocument;

// Asks the services afresh on each call, so an expectation sees whatever switch a guard has just
// made.
AcDbDatabase* Working() { return acdbHostApplicationServices()->workingDatabase(); }

// ASSERT_EQ needs a function that returns void, and a failure leaves only this helper, not the
// test that called it.
void SetCvport(int value) {
  resbuf buffer{};
  // The tag says which member of the resval union is filled: RTSHORT goes with the 16-bit rint,
  // hence the narrowing cast below.
  buffer.restype = RTSHORT;
  buffer.resval.rint = static_cast<Adesk::Int16>(value);
  ASSERT_EQ(acedSetVar(u"CVPORT", &buffer), RTNORM);
}

// The working-database switches journaled since the last call.
std::vector<std::string> TakeSwitches() {
  kvs::testing::Journal& journal = kvs::testing::journal("host.events");
  // Copied before the clear, so emptying the journal does not empty the result.
  std::vector<std::string> lines = journal.lines();
  journal.clear();
  return lines;
}

TEST(KvsHostState, DocWindowNeedsAManagerWithAnOpenDocument) {
  EXPECT_EQ(GetHostDocWindow(), nullptr);
  AcApDocument* document = openDocument();
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(GetHostDocWindow(), kvs::testing::host::documentWindow(document));
  EXPECT_NE(GetHostDocWindow(), nullptr);
  // The document is not closed first, so the null that follows has to come from the missing
  // manager.
  kvs::testing::host::removeDocumentManager();
  EXPECT_EQ(GetHostDocWindow(), nullptr);
}

TEST(KvsHostState, PaperSpaceIsActiveOnlyInALayoutWithThePaperViewportCurrent) {
  EXPECT_FALSE(IsPaperSpaceActive(nullptr));
  AcDbDatabase database;
  // Both conditions must hold: CVPORT 1 counts only with TILEMODE off, so {true, 1} is inactive
  // while {false, 1} is active.
  struct Case {
    bool tilemode;
    int cvport;
    bool active;
  } cases[] = {
      {true, 1, false}, {true, 2, false}, {false, 1, true}, {false, 2, false}, {false, 5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "TILEMODE " << c.tilemode << ", CVPORT " << c.cvport);
    // TILEMODE goes to the database and CVPORT to the host. Both are set in each pass, so no row
    // depends on the one before.
    database.setTilemode(c.tilemode);
    SetCvport(c.cvport);
    EXPECT_EQ(IsPaperSpaceActive(&database), c.active);
  }
}

TEST(KvsHostState, GuardLendsTheWorkingDatabaseForItsScope) {
  AcApDocument* document = openDocument();
  ASSERT_NE(document, nullptr);
  AcDbDatabase* home = document->database();
  AcDbDatabase first;
  AcDbDatabase second;
  // Drops anything the set-up above journaled, so the lists checked below hold only the guards'
  // switches.
  TakeSwitches();

  {
    WorkingDatabaseGuard same(home);  // already working: no switch now or later
    EXPECT_EQ(Working(), home);
  }
  EXPECT_THAT(TakeSwitches(), testing::IsEmpty());

  {
    WorkingDatabaseGuard outer(&first);
    EXPECT_EQ(Working(), &first);
    {
      // The inner guard has to remember first, not home, for the nested scopes to unwind one step
      // at a time.
      WorkingDatabaseGuard inner(&second);
      EXPECT_EQ(Working(), &second);
    }
    EXPECT_EQ(Working(), &first);
  }
  EXPECT_EQ(Working(), home);
  // In order: outer lends first (db2), inner lends second (db3), inner puts back db2, outer puts
  // back home (db1).
  EXPECT_THAT(TakeSwitches(), testing::ElementsAre("setWorkingDatabase db2", "setWorkingDatabase db3",
                                                   "setWorkingDatabase db2", "setWorkingDatabase db1"));

  // The guard is destroyed while the exception unwinds the lambda, so home must be back before
  // EXPECT_THROW finishes.
  auto throwInside = [&] {
    WorkingDatabaseGuard guard(&first);
    throw std::runtime_error("inside");
  };
  EXPECT_THROW(throwInside(), std::runtime_error);
  EXPECT_EQ(Working(), home);
}

TEST(KvsHostState, GuardKeepsItsDatabaseWhenNoneWasWorking) {
  AcDbDatabase lent;
  {
    WorkingDatabaseGuard guard(&lent);
    EXPECT_EQ(Working(), &lent);
  }
  EXPECT_EQ(Working(), &lent);  // nothing was stored to restore
  // The guard left lent as the working database. It must be cleared before lent is destroyed, or
  // the services could keep a pointer to a dead object.
  acdbHostApplicationServices()->setWorkingDatabase(nullptr);
}

}  // namespace KVS_UNITY_ID
}  // namespace
