// Tests of the hatch cache as the renderer uses it (find, build on a miss, insert), of its ownership of
// the host hatches, and of the solid-fill test and the plane-geometry functions.
#include "KVSEntity/KvHatchCache.h"

#include "EntCvt/CEntCvt.h"

#include "GateHostFixture.h"
#include "HatchTestShapes.h"

#include <Host/AcDbHatch.h>
#include <Host/Testing/HostTesting.h>
#include <KT/Testing/KtTesting.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using namespace kvs::testing::gate;

constexpr double kPi = 3.14159265358979323846;

// Host hatches that note their deletion by serial number (an address may be reused once freed).
std::vector<int> gDeleted;
int gLastSerial = 0;
class CountedHatch : public AcDbHatch {
 public:
  ~CountedHatch() override { gDeleted.push_back(serial); }
  const int serial = ++gLastSerial;
};

// The serial of a live counted hatch, 0 for anything else.
int SerialOf(const AcDbHatch* hatch) {
  const auto* counted = dynamic_cast<const CountedHatch*>(hatch);
  return counted ? counted->serial : 0;
}

class KvHatchCacheTest : public GateHostTest {
 protected:
  void SetUp() override {
    GateHostTest::SetUp();
    gDeleted.clear();
    kvs::testing::host::checkHeapBlocksAtEnd();
    kvs::testing::kt::checkLiveBlocksAtEnd();
  }
  void TearDown() override {
    delete m_cache;  // the entity's part
    GateHostTest::TearDown();
  }

  struct Drawn {
    AcDbHatch* host = nullptr;
    AcDbHatch* background = nullptr;
    bool hit = false;
    int hostSerial = 0;  // taken while the hatches live
    int backgroundSerial = 0;
  };

  // What the renderer does for one hatch item: the cache made on first use, then a hit, or a new host
  // hatch (and a background one when the record has a background colour) stored under the key. A
  // refused insert leaves the built hatches with the renderer, which deletes them after drawing.
  Drawn Draw(std::int32_t key, const kvsHatch& record) {
    KvHatchCache* cache = KvHatchCache::Create(&m_cache);
    Drawn drawn;
    AcDbHatch untouched;
    drawn.background = &untouched;
    drawn.host = cache->find(key, record, &drawn.background);
    if (drawn.host) {
      drawn.hit = true;
      drawn.hostSerial = SerialOf(drawn.host);
      drawn.backgroundSerial = SerialOf(drawn.background);
      return drawn;
    }
    EXPECT_EQ(drawn.background, &untouched) << "a miss stores nothing";
    auto* host = new CountedHatch;
    EXPECT_EQ(CEntCvt::ConvertHatch(host, record), S_OK);
    AcDbHatch* background = record.fillColor != KVS_COLOR_NONE ? new CountedHatch : nullptr;
    if (FAILED(cache->insert(key, record, host, background))) {
      delete host;
      delete background;
      return {};
    }
    return {host, background, false, SerialOf(host), SerialOf(background)};
  }

  KvHatchCache* m_cache = nullptr;
};

kvsHatch Record(double patternScale, DWORD fillColor) {
  kvsHatch hatch;
  hatch.contours.Add(Contour({KvGePoint3d(0, 0, 0), KvGePoint3d(4, 0, 0), KvGePoint3d(4, 4, 0)}, {}, true));
  hatch.patternName = KvsStringW(u"ANSI31");
  hatch.patternScale = patternScale;
  hatch.fillColor = fillColor;
  return hatch;
}

TEST_F(KvHatchCacheTest, DrawsReuseTheHostHatchWhileTheRecordIsUnchanged) {
  const kvsHatch records[] = {Record(1.0, 5), Record(2.0, 5), Record(1.0, KVS_COLOR_NONE)};
  const struct {
    const char* step;
    std::int32_t key;
    int record;
    bool hit;
    std::size_t freed;  // host objects deleted by this draw
  } steps[] = {
      {"first draw: a miss and one insert", 7, 0, false, 0},
      {"second draw, same record: a hit", 7, 0, true, 0},
      {"pattern scale changed: a miss, the old hatch and background freed", 7, 1, false, 2},
      {"a record without background colour", 8, 2, false, 0},
      {"its second draw: a hit with a null background", 8, 2, true, 0},
      {"the first record again under the first key", 7, 0, false, 2},
  };
  std::map<std::int32_t, Drawn> last;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.step);
    const std::vector<int> before = gDeleted;
    const Drawn drawn = Draw(step.key, records[step.record]);
    ASSERT_NE(m_cache, nullptr);
    ASSERT_NE(drawn.host, nullptr);
    EXPECT_EQ(drawn.hit, step.hit);
    EXPECT_EQ(gDeleted.size() - before.size(), step.freed);
    if (step.hit) {
      EXPECT_EQ(drawn.host, last[step.key].host);
      EXPECT_EQ(drawn.background, last[step.key].background);
    } else if (step.freed) {
      const Drawn& old = last[step.key];
      EXPECT_EQ(std::count(gDeleted.begin(), gDeleted.end(), old.hostSerial), 1);
      EXPECT_EQ(std::count(gDeleted.begin(), gDeleted.end(), old.backgroundSerial), 1);
    }
    EXPECT_EQ(drawn.background == nullptr, records[step.record].fillColor == KVS_COLOR_NONE);
    last[step.key] = drawn;
  }
  EXPECT_EQ(m_cache->GetCount(), 2);

  // The cache and its nodes are KT's blocks; destroying it deletes the hatches it holds, each once.
  const auto sites = kvs::testing::kt::liveSites();
  EXPECT_TRUE(std::any_of(sites.begin(), sites.end(), [](const auto& site) { return site.file == "KvHatchCache.cpp"; }));
  const std::size_t freed = gDeleted.size();
  delete m_cache;
  m_cache = nullptr;
  EXPECT_EQ(gDeleted.size() - freed, 3u) << "two hosts and the first key's background";
  for (const auto& [key, drawn] : last) EXPECT_EQ(std::count(gDeleted.begin(), gDeleted.end(), drawn.hostSerial), 1) << key;
}

