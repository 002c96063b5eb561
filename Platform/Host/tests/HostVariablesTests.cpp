// System variables: the table's defaults, types, ranges and scopes, notifications, the journal and the
// reset; editor reactors; summary information and its filing with the header variables.
#include <Host/AcDb.h>
#include <Host/AcDbCustomOsnap.h>
#include <Host/AcDbFiler.h>
#include <Host/AcDbSummaryInfo.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbXdata.h>
#include <Host/AcEd.h>
#include <Host/AcEdInput.h>
#include <Host/AcEdReactor.h>
#include <Host/Testing/EditorTesting.h>
#include <Host/Testing/GiTesting.h>
#include <Host/Testing/HostTesting.h>
#include <Host/Testing/InputTesting.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "db/HeaderVariables.h"

namespace {
namespace KVS_UNITY_ID {

// The integer value of a variable, or nothing when acedGetVar refuses.
std::optional<int> Get(const char16_t* name) {
  // A refusal comes back as nothing, so a test can tell it from a variable whose value is 0. The
  // buffer starts zeroed, and the two checks hold the answer to a single short with no chained
  // buffer. A variable of another type fails the test here, so GetText is the one to use for reals
  // and texts.
  resbuf value{};
  if (acedGetVar(name, &value) != RTNORM) return std::nullopt;
  EXPECT_EQ(value.restype, RTSHORT);
  EXPECT_EQ(value.rbnext, nullptr);
  return value.resval.rint;
}

// The type code can be chosen apart from the number, which lets a case offer the wrong type. The
// number is narrowed to 16 bits, so callers have to stay within -32768 to 32767; a larger one
// would wrap before the variable sees it.
int Set(const char16_t* name, int number, Adesk::Int16 type = RTSHORT) {
  resbuf value{};
  value.restype = type;
  value.resval.rint = static_cast<Adesk::Int16>(number);
  return acedSetVar(name, &value);
}

TEST(HostVariables, SessionVariableKeepsAcceptedValuesIgnoringCase) {
  EXPECT_EQ(Get(u"CVPORT"), 2);
  // The rows run in order on one shared value, and after is what CVPORT holds once the row has
  // run, even in the row that names another variable. For example, 5 is taken through the
  // lower-case name, and the four refusals that follow all leave 5.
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
  // Six calls leave four lines. A value refused for its range is journaled, while a wrong type and
  // an unknown name leave no trace. The name is written in the table's spelling, even where the
  // call said cvport.
  EXPECT_THAT(kvs::testing::journal("host.sysvar").lines(),
              testing::ElementsAre("set CVPORT=1", "set CVPORT=5", "refused CVPORT=0", "refused CVPORT=-1"));
  EXPECT_EQ(Get(u"NOSUCHVAR"), std::nullopt);
  EXPECT_EQ(acedGetVar(u"CVPORT", nullptr), RTERROR);
  EXPECT_EQ(acedSetVar(nullptr, nullptr), RTERROR);
}

TEST(HostVariables, ApertureIsASessionSizeFromOneToFiftyBesideTheOsnapGlyphSize) {
  EXPECT_EQ(acdbCustomOsnapManager()->osnapGlyphSize(), 7);
  // The glyph size moves from 7 to 12 while APERTURE below still reads 10, which shows that the
  // two sizes are kept apart.
  kvs::testing::host::setOsnapGlyphSize(12);
  EXPECT_EQ(acdbCustomOsnapManager()->osnapGlyphSize(), 12);
  EXPECT_EQ(Get(u"APERTURE"), 10);
  // 0 and 51 lie one step outside the range, and 1 and 50 in the next loop are its ends, so the
  // four values pin both limits exactly.
  for (int refused : {0, 51}) EXPECT_EQ(Set(u"APERTURE", refused), RTERROR);
  for (int accepted : {1, 50}) {
    EXPECT_EQ(Set(u"aperture", accepted), RTNORM);
    EXPECT_EQ(Get(u"APERTURE"), accepted);
  }
}

TEST(HostVariables, EditorInputVariablesLastpointErrnoAndGripsize) {
  EXPECT_EQ(Get(u"ERRNO"), 0);
  EXPECT_EQ(Get(u"GRIPSIZE"), 5);
  for (int refused : {0, 256}) EXPECT_EQ(Set(u"GRIPSIZE", refused), RTERROR);
  // ERRNO can be written as well as read, and it starts at 0 in this test.
  EXPECT_EQ(Set(u"ERRNO", 52), RTNORM);
  EXPECT_EQ(Get(u"ERRNO"), 52);

  resbuf point{};
  // Reading first also fills in the type code, so the same buffer can go back to acedSetVar with
  // just its coordinates changed.
  ASSERT_EQ(acedGetVar(u"LASTPOINT", &point), RTNORM);
  EXPECT_EQ(point.restype, RT3DPOINT);
  point.resval.rpoint[0] = 1.5;
  point.resval.rpoint[1] = -2;
  point.resval.rpoint[2] = 7;
  ASSERT_EQ(acedSetVar(u"lastpoint", &point), RTNORM);
  // A fresh buffer is used so that the coordinates compared below must come from the variable and
  // not from what the test wrote into the first one.
  resbuf read{};
  ASSERT_EQ(acedGetVar(u"LASTPOINT", &read), RTNORM);
  EXPECT_EQ(read.restype, RT3DPOINT);
  EXPECT_EQ(read.resval.rpoint[0], 1.5);
  EXPECT_EQ(read.resval.rpoint[1], -2);
  EXPECT_EQ(read.resval.rpoint[2], 7);
  EXPECT_EQ(kvs::testing::journal("host.sysvar").lines().back(), "set LASTPOINT=1.5,-2,7");

  point.restype = RTPOINT;  // a 2D point is another type
  EXPECT_EQ(acedSetVar(u"LASTPOINT", &point), RTERROR);
  // The type is put right again so that the NaN coordinate is the one reason left for the refusal.
  point.restype = RT3DPOINT;
  point.resval.rpoint[2] = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(acedSetVar(u"LASTPOINT", &point), RTERROR);
}

TEST(HostVariables, GrTextJournalsAndKeepsTheStatusAndModeLines) {
  EXPECT_EQ(kvs::testing::host::statusLineText(), u"");
  // The first argument picks the target: -1 goes to the status line and -3 to the mode line. A
  // menu box such as 2 is journaled but changes neither of the two texts checked below.
  EXPECT_EQ(acedGrText(-1, u"Pick a point", 0), RTNORM);
  EXPECT_EQ(acedGrText(-3, u"ORTHO", 1), RTNORM);
  EXPECT_EQ(acedGrText(2, u"menu box", 0), RTNORM);
  // A null text is refused without clearing the status line, which still reads "Pick a point", and
  // without a journal line.
  EXPECT_EQ(acedGrText(-1, nullptr, 0), RTERROR);
  EXPECT_EQ(kvs::testing::host::statusLineText(), u"Pick a point");
  EXPECT_EQ(kvs::testing::host::modeLineText(), u"ORTHO");
  EXPECT_EQ(kvs::testing::journal("host.ui").lines(),
            (std::vector<std::string>{"grText -1 0 Pick a point", "grText -3 1 ORTHO", "grText 2 0 menu box"}));
}

TEST(HostVariables, TilemodeIsTheWorkingDatabasesHeaderVariable) {
  EXPECT_EQ(Get(u"TILEMODE"), std::nullopt);  // no working database
  EXPECT_EQ(Set(u"TILEMODE", 0), RTERROR);

  AcApDocument* first = kvs::testing::host::openDocument();
  AcApDocument* second = kvs::testing::host::openDocument();
  ASSERT_TRUE(first && second);
  EXPECT_EQ(Get(u"TILEMODE"), 1);
  // The document opened last holds the working database, so the set reaches the second drawing and
  // the first keeps its TILEMODE of 1.
  EXPECT_EQ(Set(u"TILEMODE", 0), RTNORM);
  EXPECT_FALSE(second->database()->tilemode());
  EXPECT_TRUE(first->database()->tilemode());
  EXPECT_EQ(Set(u"TILEMODE", 2), RTERROR);

  acdbHostApplicationServices()->setWorkingDatabase(first->database());
  EXPECT_EQ(Get(u"TILEMODE"), 1);
  // The change is made through the database itself and read back through acedGetVar, so both ways
  // have to lead to the same stored value.
  first->database()->setTilemode(false);
  EXPECT_EQ(Get(u"TILEMODE"), 0);
}

// The value of a variable as journal text ("2.5", "0", the layer name), or nothing when refused.
std::optional<std::string> GetText(const char16_t* name) {
  // Handles the three types the case tables use: a real, a short and, for whatever remains, a
  // string. The string handed out by acedGetVar belongs to the caller, so it is copied first and
  // then released; leaving out the release would leak one string per read.
  resbuf value{};
  if (acedGetVar(name, &value) != RTNORM) return std::nullopt;
  if (value.restype == RTREAL) return kvs::testing::num(value.resval.rreal);
  if (value.restype == RTSHORT) return std::to_string(value.resval.rint);
  EXPECT_EQ(value.restype, RTSTR);
  std::string text = kvs::testing::text(value.resval.rstring);
  acutDelString(value.resval.rstring);
  return text;
}

int SetReal(const char16_t* name, double number) {
  resbuf value{};
  value.restype = RTREAL;
  value.resval.rreal = number;
  return acedSetVar(name, &value);
}

// The const_cast is there because resbuf holds a non-const pointer. A null text is let through on
// purpose, as the CLAYER cases use it to test that refusal.
int SetText(const char16_t* name, const char16_t* text) {
  resbuf value{};
  value.restype = RTSTR;
  value.resval.rstring = const_cast<ACHAR*>(text);
  return acedSetVar(name, &value);
}

// Adds a layer to the database; frozen when asked.
void AddLayer(AcDbDatabase* database, const char16_t* name, bool frozen) {
  // The assertions leave this helper but not the test that called it, so a failure here is
  // recorded and the caller carries on. Once added, the record belongs to the table and is closed,
  // not deleted. The table is opened for write and has to be closed too, or later opens would find
  // it still in use.
  AcDbLayerTable* table = nullptr;
  ASSERT_EQ(database->getLayerTable(table, AcDb::kForWrite), Acad::eOk);
  auto* layer = new AcDbLayerTableRecord;
  layer->setName(name);
  layer->setIsFrozen(frozen);
  ASSERT_EQ(table->add(layer), Acad::eOk);
  layer->close();
  table->close();
}

// A variable's text before, a set and its status, the text after.
struct VariableCase {
  // Rows for the same variable form a chain: the before of one row is the after of the row above
  // it. A new row put in the middle of such a chain must keep both ends matching.
  const char16_t* name;
  std::string before;
  // A plain function pointer, so the lambdas in the tables cannot capture anything and must spell
  // out the name and value themselves.
  int (*set)();
  int status;
  std::string after;
};

// Takes the array by reference so that its length is deduced. The rows run in order, and a
// variable that cannot be read fails the comparison, as an empty optional never equals a string.
template <std::size_t N>
void ExpectVariableCases(const VariableCase (&cases)[N]) {
  for (const VariableCase& c : cases) {
    SCOPED_TRACE(kvs::testing::text(c.name));
    EXPECT_EQ(GetText(c.name), c.before);
    EXPECT_EQ(c.set(), c.status);
    EXPECT_EQ(GetText(c.name), c.after);
  }
}

TEST(HostVariables, HeaderVariablesHaveTypesDefaultsAndBelongToEachDatabase) {
  AcApDocument* first = kvs::testing::host::openDocument();
  AcApDocument* second = kvs::testing::host::openDocument();
  ASSERT_TRUE(first && second);
  kvs::testing::host::setDocumentWriteLocks(second, 1);
  // These two layers serve the CLAYER rows: "walls" has to find Walls despite its case and reads
  // back in the table's spelling, and the frozen layer exists but may not become current.
  AddLayer(second->database(), u"Walls", false);
  AddLayer(second->database(), u"Frozen", true);
  // The PDMODE rows fit a figure from 0 to 4 with 32, 64 or both added: 35 is 3 + 32 and 98 is 2 +
  // 32 + 64, while 5, 128 and -1 cannot be built that way.
  const VariableCase cases[] = {
      {u"TEXTSIZE", "2.5", [] { return SetReal(u"textsize", 5); }, RTNORM, "5"},
      {u"HPSCALE", "1", [] { return SetReal(u"HPSCALE", 0.25); }, RTNORM, "0.25"},
      {u"HPSPACE", "1", [] { return SetReal(u"HPSPACE", 0); }, RTERROR, "1"},
      {u"HPSPACE", "1", [] { return SetReal(u"HPSPACE", -2); }, RTERROR, "1"},
      {u"HPSPACE", "1", [] { return SetReal(u"HPSPACE", std::numeric_limits<double>::quiet_NaN()); }, RTERROR, "1"},
      {u"HPSPACE", "1", [] { return Set(u"HPSPACE", 3); }, RTERROR, "1"},  // RTSHORT for a real
      {u"DWGTITLED", "0", [] { return Set(u"DWGTITLED", 1); }, RTERROR, "0"},
      {u"CMDECHO", "1", [] { return Set(u"CMDECHO", 0); }, RTNORM, "0"},
      {u"CMDECHO", "0", [] { return Set(u"CMDECHO", 2); }, RTERROR, "0"},
      {u"CLAYER", "0", [] { return SetText(u"CLAYER", u"walls"); }, RTNORM, "Walls"},
      {u"CLAYER", "Walls", [] { return SetText(u"CLAYER", u"Frozen"); }, RTERROR, "Walls"},
      {u"CLAYER", "Walls", [] { return SetText(u"CLAYER", u"Missing"); }, RTERROR, "Walls"},
      {u"CLAYER", "Walls", [] { return SetText(u"CLAYER", nullptr); }, RTERROR, "Walls"},
      {u"PDMODE", "0", [] { return Set(u"PDMODE", 35); }, RTNORM, "35"},
      {u"PDMODE", "35", [] { return Set(u"PDMODE", 98); }, RTNORM, "98"},
      {u"PDMODE", "98", [] { return Set(u"PDMODE", 5); }, RTERROR, "98"},
      {u"PDMODE", "98", [] { return Set(u"PDMODE", 128); }, RTERROR, "98"},
      {u"PDMODE", "98", [] { return Set(u"PDMODE", -1); }, RTERROR, "98"},
  };
  ExpectVariableCases(cases);
  // Eighteen rows leave sixteen lines. The two without one are the short offered for the real
  // HPSPACE and the null text for CLAYER. The journal shows the text as it was passed, so it has
  // "walls" where the variable reads "Walls".
  EXPECT_THAT(kvs::testing::journal("host.sysvar").lines(),
              testing::ElementsAre("set TEXTSIZE=5", "set HPSCALE=0.25", "refused HPSPACE=0", "refused HPSPACE=-2",
                                   "refused HPSPACE=nan", "refused DWGTITLED=1", "set CMDECHO=0",
                                   "refused CMDECHO=2", "set CLAYER=walls", "refused CLAYER=Frozen",
                                   "refused CLAYER=Missing", "set PDMODE=35", "set PDMODE=98", "refused PDMODE=5",
                                   "refused PDMODE=128", "refused PDMODE=-1"));
  EXPECT_EQ(second->database()->pdmode(), 98);
  // The database's own setter applies the same rule as the variable: 4 is taken, and 69, which is
  // 5 + 64, is refused and leaves 4 in place.
  EXPECT_EQ(second->database()->setPdmode(4), Acad::eOk);
  EXPECT_EQ(second->database()->setPdmode(69), Acad::eInvalidInput);
  EXPECT_EQ(GetText(u"PDMODE"), "4");

  // The other drawing keeps its own header values; the session variable is shared.
  acdbHostApplicationServices()->setWorkingDatabase(first->database());
  EXPECT_EQ(GetText(u"TEXTSIZE"), "2.5");
  EXPECT_EQ(GetText(u"HPSCALE"), "1");
  EXPECT_EQ(GetText(u"CLAYER"), "0");
  EXPECT_EQ(GetText(u"CMDECHO"), "0");
  EXPECT_EQ(GetText(u"PDMODE"), "0");
  // DWGTITLED was refused through acedSetVar above, so the test needs this host helper to change
  // it.
  kvs::testing::host::setDrawingTitled(first->database(), true);
  EXPECT_EQ(GetText(u"DWGTITLED"), "1");
}

// The unit, draw-order and extents variables of a drawing and the application-wide display settings:
// defaults, the values taken and refused; the drawing's own are filed with it and refused from a file
// when out of range.
TEST(HostVariables, UnitsDrawOrderExtentsAndDisplaySettings) {
  AcDbDatabase db;
  // Header variables are looked up in the working database, so making this one current is enough;
  // no document is opened. It lives on the stack, so the setting has to be undone before the test
  // returns.
  acdbHostApplicationServices()->setWorkingDatabase(&db);
  // Most pairs take a value at or near the end of a range and then offer one just past it, as with
  // SORTENTS 0 and 128 or HPGAPTOL 5000 and 5001. A refused value must leave the one set in the
  // row before.
  const VariableCase cases[] = {
      {u"SORTENTS", "127", [] { return Set(u"SORTENTS", 0); }, RTNORM, "0"},
      {u"SORTENTS", "0", [] { return Set(u"SORTENTS", 128); }, RTERROR, "0"},
      {u"MEASUREMENT", "1", [] { return Set(u"MEASUREMENT", 0); }, RTNORM, "0"},
      {u"MEASUREMENT", "0", [] { return Set(u"MEASUREMENT", 2); }, RTERROR, "0"},
      {u"LUNITS", "2", [] { return Set(u"LUNITS", 5); }, RTNORM, "5"},
      {u"LUNITS", "5", [] { return Set(u"LUNITS", 0); }, RTERROR, "5"},
      {u"AUNITS", "0", [] { return Set(u"AUNITS", 4); }, RTNORM, "4"},
      {u"AUNITS", "4", [] { return Set(u"AUNITS", 5); }, RTERROR, "4"},
      {u"UNITMODE", "0", [] { return Set(u"UNITMODE", 1); }, RTNORM, "1"},
      {u"ANGDIR", "0", [] { return Set(u"ANGDIR", 1); }, RTNORM, "1"},
      {u"ANGDIR", "1", [] { return Set(u"ANGDIR", -1); }, RTERROR, "1"},
      {u"INSUNITS", "4", [] { return Set(u"INSUNITS", 20); }, RTNORM, "20"},
      {u"INSUNITS", "20", [] { return Set(u"INSUNITS", 21); }, RTERROR, "20"},
      {u"ANGBASE", "0", [] { return SetReal(u"ANGBASE", 1.5); }, RTNORM, "1.5"},
      {u"ANGBASE", "1.5", [] { return SetReal(u"ANGBASE", std::numeric_limits<double>::infinity()); },
       RTERROR, "1.5"},
      {u"LWDISPLAY", "0", [] { return Set(u"LWDISPLAY", 1); }, RTNORM, "1"},
      {u"LWDISPLAY", "1", [] { return Set(u"LWDISPLAY", 2); }, RTERROR, "1"},
      {u"DYNMODE", "3", [] { return Set(u"DYNMODE", -3); }, RTNORM, "-3"},
      {u"DYNMODE", "-3", [] { return Set(u"DYNMODE", 4); }, RTERROR, "-3"},
      {u"HPGAPTOL", "0", [] { return SetReal(u"HPGAPTOL", 5000); }, RTNORM, "5000"},
      {u"HPGAPTOL", "5000", [] { return SetReal(u"HPGAPTOL", 5001); }, RTERROR, "5000"},
      {u"TEMPOVERRIDES", "1", [] { return Set(u"TEMPOVERRIDES", 0); }, RTNORM, "0"},
      {u"PROXYNOTICE", "1", [] { return Set(u"PROXYNOTICE", 0); }, RTNORM, "0"},
      {u"GRIPOBJLIMIT", "100", [] { return Set(u"GRIPOBJLIMIT", 32767); }, RTNORM, "32767"},
      {u"GRIPOBJLIMIT", "32767", [] { return Set(u"GRIPOBJLIMIT", -1); }, RTERROR, "32767"},
      {u"DWGCHECK", "0", [] { return Set(u"DWGCHECK", 3); }, RTNORM, "3"},
      {u"DWGCHECK", "3", [] { return Set(u"DWGCHECK", 4); }, RTERROR, "3"},
  };
  ExpectVariableCases(cases);
  // The extents: empty at first, points as set; a point that is not finite is refused.
  resbuf extents{};
  // Empty extents are marked by 1e20 in the minimum. The buffer is then reused to set EXTMAX,
  // since the read has already given it the 3D point type that the set requires.
  ASSERT_EQ(acedGetVar(u"EXTMIN", &extents), RTNORM);
  EXPECT_EQ(extents.restype, RT3DPOINT);
  EXPECT_EQ(extents.resval.rpoint[0], 1e20);
  extents.resval.rpoint[0] = 2;
  extents.resval.rpoint[1] = 3;
  extents.resval.rpoint[2] = 4;
  EXPECT_EQ(acedSetVar(u"EXTMAX", &extents), RTNORM);
  extents.resval.rpoint[2] = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(acedSetVar(u"EXTMAX", &extents), RTERROR);
  // The database's own accessors are the same values.
  EXPECT_EQ(db.extmax(), AcGePoint3d(2, 3, 4));
  EXPECT_EQ(db.setExtmin(AcGePoint3d(-1, -2, 0)), Acad::eOk);
  EXPECT_EQ(db.extmin(), AcGePoint3d(-1, -2, 0));
  // One coordinate that is not finite is enough to refuse the whole point, whether it is infinity
  // or NaN, and the stored point stays as it was.
  EXPECT_EQ(db.setExtmin(AcGePoint3d(0, std::numeric_limits<double>::infinity(), 0)), Acad::eInvalidInput);
  EXPECT_EQ(db.setExtmax(AcGePoint3d(std::numeric_limits<double>::quiet_NaN(), 0, 0)), Acad::eInvalidInput);
  EXPECT_EQ(db.extmax(), AcGePoint3d(2, 3, 4));
  // Puts the empty marker back; 1e20 is large but finite, so the setter takes it. The later check
  // on the second drawing then shows that the marker survives filing unchanged.
  ASSERT_EQ(db.setExtmin(AcGePoint3d(1e20, 1e20, 1e20)), Acad::eOk);

  // Filed: a second drawing reads the values back; the session values are not the drawing's.
  using kvs::standin::host::HeaderVariables;
  AcDbMemoryDwgFiler filer;
  HeaderVariables::Of(&db).WriteTo(filer);
  AcDbDatabase read;
  // Writing leaves the filer at the end of its items, so it has to be rewound before the same
  // items can be read.
  filer.rewind();
  ASSERT_EQ(HeaderVariables::Of(&read).ReadFrom(filer), Acad::eOk);
  acdbHostApplicationServices()->setWorkingDatabase(&read);
  for (const char16_t* name :
       {u"SORTENTS", u"MEASUREMENT", u"LUNITS", u"AUNITS", u"UNITMODE", u"ANGDIR", u"INSUNITS", u"ANGBASE"}) {
    // acedGetVar sees just the working database, so it is switched to the source for the expected
    // text and back to the reader for the actual one.
    acdbHostApplicationServices()->setWorkingDatabase(&db);
    const std::optional<std::string> written = GetText(name);
    acdbHostApplicationServices()->setWorkingDatabase(&read);
    EXPECT_EQ(GetText(name), written) << kvs::testing::text(name);
  }
  EXPECT_EQ(HeaderVariables::Of(&read).ExtentsMax(), AcGePoint3d(2, 3, 4));
  EXPECT_EQ(HeaderVariables::Of(&read).ExtentsMin(), AcGePoint3d(1e20, 1e20, 1e20));

  // A filed value out of range makes the record unreadable and changes nothing.
  HeaderVariables::Of(&db).SetInt(kvs::standin::host::IntVar::Lunits, 9);
  AcDbMemoryDwgFiler bad;
  HeaderVariables::Of(&db).WriteTo(bad);
  bad.rewind();
  AcDbDatabase untouched;
  EXPECT_EQ(HeaderVariables::Of(&untouched).ReadFrom(bad), Acad::eFilerError);
  // 2 is the default of LUNITS, which shows that the 9 in the record was not taken over.
  EXPECT_EQ(HeaderVariables::Of(&untouched).Int(kvs::standin::host::IntVar::Lunits), 2);
  acdbHostApplicationServices()->setWorkingDatabase(nullptr);
}

// Records the notifications it receives in the order they come.
struct VariableWatcher : AcEditorReactor, AcDbDatabaseReactor {
  // One object is both kinds of reactor and both callbacks append to this list, so the list shows
  // the order between database and editor notifications as well as the order within each kind.
  std::vector<std::string> calls;
  void sysVarChanged(const ACHAR* name, bool success) override {
    calls.push_back("editor " + kvs::testing::text(name) + (success ? " ok" : " failed"));
  }
  void headerSysVarChanged(const AcDbDatabase*, const ACHAR* name, bool success) override {
    calls.push_back("database " + kvs::testing::text(name) + (success ? " ok" : " failed"));
  }
};

TEST(HostVariables, SettersNotifyInsideTheSetterHeaderBeforeEditor) {
  AcApDocument* document = kvs::testing::host::openDocument();
  ASSERT_NE(document, nullptr);
  VariableWatcher watcher;
  // The watcher is registered twice, once with the editor and once with the database, because each
  // keeps its own reactors.
  acedEditor->addReactor(&watcher);
  document->database()->addReactor(&watcher);
  // Drops what opening the document may have logged, so that the comparison below sees the events
  // of the setters alone.
  kvs::testing::journal("host.events").clear();

  // A header variable such as TEXTSIZE notifies the database first and then the editor. CMDECHO
  // belongs to no drawing and reaches the editor alone.
  ASSERT_EQ(SetReal(u"TEXTSIZE", 3.5), RTNORM);
  ASSERT_EQ(Set(u"CMDECHO", 0), RTNORM);
  ASSERT_EQ(Set(u"TILEMODE", 5), RTERROR);  // refused: no notification
  EXPECT_THAT(watcher.calls, testing::ElementsAre("database TEXTSIZE ok", "editor TEXTSIZE ok", "editor CMDECHO ok"));
  EXPECT_THAT(kvs::testing::journal("host.events").lines(),
              testing::ElementsAre("headerSysVarChanged db1 TEXTSIZE", "sysVarChanged TEXTSIZE 1",
                                   "sysVarChanged CMDECHO 1"));
  // Both registrations have to go before the watcher leaves scope, or the registries would keep
  // pointers to a destroyed object.
  document->database()->removeReactor(&watcher);
  acedEditor->removeReactor(&watcher);
}

// An editor reactor that changes the registry while it is notified.
struct Meddler : AcEditorReactor {
  // Shared by all the meddlers of a test, so the names in it show who was called and in what
  // order.
  std::vector<std::string>* calls;
  std::string name;
  AcEditorReactor* toRemove = nullptr;
  AcEditorReactor* toAdd = nullptr;
  Meddler(std::vector<std::string>* c, std::string n) : calls(c), name(std::move(n)) {}
  void sysVarChanged(const ACHAR*, bool) override {
    calls->push_back(name);
    if (toRemove) acedEditor->removeReactor(toRemove);
    if (toAdd) acedEditor->addReactor(toAdd);
    // Cleared after the first call, so the registry is changed during one event and later events
    // merely record the name.
    toRemove = toAdd = nullptr;
  }
};

TEST(EditorReactors, FireOverASnapshotInAddOrder) {
  std::vector<std::string> calls;
  Meddler first(&calls, "first"), second(&calls, "second"), late(&calls, "late");
  // In the first event, first removes second before second has had its turn, so second is skipped
  // although it was registered when the event began. The late one is added during the same event
  // and has to wait for the next.
  first.toRemove = &second;
  first.toAdd = &late;
  acedEditor->addReactor(&first);
  acedEditor->addReactor(&second);
  acedEditor->addReactor(&first);  // kept once

  ASSERT_EQ(Set(u"CMDECHO", 0), RTNORM);
  EXPECT_THAT(calls, testing::ElementsAre("first"));  // second removed during the event, late added
  // Now first and late are registered. First appears once per event although it was added twice.
  ASSERT_EQ(Set(u"CMDECHO", 1), RTNORM);
  EXPECT_THAT(calls, testing::ElementsAre("first", "first", "late"));

  kvs::testing::resetAll();  // the reset forgets every reactor
  calls.clear();
  // The value has to be accepted here, since a refused set notifies nobody and an empty list would
  // then prove nothing about the reset.
  ASSERT_EQ(Set(u"CMDECHO", 0), RTNORM);
  EXPECT_THAT(calls, testing::IsEmpty());
}

// The texts of the summary information's fixed fields and custom pairs, "key=value".
std::vector<std::string> SummaryLines(AcDbDatabase* database) {
  // Works on a copy of the information that the caller owns, so it is deleted at the end. The
  // getters hand out strings the caller has to release, and text is reused for the next getter
  // after each release.
  AcDbDatabaseSummaryInfo* info = nullptr;
  EXPECT_EQ(acdbGetSummaryInfo(database, info), Acad::eOk);
  if (!info) return {};
  std::vector<std::string> lines;
  ACHAR* text = nullptr;
  info->getTitle(text);
  lines.push_back("title=" + kvs::testing::text(text));
  acutDelString(text);
  info->getAuthor(text);
  lines.push_back("author=" + kvs::testing::text(text));
  acutDelString(text);
  for (int i = 0; i < info->numCustomInfo(); ++i) {
    ACHAR* key = nullptr;
    ACHAR* value = nullptr;
    EXPECT_EQ(info->getCustomSummaryInfo(i, key, value), Acad::eOk);
    lines.push_back(kvs::testing::text(key) + "=" + kvs::testing::text(value));
    acutDelString(key);
    acutDelString(value);
  }
  delete info;
  return lines;
}

TEST(SummaryInfo, CustomPairsChangeTheCopyUntilItIsPutBack) {
  kvs::testing::host::checkHeapBlocksAtEnd();
  AcDbDatabase database;
  AcDbDatabaseSummaryInfo* info = nullptr;
  ASSERT_EQ(acdbGetSummaryInfo(&database, info), Acad::eOk);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->database(), &database);
  EXPECT_EQ(info->setTitle(u"Plan"), Acad::eOk);
  // A null title is refused and leaves "Plan" in the copy, as the lines after the put show.
  EXPECT_EQ(info->setTitle(nullptr), Acad::eInvalidInput);
  // The steps build on each other. After three adds the pairs are Client, Stage and Temp at 0 to
  // 2, so index 3 is one past the end. Setting index 0 turns Client into Owner, and naming it
  // Stage then clashes with the pair at index 1. Deleting Temp leaves Owner=Bo and Stage=2. Keys
  // are matched without regard to case throughout.
  struct Case {
    const char* step;
    Acad::ErrorStatus (*call)(AcDbDatabaseSummaryInfo&);
    Acad::ErrorStatus status;
  } cases[] = {
      {"add a", [](AcDbDatabaseSummaryInfo& i) { return i.addCustomSummaryInfo(u"Client", u"Acme"); }, Acad::eOk},
      {"add b", [](AcDbDatabaseSummaryInfo& i) { return i.addCustomSummaryInfo(u"Stage", u"1"); }, Acad::eOk},
      {"add c", [](AcDbDatabaseSummaryInfo& i) { return i.addCustomSummaryInfo(u"Temp", u"x"); }, Acad::eOk},
      {"duplicate", [](AcDbDatabaseSummaryInfo& i) { return i.addCustomSummaryInfo(u"CLIENT", u"y"); },
       Acad::eDuplicateRecordName},
      {"set by key", [](AcDbDatabaseSummaryInfo& i) { return i.setCustomSummaryInfo(u"stage", u"2"); }, Acad::eOk},
      {"set unknown", [](AcDbDatabaseSummaryInfo& i) { return i.setCustomSummaryInfo(u"None", u"2"); },
       Acad::eKeyNotFound},
      {"set by index", [](AcDbDatabaseSummaryInfo& i) { return i.setCustomSummaryInfo(0, u"Owner", u"Bo"); },
       Acad::eOk},
      {"index taken", [](AcDbDatabaseSummaryInfo& i) { return i.setCustomSummaryInfo(0, u"Stage", u"Bo"); },
       Acad::eDuplicateRecordName},
      {"bad index", [](AcDbDatabaseSummaryInfo& i) { return i.setCustomSummaryInfo(3, u"K", u"V"); },
       Acad::eInvalidInput},
      {"delete key", [](AcDbDatabaseSummaryInfo& i) { return i.deleteCustomSummaryInfo(u"temp"); }, Acad::eOk},
      {"delete gone", [](AcDbDatabaseSummaryInfo& i) { return i.deleteCustomSummaryInfo(u"Temp"); },
       Acad::eKeyNotFound},
      {"delete index", [](AcDbDatabaseSummaryInfo& i) { return i.deleteCustomSummaryInfo(-1); }, Acad::eInvalidInput},
      {"null key", [](AcDbDatabaseSummaryInfo& i) { return i.addCustomSummaryInfo(nullptr, u"v"); },
       Acad::eInvalidInput},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    EXPECT_EQ(c.call(*info), c.status);
  }
  ACHAR* value = nullptr;
  EXPECT_EQ(info->getCustomSummaryInfo(u"STAGE", value), Acad::eOk);
  EXPECT_EQ(kvs::testing::text(value), "2");
  acutDelString(value);
  // Client is gone because setting index 0 replaced the key as well as the value. A failed lookup
  // leaves the pointer null, so there is nothing to release.
  EXPECT_EQ(info->getCustomSummaryInfo(u"Client", value), Acad::eKeyNotFound);
  EXPECT_EQ(value, nullptr);

