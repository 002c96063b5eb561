// System variables: the table's defaults, ranges and scopes, the journal and the reset.
#include <Host/AcDb.h>
#include <Host/AcEd.h>
#include <Host/Testing/HostTesting.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

namespace {

// The integer value of a variable, or nothing when acedGetVar refuses.
std::optional<int> Get(const char16_t* name) {
  resbuf value{};
  if (acedGetVar(name, &value) != RTNORM) return std::nullopt;
  EXPECT_EQ(value.restype, RTSHORT);
  EXPECT_EQ(value.rbnext, nullptr);
  return value.resval.rint;
}

int Set(const char16_t* name, int number, Adesk::Int16 type = RTSHORT) {
  resbuf value{};
  value.restype = type;
  value.resval.rint = static_cast<Adesk::Int16>(number);
  return acedSetVar(name, &value);
}

TEST(HostVariables, SessionVariableKeepsAcceptedValuesIgnoringCase) {
  EXPECT_EQ(Get(u"CVPORT"), 2);
  struct Case {
    const char16_t* name;
    int value;
    Adesk::Int16 type;
    int status;
    int after;
  } cases[] = {
      {u"CVPORT", 1, RTSHORT, RTNORM, 1},    {u"cvport", 5, RTSHORT, RTNORM, 5},
      {u"CVPORT", 0, RTSHORT, RTERROR, 5},   {u"CVPORT", -1, RTSHORT, RTERROR, 5},
      {u"CVPORT", 3, RTSTR, RTERROR, 5},     {u"NOSUCHVAR", 1, RTSHORT, RTERROR, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << kvs::testing::text(c.name) << "=" << c.value);
    EXPECT_EQ(Set(c.name, c.value, c.type), c.status);
    EXPECT_EQ(Get(u"CvPort"), c.after);
  }
  EXPECT_THAT(kvs::testing::journal("host.sysvar").lines(),
              testing::ElementsAre("set CVPORT=1", "set CVPORT=5", "refused CVPORT=0", "refused CVPORT=-1"));
  EXPECT_EQ(Get(u"NOSUCHVAR"), std::nullopt);
  EXPECT_EQ(acedGetVar(u"CVPORT", nullptr), RTERROR);
  EXPECT_EQ(acedSetVar(nullptr, nullptr), RTERROR);
}

TEST(HostVariables, TilemodeIsTheWorkingDatabasesHeaderVariable) {
  EXPECT_EQ(Get(u"TILEMODE"), std::nullopt);  // no working database
  EXPECT_EQ(Set(u"TILEMODE", 0), RTERROR);

  AcApDocument* first = kvs::testing::host::openDocument();
  AcApDocument* second = kvs::testing::host::openDocument();
  ASSERT_TRUE(first && second);
  EXPECT_EQ(Get(u"TILEMODE"), 1);
  EXPECT_EQ(Set(u"TILEMODE", 0), RTNORM);
  EXPECT_FALSE(second->database()->tilemode());
  EXPECT_TRUE(first->database()->tilemode());
  EXPECT_EQ(Set(u"TILEMODE", 2), RTERROR);

  acdbHostApplicationServices()->setWorkingDatabase(first->database());
  EXPECT_EQ(Get(u"TILEMODE"), 1);
  first->database()->setTilemode(false);
  EXPECT_EQ(Get(u"TILEMODE"), 0);
}

TEST(HostVariables, ResetClosesDocumentsAndRestoresDefaults) {
  AcApDocument* document = kvs::testing::host::openDocument();
  ASSERT_NE(document, nullptr);
  ASSERT_EQ(Set(u"CVPORT", 1), RTNORM);
  kvs::testing::host::removeDocumentManager();

  kvs::testing::resetAll();
  EXPECT_EQ(Get(u"CVPORT"), 2);
  EXPECT_EQ(acdbHostApplicationServices()->workingDatabase(), nullptr);
  ASSERT_NE(acDocManager, nullptr);
  EXPECT_EQ(acDocManager->documentCount(), 0);
  EXPECT_EQ(adsw_acadDocWnd(), nullptr);
  EXPECT_EQ(adsw_acadMainWnd(), nullptr);
}

}  // namespace
