// Tests of the raster image's vectorizing through the fake vectorizer module: the option text it is
// given, the items it reports, its answer, and the cases where it is never called.
#include <Host/AcDbDictionary.h>
#include <Host/AcDbRasterImage.h>
#include <Host/Testing/HostTesting.h>
#include <Host/Testing/ImageTesting.h>
#include <Modules/Testing/ModuleAnswers.h>
#include <Modules/Testing/PixlineItems.h>
#include <Windows/Kernel.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Script.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "GateObjects/CKvImageRef.h"
#include "KvDbEntityFixture.h"

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::PixlineItem;
using kvs::testing::PixlineItems;

class ImageVectorizeTest : public kvs::testing::gate::KvDbEntityTest {
 protected:
  void SetUp() override {
    KvDbEntityTest::SetUp();
    m_ref = new CKvImageRef;
    m_ref->attachTo(m_entity);
    // An image of 200 × 100 pixels, 100 × 50 drawing units: 0.5 units per pixel.
    kvs::testing::host::setImagePixelSize(u"scan.png", 200, 100);
    AcDbObjectId dictionaryId;
    ASSERT_EQ(AcDbRasterImageDef::createImageDictionary(m_db, dictionaryId), Acad::eOk);
    AcDbDictionary* dictionary = nullptr;
    ASSERT_EQ(acdbOpenObject(dictionary, dictionaryId, AcDb::kForWrite), Acad::eOk);
    auto* definition = new AcDbRasterImageDef;
    definition->setSourceFileName(u"scan.png");
    AcDbObjectId definitionId;
    ASSERT_EQ(dictionary->setAt(u"scan", definition, definitionId), Acad::eOk);
    definition->load();
    definition->close();
    dictionary->close();
    auto* image = new AcDbRasterImage;
    image->setImageDefId(definitionId);
    image->setOrientation(AcGePoint3d(0, 0, 0), AcGeVector3d(100, 0, 0), AcGeVector3d(0, 50, 0));
    m_image = Append(image);
    Bind(m_image);
    m_module = LoadLibraryW(u"PixlineGate.dll");
    ASSERT_NE(m_module, nullptr);
    kvs::testing::journal("modules.pixlinegate").clear();
  }
  void TearDown() override {
    if (m_module) FreeLibrary(m_module);
    m_ref = nullptr;
    KvDbEntityTest::TearDown();
  }

  // The option texts the module was given.
  static std::vector<std::string> OptionTexts() {
    std::vector<std::string> texts;
    for (const auto& entry : kvs::testing::journal("modules.pixlinegate").entries())
      if (entry.kind == "RunVectorizer") texts.push_back(entry.text);
    return texts;
  }
  static void Script(std::vector<PixlineItem> items, int answer) {
    kvs::testing::script().add(PixlineItems(std::move(items)));
    kvs::testing::script().add(kvs::testing::ModuleAnswer("pixlinegate!RunVectorizer", answer));
  }

  // The image's definition reloaded at 1e308 × 100 pixels and its frame 1e-9 units wide: its x scale is
  // about 1e-317 units per pixel.
  void Shrink() {
    AcDbRasterImage* image = nullptr;
    ASSERT_EQ(acdbOpenObject(image, m_image, AcDb::kForWrite), Acad::eOk);
    ASSERT_TRUE(image->setOrientation(AcGePoint3d(0, 0, 0), AcGeVector3d(1e-9, 0, 0), AcGeVector3d(0, 50, 0)));
    AcDbRasterImageDef* definition = nullptr;
    ASSERT_EQ(acdbOpenObject(definition, image->imageDefId(), AcDb::kForWrite), Acad::eOk);
    kvs::testing::host::setImagePixelSize(u"scan.png", 1e308, 100);
    definition->load();
    definition->close();
    EXPECT_GT(image->scale().x, 0.0);
    image->close();
  }

  MObjPtr<CKvImageRef> m_ref;
  AcDbObjectId m_image;
  HMODULE m_module = nullptr;
};

