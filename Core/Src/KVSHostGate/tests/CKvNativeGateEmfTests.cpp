// The native gate's metafile slots 24, 25 and 26, the graphics client's metafile order reaching slot
// 25, and one picture end to end read by outside EMF readers.
#include "NativeGateFixture.h"
#include "StyleManagerScope.h"
#include "TwoByTwoBmp.h"

#include "GraphicsManager/CKvsGraphics3.h"
#include "Managers/IdLinkMap.h"
#include "Resources/GateStrings.h"

#include <KvTyp/Testing/KvTypTesting.h>
#include <MFC/AfxResource.h>
#include <KvsEmfParams.h>

#include <Host/AcDbCurves.h>
#include <Host/AcDbHatch.h>
#include <Host/AcDbRasterImage.h>
#include <Host/AcDbSolid.h>
#include <Host/AcDbText.h>
#include <Host/Testing/HostTesting.h>
#include <Windows/Gdi.h>
#include <Windows/Testing/BuildFolders.h>
#include <Windows/Testing/GdiTesting.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Programs.h>
#include <Windows/Testing/Script.h>
#include <Windows/Testing/Testing.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

// Converts a metafile to SVG with emf2svg-conv and reads the SVG into content.
void ConvertToSvg(const std::filesystem::path& file, const std::filesystem::path& svg, std::string& content) {
  content.clear();
  const kvs::testing::ProgramRun converted =
      kvs::testing::runProgram("/usr/bin/emf2svg-conv", {"-i", file.string(), "-o", svg.string()});
  ASSERT_TRUE(converted.started) << "emf2svg-conv is missing";
  ASSERT_EQ(converted.exitCode, 0) << converted.errors << converted.output;
  std::ifstream in(svg);
  content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

using kvs::testing::gate::NativeGateTest;
using kvs::testing::gate::NewWorkId;
using testing::ElementsAre;
using testing::HasSubstr;

class NativeGateEmf : public NativeGateTest {
 protected:
  AcDbObjectId Line(double x0, double y0, double x1, double y1) {
    auto* line = new AcDbLine(AcGePoint3d(x0, y0, 0), AcGePoint3d(x1, y1, 0));
    line->setDatabaseDefaults(m_db);
    return Append(line);
  }
  static kvsWorkID WorkId(const AcDbObjectId& id) { return gIdsManager.getKvsIdByAcadId(id, true); }
  static KvsArray<kvsWorkID> WorkIds(std::initializer_list<AcDbObjectId> ids) {
    KvsArray<kvsWorkID> work;
    for (const AcDbObjectId& id : ids) work.Add(WorkId(id));
    return work;
  }
  // The metafile's line ends ("LineTo x,y"), in order; the metafile is deleted.
  static std::vector<std::string> LineEnds(HENHMETAFILE metafile) {
    std::vector<std::string> ends;
    for (const std::string& call : kvs::testing::gdi::dumpMetafile(metafile))
      if (call.rfind("LineTo", 0) == 0) ends.push_back(call.substr(0, call.find(" | ")));
    if (metafile) DeleteEnhMetaFile(metafile);
    return ends;
  }
  static KvsEmfParams Window(double x, double y, double width, double height) {
    KvsEmfParams options;
    options.selectByWindow = true;
    options.origin = KvGePoint2d(x, y);
    options.width = width;
    options.height = height;
    options.scale = 0.1;
    return options;
  }
};

TEST_F(NativeGateEmf, Slots) {
  kvs::testing::gdi::checkHandlesAtEnd();
  const AcDbObjectId a = Line(1, 1, 2, 2);
  const AcDbObjectId touching = Line(0, 5, 3, 5);
  const AcDbObjectId c = Line(3, 3, 4, 3);
  const AcDbObjectId outside = Line(20, 20, 30, 30);
  HENHMETAFILE metafile = nullptr;
  IKvNativeGate& gate = m_gate;

  EXPECT_EQ(gate.createEmf(&metafile, static_cast<const KvsEmfParams*>(nullptr)), E_POINTER);

  {
    SCOPED_TRACE("a window: the entities strictly inside it, in draw order");
    ASSERT_EQ(m_gate.SetDrawOrder(WorkIds({c}), false, kvsWorkID()), S_OK);
    const KvsEmfParams window = Window(0, 0, 10, 10);
    ASSERT_EQ(gate.createEmf(&metafile, &window), S_OK);
    EXPECT_THAT(LineEnds(metafile), ElementsAre("LineTo 40,30", "LineTo 20,20")) << "c moved to the bottom";
  }
  {
    SCOPED_TRACE("no window (a width below 0): the whole current space");
    const KvsEmfParams noWindow = Window(0, 0, -1, 10);
    ASSERT_EQ(gate.createEmf(&metafile, &noWindow), S_OK);
    EXPECT_EQ(LineEnds(metafile).size(), 4u);
  }
  {
    SCOPED_TRACE("slot 26 leaves an erased entity out");
    Erase(outside);
    KvsEmfParams options;
    ASSERT_EQ(gate.createEmf(&metafile, WorkId(m_db->modelSpaceId()), &options), S_OK);
    EXPECT_EQ(LineEnds(metafile).size(), 3u);
  }
  {
    SCOPED_TRACE("slot 25: ids that do not map");
    KvsEmfParams options;
    KvsArray<kvsWorkID> ids = WorkIds({a});
    ids.Add(NewWorkId());
    EXPECT_EQ(gate.createEmf(&metafile, ids, &options), E_FAIL);
    EXPECT_EQ(metafile, nullptr);
    KvsArray<kvsWorkID> unknown;
    unknown.Add(NewWorkId());
    EXPECT_EQ(gate.createEmf(&metafile, unknown, &options), S_FALSE) << "no host ids";
  }
  {
    SCOPED_TRACE("slot 25 with no ids: the user's selection");
    KvsEmfParams options;
    {
      // The prompt is the gate's string "Select objects".
      const HINSTANCE module = reinterpret_cast<HINSTANCE>(std::uintptr_t{0x5EE7});
      const HINSTANCE previous = AfxGetResourceHandle();
      AfxSetResourceHandle(module);
      kvs::gate::RegisterGateResources(module);
      kvs::testing::journal("kvtyp.objmgr").clear();
      kvs::testing::script().add(kvs::testing::ObjectSelection({}, E_ABORT));
      EXPECT_EQ(gate.createEmf(&metafile, KvsArray<kvsWorkID>(), &options), E_ABORT);
      EXPECT_THAT(kvs::testing::journal("kvtyp.objmgr").lines(), testing::Contains("SelectObjects 0 Select objects"));
      kvs::gate::UnregisterGateResources(module);
      AfxSetResourceHandle(previous);
    }
    kvs::testing::script().add(kvs::testing::ObjectSelection({WorkId(touching)}));
    EXPECT_EQ(gate.createEmf(&metafile, KvsArray<kvsWorkID>(), &options), S_OK);
    EXPECT_EQ(LineEnds(metafile).size(), 1u);
    EXPECT_THAT(kvs::testing::journal("kvtyp.objmgr").lines(), testing::Contains(testing::StartsWith("SelectObjects 0")));
  }
  {
    SCOPED_TRACE("the space record cannot be opened");
    kvs::testing::host::failOpen(m_db->modelSpaceId(), Acad::eWasErased);
    const KvsEmfParams window = Window(0, 0, 10, 10);
    EXPECT_EQ(gate.createEmf(&metafile, &window), E_FAIL);
    KvsEmfParams options;
    EXPECT_EQ(gate.createEmf(&metafile, WorkId(m_db->modelSpaceId()), &options), E_FAIL);
  }
}

// The window is read under a lock of the current document, taken before and given back after the
// entities' own.
TEST_F(NativeGateEmf, WindowUnderTheDocumentLock) {
  AcApDocument* document = kvs::testing::host::openDocument(u"Locked.dwg");
  ASSERT_NE(document, nullptr);
  AcDbDatabase* database = acdbHostApplicationServices()->workingDatabase();
  auto* line = new AcDbLine(AcGePoint3d(1, 1, 0), AcGePoint3d(2, 2, 0));
  line->setDatabaseDefaults(database);
  AcDbBlockTableRecord* space = nullptr;
  {
    AcAxDocLock writing(database);
    ASSERT_EQ(acdbOpenObject(space, database->modelSpaceId(), AcDb::kForWrite), Acad::eOk);
    ASSERT_EQ(space->appendAcDbEntity(line), Acad::eOk);
    line->close();
    space->close();
  }
  kvs::testing::journal("host.locks").clear();
  HENHMETAFILE metafile = nullptr;
  const KvsEmfParams window = Window(0, 0, 10, 10);
  ASSERT_EQ(m_gate.createEmf(&metafile, &window), S_OK);
  EXPECT_EQ(LineEnds(metafile).size(), 1u);
  const std::vector<std::string> locks = kvs::testing::journal("host.locks").lines();
  ASSERT_GE(locks.size(), 4u);
  EXPECT_THAT(locks.front(), HasSubstr("Locked.dwg"));
  EXPECT_THAT(locks.front(), testing::StartsWith("lock"));
  EXPECT_THAT(locks.back(), testing::StartsWith("unlock"));
  gIdsManager.PurgeDatabase(database);
  kvs::testing::host::closeDocument(document);
}

TEST_F(NativeGateEmf, GraphicsClientOrderReachesSlot25) {
  const AcDbObjectId line = Line(1, 1, 3, 2);
  MObjPtr<CKvsGraphics3> client;
  client.Attach(static_cast<CKvsGraphics3*>(NewKvsGraphics3()));
  ASSERT_TRUE(client.p);
  HENHMETAFILE metafile = nullptr;
  ASSERT_EQ(client->CreateEmf(&metafile, WorkIds({line})), S_OK);
  ASSERT_NE(metafile, nullptr);
  ENHMETAHEADER header{};
  ASSERT_GT(GetEnhMetaFileHeader(metafile, sizeof header, &header), 0u);
  EXPECT_EQ(header.rclFrame.right, 3000) << "the default scale: 1000 units a drawing unit";
  EXPECT_THAT(LineEnds(metafile), ElementsAre("LineTo 2000,1000"));
}

// The record names printemf prints ("*LINETO*" ...), consecutive repeats once.
std::vector<std::string> RecordNames(const std::string& printed, const std::vector<std::string>& wanted) {
  std::vector<std::string> names;
  const std::regex name(R"(^\*([A-Z0-9_]+)\*)");
  std::istringstream lines(printed);
  for (std::string line; std::getline(lines, line);) {
    std::smatch match;
    if (!std::regex_search(line, match, name)) continue;
    const std::string found = match[1];
    if (std::find(wanted.begin(), wanted.end(), found) == wanted.end()) continue;
    if (names.empty() || names.back() != found) names.push_back(found);
  }
  return names;
}

// A small drawing exported through slot 25 and read by printemf and emf2svg-conv; the SVG goes to the
// pictures folder for a person to look at.
TEST_F(NativeGateEmf, PictureEndToEnd) {
  kvs::testing::gdi::checkHandlesAtEnd();
  kvs::testing::gate::StyleManagerScope styles;
  auto* dashes = new AcDbLinetypeTableRecord;
  dashes->setNumDashes(2);
  dashes->setDashLengthAt(0, 2.0);
  dashes->setDashLengthAt(1, -1.0);
  const AcDbObjectId dashed = AddRecord(&AcDbDatabase::getLinetypeTable, dashes, u"DASHED2");
  auto* font = new AcDbTextStyleTableRecord;
  font->setFont(u"DejaVu Sans", false, false, 1, 0);
  font->setFileName(u"DejaVuSans.ttf");
  const AcDbObjectId style = AddRecord(&AcDbDatabase::getTextStyleTable, font, u"Sans");

  std::vector<AcDbObjectId> ids;
  ids.push_back(Line(0, 0, 20, 0));
  auto* dashedLine = new AcDbLine(AcGePoint3d(0, 2, 0), AcGePoint3d(20, 2, 0));
  dashedLine->setDatabaseDefaults(m_db);
  dashedLine->setLinetype(dashed);
  dashedLine->setColorIndex(1);
  ids.push_back(Append(dashedLine));
  auto* arc = new AcDbArc(AcGePoint3d(5, 8, 0), AcGeVector3d::kZAxis, 3, 0, std::numbers::pi);
  arc->setDatabaseDefaults(m_db);
  arc->setColorIndex(5);
  ids.push_back(Append(arc));
  auto* solid = new AcDbSolid(AcGePoint3d(12, 5, 0), AcGePoint3d(18, 5, 0), AcGePoint3d(15, 10, 0));
  solid->setDatabaseDefaults(m_db);
  solid->setColorIndex(3);
  ids.push_back(Append(solid));
  auto* hatch = new AcDbHatch;
  hatch->setDatabaseDefaults(m_db);
  hatch->setPattern(AcDbHatch::kPreDefined, u"SOLID");
  hatch->setColorIndex(30);
  AcGePoint2dArray outer, hole;
  for (const AcGePoint2d& p : {AcGePoint2d(1, 12), AcGePoint2d(9, 12), AcGePoint2d(9, 18), AcGePoint2d(1, 18)})
    outer.append(p);
  for (const AcGePoint2d& p : {AcGePoint2d(3, 14), AcGePoint2d(7, 14), AcGePoint2d(7, 16), AcGePoint2d(3, 16)})
    hole.append(p);
  hatch->appendLoop(AcDbHatch::kExternal, outer, AcGeDoubleArray());
  hatch->appendLoop(22, hole, AcGeDoubleArray());
  ids.push_back(Append(hatch));
  auto* text = new AcDbText(AcGePoint3d(11, 13, 0), u"KVS", style, 3.0);
  text->setDatabaseDefaults(m_db);
  ids.push_back(Append(text));

  KvsArray<kvsWorkID> work;
  for (const AcDbObjectId& id : ids) work.Add(WorkId(id));
  KvsEmfParams options;
  options.scale = 0.5;  // 50 units (0.5 mm) a drawing unit: 10 × 9 cm
  options.margin = 100;
  HENHMETAFILE metafile = nullptr;
  ASSERT_EQ(m_gate.createEmf(&metafile, work, &options), S_OK);

  const std::filesystem::path pictures = kvs::testing::picturesFolder();
  ASSERT_FALSE(pictures.empty());
  std::filesystem::create_directories(pictures);
  const std::filesystem::path file = pictures / "emf_export.emf";
  ASSERT_TRUE(kvs::testing::gdi::writeMetafile(metafile, file));
  const std::string dump = testing::PrintToString(kvs::testing::gdi::dumpMetafile(metafile));
  EXPECT_TRUE(DeleteEnhMetaFile(metafile)) << "the caller frees the metafile";
  const kvs::testing::ProgramRun printed = kvs::testing::runProgram("/usr/bin/printemf", {file.string()});
  ASSERT_TRUE(printed.started) << "printemf is missing";
  ASSERT_EQ(printed.exitCode, 0) << printed.errors;
  EXPECT_THAT(printed.output, HasSubstr("rclFrame"));
  EXPECT_THAT(printed.output, HasSubstr("KVS_EMF"));
  EXPECT_THAT(RecordNames(printed.output, {"LINETO", "ARCTO", "POLYGON16", "POLYGON", "FILLPATH", "EXTTEXTOUTW"}),
              ElementsAre("LINETO", "ARCTO", testing::AnyOf("POLYGON16", "POLYGON"), "FILLPATH", "EXTTEXTOUTW",
                          "LINETO"))
      << "line and dashes, arc, solid, hatch with its hole, text, then the frame's corner marks\n" << dump;

  const std::filesystem::path svg = pictures / "emf_export.svg";
  std::string content;
  ASSERT_NO_FATAL_FAILURE(ConvertToSvg(file, svg, content));
  EXPECT_THAT(content, HasSubstr("<svg"));
  EXPECT_THAT(content, HasSubstr("KVS"));
}

// A picture with a raster image beside a line, exported through slot 25, converts in emf2svg-conv (printemf
// does not read the bitmap's record): the image shows in the SVG.
TEST_F(NativeGateEmf, PictureWithARasterImageConvertsToSvg) {
  kvs::testing::gdi::checkHandlesAtEnd();
  // A 2 x 2 24-bit bottom-up BMP file.
  const std::filesystem::path bmp = kvs::testing::scratch() / "pixels.bmp";
  kvs::testing::gate::WriteTwoByTwoBmp(bmp);

  auto* definition = new AcDbRasterImageDef;
  definition->setSourceFileName(bmp.u16string().c_str());
  AcDbObjectId definitionId;
  ASSERT_EQ(m_db->addAcDbObject(definitionId, definition), Acad::eOk);
  definition->close();
  auto* image = new AcDbRasterImage;
  image->setDatabaseDefaults(m_db);
  image->setImageDefId(definitionId);
  image->setOrientation(AcGePoint3d(2, 2, 0), AcGeVector3d(8, 0, 0), AcGeVector3d(0, 4, 0));
  image->setDisplayOpt(AcDbRasterImage::kShow, true);
  const AcDbObjectId imageId = Append(image);
  const AcDbObjectId lineId = Line(0, 0, 20, 10);

  KvsEmfParams options;
  options.scale = 0.5;
  HENHMETAFILE metafile = nullptr;
  ASSERT_EQ(m_gate.createEmf(&metafile, WorkIds({imageId, lineId}), &options), S_OK);
  ASSERT_THAT(kvs::testing::gdi::dumpMetafile(metafile), testing::Contains(HasSubstr("StretchBlt")));
  const std::filesystem::path pictures = kvs::testing::picturesFolder();
  ASSERT_FALSE(pictures.empty());
  std::filesystem::create_directories(pictures);
  const std::filesystem::path file = pictures / "emf_export_image.emf";
  ASSERT_TRUE(kvs::testing::gdi::writeMetafile(metafile, file));
  EXPECT_TRUE(DeleteEnhMetaFile(metafile));
  const std::filesystem::path svg = pictures / "emf_export_image.svg";
  std::string content;
  ASSERT_NO_FATAL_FAILURE(ConvertToSvg(file, svg, content));
  EXPECT_THAT(content, HasSubstr("<image"));
  EXPECT_THAT(content, HasSubstr("<path"));
}

}  // namespace KVS_UNITY_ID
}  // namespace