  // SummaryLines fetches a second copy from the database, so the edits made to info do not show in
  // it yet.
  EXPECT_THAT(SummaryLines(&database), testing::ElementsAre("title=", "author="));  // not put back yet
  EXPECT_EQ(acdbPutSummaryInfo(info), Acad::eOk);
  // Putting the information back does not hand the object over; the caller still deletes it, and
  // the database keeps the values afterwards.
  delete info;
  EXPECT_THAT(SummaryLines(&database), testing::ElementsAre("title=Plan", "author=", "Owner=Bo", "Stage=2"));
  EXPECT_THAT(kvs::testing::journal("host.events").lines(), testing::Contains("putSummaryInfo db1"));

  // Makes the next fetch for db1 fail. At that point info still holds the address of the deleted
  // object, so the check for null shows that a failed fetch overwrites the pointer.
  kvs::testing::faults().failNth("host.summaryInfo", 1, Acad::eOutOfMemory, "db1");
  EXPECT_EQ(acdbGetSummaryInfo(&database, info), Acad::eOutOfMemory);
  EXPECT_EQ(info, nullptr);
  EXPECT_EQ(acdbGetSummaryInfo(nullptr, info), Acad::eInvalidInput);
  EXPECT_EQ(acdbPutSummaryInfo(nullptr, &database), Acad::eInvalidInput);
}

TEST(SummaryInfo, IsFiledWithTheHeaderVariables) {
  using kvs::standin::host::HeaderVariables;
  AcDbDatabase source;
  AcDbDatabase target;
  HeaderVariables& from = HeaderVariables::Of(&source);
  // The values are set directly on the header, past acedSetVar, so no working database is needed.
  // They differ from the defaults, so a field that the filing lost would show up in the target.
  from.SetTextSize(7);
  from.SetHatchScale(2);
  from.SetHatchSpacing(3);
  from.SetTitled(true);
  from.SetPointMode(35);
  source.setTilemode(false);
  from.Summary().title = u"Plan";
  from.Summary().custom = {{u"Client", u"Acme"}, {u"Stage", u""}};

  AcDbMemoryDwgFiler filer;
  from.WriteTo(filer);
  filer.rewind();
  HeaderVariables& to = HeaderVariables::Of(&target);
  ASSERT_EQ(to.ReadFrom(filer), Acad::eOk);
  EXPECT_EQ(to.TextSize(), 7);
  EXPECT_EQ(to.HatchScale(), 2);
  EXPECT_EQ(to.HatchSpacing(), 3);
  EXPECT_EQ(to.PointMode(), 35);
  EXPECT_FALSE(to.Titled());  // not filed: the reader sets it
  EXPECT_FALSE(target.tilemode());
  // Compares the summaries as a whole, and the next line reads the same data again through the
  // public interface.
  EXPECT_EQ(to.Summary(), from.Summary());
  EXPECT_THAT(SummaryLines(&target), testing::ElementsAre("title=Plan", "author=", "Client=Acme", "Stage="));
}

// The header files INSBASE from version 7, the version it writes; the drawing keeps it through a save.
// A version 6 record (the same fields without INSBASE) reads with INSBASE at the origin.
TEST(HostVariables, InsertionBaseIsFiledWithTheHeader) {
  using kvs::standin::host::HeaderVariables;
  AcDbDatabase db(true, true);
  ASSERT_EQ(db.setInsbase(AcGePoint3d(3, -4, 5)), Acad::eOk);
  AcDbMemoryDwgFiler filer;
  HeaderVariables::Of(&db).WriteTo(filer);
  filer.rewind();
  // The version is the first item of the record, so one read after the rewind is enough to get it.
  Adesk::Int32 version = 0;
  ASSERT_EQ(filer.readInt32(&version), Acad::eOk);
  EXPECT_EQ(version, 7);

  const std::filesystem::path path = kvs::testing::scratch() / "insbase.dwg";
  ASSERT_EQ(db.saveAs(path.u16string().c_str()), Acad::eOk);
  // Built without a default drawing, as readDwgFile expects an empty database to fill.
  AcDbDatabase reopened(false, true);
  ASSERT_EQ(reopened.readDwgFile(path.u16string().c_str()), Acad::eOk);
  EXPECT_EQ(reopened.insbase(), AcGePoint3d(3, -4, 5));

  // Writes the header as version 6 wrote it: that version, and no third point (EXTMIN, EXTMAX, INSBASE).
  struct Version6Filer : AcDbMemoryDwgFiler {
    bool versionWritten = false;
    int points = 0;
    Acad::ErrorStatus writeInt32(Adesk::Int32 value) override {
      // The version is the first 32-bit integer written, so that one alone is replaced by 6; later
      // ones, such as the count of custom pairs, pass through unchanged.
      const bool first = !versionWritten;
      versionWritten = true;
      return AcDbMemoryDwgFiler::writeInt32(first ? 6 : value);
    }
    Acad::ErrorStatus writePoint3d(const AcGePoint3d& value) override {
      // The count goes up before the comparison, so EXTMIN is 1, EXTMAX 2 and INSBASE 3. The third
      // point is dropped but reported as written, so the writer carries on with the fields after
      // it.
      return ++points == 3 ? Acad::eOk : AcDbMemoryDwgFiler::writePoint3d(value);
    }
  } older;
  HeaderVariables::Of(&db).WriteTo(older);
  older.rewind();
  AcDbDatabase target;
  // Starts away from the origin, so the origin read below shows that the reader resets INSBASE for
  // an old record and does not just leave it alone.
  ASSERT_EQ(target.setInsbase(AcGePoint3d(9, 9, 9)), Acad::eOk);
  ASSERT_EQ(HeaderVariables::Of(&target).ReadFrom(older), Acad::eOk);
  EXPECT_EQ(target.insbase(), AcGePoint3d(0, 0, 0));
  // The position is compared with the number of items, so the reader must have stopped exactly at
  // the end: a field too few or too many in the version 6 layout would shift it.
  EXPECT_EQ(older.tell(), static_cast<Adesk::Int64>(older.itemCount())) << "every item read";
}

// A filed header record written by hand: the version, TILEMODE 0, three reals, LUPREC, AUPREC 2,
// LTSCALE 0.5, eight texts, the custom count and that many pairs actually written; from version 3
// UCSXDIR, from version 4 PDMODE.
void WriteRecord(AcDbMemoryDwgFiler& filer, Adesk::Int32 version, Adesk::Int32 count, int pairs,
                 Adesk::Int16 luprec, Adesk::Int16 pdmode, const AcGeVector3d& ucsxdir) {
  filer.writeInt32(version);
  filer.writeBool(false);
  // The first of the three is the text size, so a record that was accepted reads TEXTSIZE 4.
  for (double value : {4.0, 5.0, 6.0}) filer.writeDouble(value);
  filer.writeInt16(luprec);
  filer.writeInt16(2);
  filer.writeDouble(0.5);
  for (int i = 0; i < 8; ++i) filer.writeString(u"field");
  // The count is written apart from the pairs so that it can disagree with them, for example 3
  // announced with 2 written.
  filer.writeInt32(count);
  for (int i = 0; i < pairs; ++i) {
    // Gives key0, key1 and so on, as distinct keys. The single digit holds for up to ten pairs.
    filer.writeString((u"key" + std::u16string(1, char16_t(u'0' + i))).c_str());
    filer.writeString(u"value");
  }
  if (version >= 3) filer.writeVector3d(ucsxdir);
  if (version >= 4) filer.writeInt16(pdmode);
}

TEST(SummaryInfo, DamagedFiledHeaderIsRefusedAndChangesNothing) {
  using kvs::standin::host::HeaderVariables;
  // The last three members have defaults that make a valid record, so a row names them only when
  // it tests them. LUPREC is 3 by default here, unlike the 4 of a new database, so it is visible
  // whether the record was applied.
  struct Case {
    const char* what;
    Adesk::Int32 version;
    Adesk::Int32 count;
    int pairs;
    bool reads;
    Adesk::Int16 luprec = 3;
    Adesk::Int16 pdmode = 0;
    AcGeVector3d ucsxdir = AcGeVector3d(0, 1, 0);
  } cases[] = {
      {"well formed", 2, 2, 2, true},
      {"version 3, without PDMODE", 3, 2, 2, true},
      {"version 4 with PDMODE", 4, 2, 2, true, 3, 34},
      // Normalising it again on each read changed its last bit.
      {"UCSXDIR of length 1 off the axes", 4, 2, 2, true, 3, 0, AcGeVector3d(1, 3.89, 0).normal()},
      {"PDMODE not a point mode", 4, 2, 2, false, 3, 7},
      {"newer version", 8, 2, 2, false},
      {"other version", 1, 0, 0, false},
      {"negative count", 2, -1, 0, false},
      {"count past the end", 2, 3, 2, false},
      {"huge count", 2, 0x7FFFFFFF, 1, false},
      {"precision above 8", 2, 0, 0, false, 9},
      {"negative precision", 2, 0, 0, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AcDbDatabase target;
    HeaderVariables& to = HeaderVariables::Of(&target);
    // A value found neither in the record nor among the defaults: 4 afterwards means the record
    // was applied, and 9 means it was left alone.
    to.SetTextSize(9);
    AcDbMemoryDwgFiler filer;
    WriteRecord(filer, c.version, c.count, c.pairs, c.luprec, c.pdmode, c.ucsxdir);
    filer.rewind();
    const Acad::ErrorStatus status = to.ReadFrom(filer);
    if (c.reads) {
      EXPECT_EQ(status, Acad::eOk);
      EXPECT_EQ(to.TextSize(), 4);
      EXPECT_EQ(to.LinearPrecision(), 3);
      EXPECT_EQ(to.AngularPrecision(), 2);
      EXPECT_EQ(to.LinetypeScale(), 0.5);
      // Holds because the rows that are expected to read all carry two pairs.
      EXPECT_EQ(to.Summary().custom.size(), 2u);
      EXPECT_FALSE(target.tilemode());
      EXPECT_EQ(to.PointMode(), c.pdmode);
      // Read, save and read again: UCSXDIR comes back bit for bit, so the saves are equal.
      AcDbDatabase again;
      AcDbMemoryDwgFiler saved;
      to.WriteTo(saved);
      saved.rewind();
      ASSERT_EQ(HeaderVariables::Of(&again).ReadFrom(saved), Acad::eOk);
      // A version 2 record has no UCSXDIR, so the X axis is expected in its place.
      const AcGeVector3d expected = c.version >= 3 ? c.ucsxdir : AcGeVector3d(1, 0, 0);
      for (const AcGeVector3d& read : {to.UcsXDirection(), HeaderVariables::Of(&again).UcsXDirection()}) {
        // The components are compared one by one because the equality of AcGeVector3d works within
        // a tolerance and would hide a change in the last bit.
        EXPECT_EQ(read.x, expected.x);
        EXPECT_EQ(read.y, expected.y);
        EXPECT_EQ(read.z, expected.z);
      }
      continue;
    }
    // In the row with 3 pairs announced and 2 written, TILEMODE and the text size have been read
    // long before the end is reached. They still keep their old values, so the reader must apply
    // nothing until the whole record has proved good.
    EXPECT_EQ(status, Acad::eFilerError);
    EXPECT_EQ(to.TextSize(), 9);
    EXPECT_EQ(to.LinearPrecision(), 4);
    EXPECT_EQ(to.PointMode(), 0);
    EXPECT_TRUE(to.Summary().custom.empty());
    EXPECT_TRUE(target.tilemode());
  }
  AcDbDatabase target;
  // With no items at all, even the version cannot be read, which counts as the same filer error.
  AcDbMemoryDwgFiler empty;
  EXPECT_EQ(HeaderVariables::Of(&target).ReadFrom(empty), Acad::eFilerError);
}

TEST(HostVariables, ResetClosesDocumentsAndRestoresDefaults) {
  AcApDocument* document = kvs::testing::host::openDocument();
  ASSERT_NE(document, nullptr);
  ASSERT_EQ(Set(u"CVPORT", 1), RTNORM);
  // The manager is taken away before the reset so that the checks below show the reset bringing it
  // back, with no documents in it.
  kvs::testing::host::removeDocumentManager();

  kvs::testing::resetAll();
  EXPECT_EQ(Get(u"CVPORT"), 2);
  EXPECT_EQ(acdbHostApplicationServices()->workingDatabase(), nullptr);
  ASSERT_NE(acDocManager, nullptr);
  EXPECT_EQ(acDocManager->documentCount(), 0);
  EXPECT_EQ(adsw_acadDocWnd(), nullptr);
  EXPECT_EQ(adsw_acadMainWnd(), nullptr);
}

}  // namespace KVS_UNITY_ID
}  // namespace