// Each options record to its option text; lengths are divided by the image's units per pixel (0.5),
// or by 1 when the image does not open.
TEST_F(ImageVectorizeTest, OptionText) {
  KvVectorizeOptions plain;
  plain.lines = 1;
  plain.maxWidth = 1.0;
  plain.gapJump = 2.0;
  plain.smallest = 0.5;
  plain.textHeight = 3.0;
  KvVectorizeOptions asText = plain;
  asText.lines = 0;
  asText.arcs = 1;
  asText.textAsText = 1;
  asText.usePatterns = 7;
  asText.ocr = "eng";
  asText.patterns = "a*b";
  KvVectorizeOptions areas = plain;
  areas.textAreas = 1;
  struct Row {
    const char* name;
    const KvVectorizeOptions* options;
    bool opens;
    std::string text;
    bool shrunk = false;  // an image of 1e308 pixels across 1e-9 units: lengths over its scale overflow
  } rows[] = {
      {"both clear", &plain, true,
       "MAXWIDTH:2.000000 GAPJUMP:4.000000 SMALLEST:1.000000 LINES:1 ARCS:0 POLYLINES:0 OUTLINES:0 TEXTAREAS:0 "
       "HTEXT:6.000000 TEXTORIENT:2 TEXTAS:4 OCR:\"\" USEPATTERNS:0 PATTERNS:\"\""},
      {"text as text", &asText, true,
       "MAXWIDTH:2.000000 GAPJUMP:4.000000 SMALLEST:1.000000 LINES:0 ARCS:1 POLYLINES:0 OUTLINES:0 TEXTAREAS:1 "
       "HTEXT:6.000000 TEXTORIENT:2 TEXTAS:1 OCR:\"eng\" USEPATTERNS:7 PATTERNS:\"a*b\""},
      {"text areas", &areas, true,
       "MAXWIDTH:2.000000 GAPJUMP:4.000000 SMALLEST:1.000000 LINES:1 ARCS:0 POLYLINES:0 OUTLINES:0 TEXTAREAS:1 "
       "HTEXT:6.000000 TEXTORIENT:2 TEXTAS:4 OCR:\"\" USEPATTERNS:0 PATTERNS:\"\""},
      {"scale too small to divide by", &plain, true,
       "MAXWIDTH:1.000000 GAPJUMP:2.000000 SMALLEST:0.500000 LINES:1 ARCS:0 POLYLINES:0 OUTLINES:0 TEXTAREAS:0 "
       "HTEXT:3.000000 TEXTORIENT:2 TEXTAS:4 OCR:\"\" USEPATTERNS:0 PATTERNS:\"\"",
       true},
      {"image does not open", &plain, false,
       "MAXWIDTH:1.000000 GAPJUMP:2.000000 SMALLEST:0.500000 LINES:1 ARCS:0 POLYLINES:0 OUTLINES:0 TEXTAREAS:0 "
       "HTEXT:3.000000 TEXTORIENT:2 TEXTAS:4 OCR:\"\" USEPATTERNS:0 PATTERNS:\"\""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    kvs::testing::journal("modules.pixlinegate").clear();
    if (!row.opens) kvs::testing::host::failOpen(m_image, Acad::eWasOpenForWrite);
    if (row.shrunk) Shrink();
    Script({}, 1);
    kvsGeomEntArray list;
    EXPECT_EQ(m_ref->vectorize(&list, row.options), S_OK);
    EXPECT_EQ(OptionTexts(), std::vector<std::string>{row.text});
  }
}

// A double quote or a control character in either text is refused before the module runs.
TEST_F(ImageVectorizeTest, QuotesAndControlCharactersAreRefused) {
  const char* bad[] = {"a\"b", "a\nb", "\x1f", "x\" LINES:9 \""};
  for (const char* text : bad) {
    for (bool inOcr : {true, false}) {
      SCOPED_TRACE(std::string(text) + (inOcr ? " ocr" : " patterns"));
      KvVectorizeOptions options;
      (inOcr ? options.ocr : options.patterns) = text;
      const std::size_t lines = MonitorLines().size();
      kvsGeomEntArray list;
      EXPECT_EQ(m_ref->vectorize(&list, &options), E_INVALIDARG);
      ASSERT_EQ(MonitorLines().size(), lines + 1);
      EXPECT_NE(MonitorLines().back().find("KvBuildVectorizeOptionText"), std::string::npos);
      EXPECT_TRUE(OptionTexts().empty());
    }
  }
}

// The module's items come after what the list held, in order, and stay when it answers 0 (E_FAIL).
TEST_F(ImageVectorizeTest, ItemsAreAppendedWhateverTheAnswer) {
  PixlineItem line;
  line.a[0] = 1;
  line.b[0] = 2;
  line.width = 250;
  PixlineItem circle;
  circle.kind = PixlineItem::kCircle;
  circle.radius = 3;
  PixlineItem text;
  text.kind = PixlineItem::kText;
  text.text = "A1";
  PixlineItem dropped;
  dropped.kind = PixlineItem::kSlot;
  dropped.slot = 13;
  KvVectorizeOptions options;
  for (int answer : {1, 0}) {
    SCOPED_TRACE(answer);
    kvsGeomEntArray list;
    list.Add(KvsEntityGeometry(KvGePoint3d(9, 9, 9)));
    Script({line, dropped, circle, text}, answer);
    EXPECT_EQ(m_ref->vectorize(&list, &options), answer ? S_OK : E_FAIL);
    ASSERT_EQ(list.GetSize(), 4);
    EXPECT_EQ(list[0].geometryType(), KvsEntityGeometry::kPoint);
    EXPECT_EQ(list[1].geometryType(), KvsEntityGeometry::kLine);
    EXPECT_EQ(list[1].lineWeight(), 2);
    EXPECT_EQ(list[2].geometryType(), KvsEntityGeometry::kCircArc);
    EXPECT_EQ(list[3].geometryType(), KvsEntityGeometry::kText);
  }
  // The dropped report answered 1.
  bool seen = false;
  for (const auto& entry : kvs::testing::journal("modules.pixlinegate").entries())
    if (entry.kind == "report" && entry.text == "13 1") seen = true;
  EXPECT_TRUE(seen);
}

// No carrier, the module not loaded, the export missing: E_FAIL, nothing logged, the module not called.
TEST_F(ImageVectorizeTest, SilentFailures) {
  struct Row {
    const char* name;
    std::function<void()> arrange;
  } rows[] = {
      {"no carrier", [&] { m_ref->attachTo(nullptr); }},
      {"export missing", [] { kvs::testing::makeExportMissing(u"PixlineGate.dll", "RunVectorizer"); }},
      {"module not loaded",
       [&] {
         FreeLibrary(m_module);
         m_module = nullptr;
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    row.arrange();
    const std::size_t lines = MonitorLines().size();
    KvVectorizeOptions options;
    kvsGeomEntArray list;
    EXPECT_EQ(m_ref->vectorize(&list, &options), E_FAIL);
    EXPECT_EQ(MonitorLines().size(), lines);
    EXPECT_TRUE(OptionTexts().empty());
    EXPECT_EQ(list.GetSize(), 0);
    m_ref->attachTo(m_entity);
  }
  // Nothing scripted was taken.
  EXPECT_TRUE(kvs::testing::script().empty());
}

}  // namespace KVS_UNITY_ID
}  // namespace