TEST_F(KvHatchCacheTest, KeyMinusOneIsRefusedAndTheRendererKeepsItsHatches) {
  const Drawn drawn = Draw(-1, Record(1.0, 5));
  EXPECT_EQ(drawn.host, nullptr) << "insert refused; the renderer deleted its two hatches";
  ASSERT_NE(m_cache, nullptr);
  EXPECT_EQ(m_cache->GetCount(), 0);
  EXPECT_EQ(gDeleted.size(), 2u);
  EXPECT_EQ(m_cache->insert(-1, Record(1.0, 5), nullptr, nullptr), E_FAIL);
  EXPECT_EQ(m_cache->GetCount(), 0);
}

// Inserting the pointers a key already holds frees nothing: they stay cached and are freed once, with
// the cache. A background equal to the host is deleted once too.
TEST_F(KvHatchCacheTest, InsertingTheSamePointersAgainFreesNothing) {
  KvHatchCache* cache = KvHatchCache::Create(&m_cache);
  EXPECT_EQ(KvHatchCache::Create(&m_cache), cache) << "made once";
  auto* host = new CountedHatch;
  auto* background = new CountedHatch;
  auto* shared = new CountedHatch;
  EXPECT_EQ(cache->insert(3, Record(1.0, 5), host, background), S_OK);
  EXPECT_EQ(cache->insert(3, Record(2.0, 5), host, background), S_OK);
  EXPECT_EQ(cache->insert(3, Record(2.0, 5), background, host), S_OK) << "swapped";
  EXPECT_EQ(cache->insert(4, Record(1.0, 5), shared, shared), S_OK);
  EXPECT_TRUE(gDeleted.empty());
  EXPECT_EQ(cache->find(3, Record(2.0, 5)), background);
  EXPECT_EQ(cache->find(3, Record(1.0, 5)), nullptr) << "the record changed";
  delete m_cache;
  m_cache = nullptr;
  EXPECT_EQ(gDeleted.size(), 3u);
  EXPECT_EQ(KvHatchCache::Create(nullptr), nullptr);
}

TEST(KvHatchSolid, ByPatternTypeSpacingAndName) {
  const struct {
    std::int32_t type;
    double spacing;
    const char16_t* name;
    bool solid;
  } rows[] = {
      {1, 1.0, u"solid", true},       {1, 1.0, u"SOLID", true},    {1, 1.0, u"ANSI31", false},
      {0, 0.00005, u"", true},        {0, 0.0001, u"", false},     {0, 0.5, u"", false},
      {2, 0.00005, u"SOLID", false},
  };
  for (const auto& row : rows) {
    kvsHatch hatch;
    hatch.patternType = row.type;
    hatch.patternSpacing = row.spacing;
    hatch.patternName = KvsStringW(row.name);
    EXPECT_EQ(KvIsSolidHatch(hatch), row.solid) << row.type << " " << row.spacing;
  }
}

TEST(KvPlaneGeometry, AngleIntoRange) {
  const struct {
    double angle;
    double expected;
  } rows[] = {{3 * kPi / 2, -kPi / 2}, {-3 * kPi / 2, kPi / 2}, {kPi, kPi}, {-kPi, -kPi},
              {5 * kPi, kPi},          {0.5, 0.5},              {1e300, std::remainder(1e300, 2 * kPi)}};
  for (const auto& row : rows) EXPECT_NEAR(KvAngleToRange(row.angle), row.expected, 1e-9) << row.angle;
  // A far or infinite angle ends: subtracting whole turns one at a time would never change it.
  EXPECT_LE(std::fabs(KvAngleToRange(-1e200)), kPi);
  EXPECT_TRUE(std::isnan(KvAngleToRange(INFINITY)));
  EXPECT_TRUE(std::isnan(KvAngleToRange(NAN)));
}

TEST(KvPlaneGeometry, LineCoefficientsAndIntersection) {
  double a1, b1, c1, a2, b2, c2;
  KvLineCoefficients(KvGePoint2d(0, 0), KvGePoint2d(1, 1), a1, b1, c1);
  KvLineCoefficients(KvGePoint2d(0, 1), KvGePoint2d(1, 0), a2, b2, c2);
  EXPECT_EQ(std::vector<double>({a1, b1, c1, a2, b2, c2}), std::vector<double>({-1, 1, 0, 1, 1, -1}));
  KvGePoint3d point(9, 9, 9);
  ASSERT_TRUE(KvIntersectLines(a1, b1, c1, a2, b2, c2, point));
  EXPECT_TRUE(point.isEqualTo(KvGePoint3d(0.5, 0.5, 0)));

  const struct {
    KvGePoint2d p1, q1, p2, q2;
  } parallel[] = {{{0, 0}, {1, 1}, {0, 1}, {1, 2}}, {{0, 0}, {2, 0}, {5, 3}, {-1, 3}}, {{0, 0}, {1, 1}, {0, 0}, {1, 1}}};
  for (const auto& row : parallel) {
    KvLineCoefficients(row.p1, row.q1, a1, b1, c1);
    KvLineCoefficients(row.p2, row.q2, a2, b2, c2);
    point.set(9, 9, 9);
    EXPECT_FALSE(KvIntersectLines(a1, b1, c1, a2, b2, c2, point));
    EXPECT_TRUE(point.isEqualTo(KvGePoint3d(9, 9, 9)));
  }
}

}  // namespace KVS_UNITY_ID
}  // namespace
