// KvsMap: the bucket rule, the key hashes, bucket storage, rehash at the sixth chain entry, the warning
// of a table that cannot grow, node blocks, walks and out-of-memory behaviour.
#include <KT/Testing/KtTesting.h>
#include <KvsMap.h>
#include <Windows/Testing/Faults.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "MonitorWindow.h"

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::core::MonitorWindow;
using kvs::testing::kt::LiveBlock;
using IntMap = KvsMap<std::int32_t, std::int32_t, std::int32_t>;

// Every test here keeps a monitor open (traces must find one) and leaves no KT block behind.
class KvsMapTest : public ::testing::Test {
 protected:
  void SetUp() override { kvs::testing::kt::checkLiveBlocksAtEnd(); }

  // Live KT blocks accounted to file:line.
  static int BlocksAt(const std::string& file, int line) {
    const auto blocks = kvs::testing::kt::liveBlocks();
    return int(std::count_if(blocks.begin(), blocks.end(),
                             [&](const LiveBlock& b) { return b.file == file && b.line == line; }));
  }
  static int NodeBlocks() {
    const auto blocks = kvs::testing::kt::liveBlocks();
    return int(std::count_if(blocks.begin(), blocks.end(),
                             [](const LiveBlock& b) { return b.file == "KtNodes.cpp"; }));
  }
  int Traces(const std::u16string& text) const {
    const auto texts = monitor.texts();
    return int(std::count(texts.begin(), texts.end(), text));
  }

  MonitorWindow monitor;
};

TEST(KvsHashTableSize, FollowsThePrimeRows) {
  const struct {
    std::uint64_t requested;
    UINT size;
  } cases[] = {
      {0, 19},
      {1, 7},
      {5, 7},
      {9, 7},
      {10, 19},
      {15, 19},
      {19, 19},
      {99, 97},
      {100, 199},
      {500, 599},
      {999, 997},
      {1000, 1999},
      {10909, 19997},
      {99999, 99991},
      {100000, 199999},
      {150000, 199999},
      {999999, 999983},
      {1000003, 1000003},
      {5000000, 1000003},
      {0xFFFFFFFFull, 1000003},
      {1ull << 32, 19},
      {~0ull, 19},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.requested);
    EXPECT_EQ(KvsHashTableSize(c.requested), c.size);
  }
}

// The bucket of a hash is its remainder by the bucket count, for every count a table can reach (divided
// by multiplication) and for any other count (divided).
TEST(KvsBucketOf, IsTheRemainderForEveryBucketCount) {
  std::vector<UINT> sizes = {11, 1000003, 1, 2, 13, 1000033, 0xFFFFFFFFu};
  for (std::uint64_t requested = 1; requested < 1000003; requested += requested < 100 ? 1 : requested / 50)
    sizes.push_back(KvsHashTableSize(requested));
  std::vector<UINT> hashes = {0, 1, 2, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFEu, 0xFFFFFFFFu};
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  for (int i = 0; i < 200; ++i) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    hashes.push_back(UINT(state >> 32));
  }
  for (UINT size : sizes) {
    for (UINT hash : hashes) {
      ASSERT_EQ(KvsBucketOf(hash, size), hash % size) << "hash " << hash << " size " << size;
      const std::uint64_t lastOfRow = std::uint64_t(size) * (hash % 1000) + size - 1;
      if (lastOfRow <= 0xFFFFFFFFu) {
        ASSERT_EQ(KvsBucketOf(UINT(lastOfRow), size), size - 1);
      }
    }
  }
}

TEST(KvsHashKey, SixtyFourBitKeysWrapLikeSignedArithmetic) {
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  // Expected values: ((key << 12) + 150889) taken modulo 2^64 as signed, remainder by 714025 truncated
  // toward zero, then as unsigned 32-bit.
  const struct {
    std::int64_t key;
    UINT hash;
  } cases[] = {
      {0, 150889},
      {1, 154985},
      {174, 149568},
      {714025, 150889},  // the hash repeats every 714025 keys
      {-1, 146793},
      {-37, 4294966633u},  // -37 * 4096 + 150889 < 0: the remainder stays negative
      {-1000, 4294592310u},
      {std::int64_t(1) << 51, 4294481177u},  // the shift overflows into the sign
      {kMin, 150889},
      {kMax, 146793},
      {123456789012345, 531109},
      {-123456789012345, 4294737965u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(KvsHashKey(c.key), c.hash);
    EXPECT_EQ(KvsHashKey(static_cast<std::uint64_t>(c.key)), c.hash);
  }
}

TEST(KvsHashKey, OtherKeyTypes) {
  EXPECT_EQ(KvsHashKey(std::int32_t(-2)), 0xFFFFFFFEu);
  EXPECT_EQ(KvsHashKey(std::int16_t(7)), 7u);
  EXPECT_EQ(KvsHashKey(reinterpret_cast<void*>(std::uintptr_t(0x123456789ABCDEF0))),
            0x12345678u ^ 0x9ABCDEF0u);
  const GUID guid = {0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x44, 0x44, 0x55, 0x55, 0x55, 0x55}};
  EXPECT_EQ(KvsHashKey(guid), 0x11111111u ^ 0x33332222u ^ 0x44444444u ^ 0x55555555u);
  // Texts: 32-bit FNV-1a over the code units; a string hashes like its text, a null text like "".
  EXPECT_EQ(KvsHashKey(u"a"), 0xE40C292Cu);
  EXPECT_EQ(KvsHashKey("a"), 0xE40C292Cu);
  EXPECT_EQ(KvsHashKey(KvsStringW(u"Layer 1")), KvsHashKey(u"Layer 1"));
  EXPECT_EQ(KvsHashKey(static_cast<const WCHAR*>(nullptr)), KvsHashKey(u""));
  EXPECT_NE(KvsHashKey(u"ab"), KvsHashKey(u"ba"));
}

TEST_F(KvsMapTest, BucketsComeAtTheFirstInsertionAndGoWithTheLastEntry) {
  IntMap map;
  EXPECT_EQ(map.GetHashTableSize(), 11u);
  EXPECT_FALSE(map.Contains(1));
  EXPECT_EQ(BlocksAt("KvsMap.h", 556), 0);

  map[1] = 10;
  EXPECT_EQ(BlocksAt("KvsMap.h", 556), 1);
  map.InitHashTable(500);  // a map with entries keeps its table
  EXPECT_EQ(map.GetHashTableSize(), 11u);

  EXPECT_TRUE(map.RemoveKey(1));
  EXPECT_FALSE(map.RemoveKey(1));
  EXPECT_EQ(BlocksAt("KvsMap.h", 556), 0);
  EXPECT_EQ(NodeBlocks(), 0);
  EXPECT_EQ(map.PLookup(1), nullptr);

  map.InitHashTable(500);  // empty now: rounded to the prime row
  EXPECT_EQ(map.GetHashTableSize(), 599u);
  EXPECT_EQ(BlocksAt("KvsMap.h", 556), 1);
  map.InitHashTable(599);  // the same size with buckets: nothing
  EXPECT_EQ(BlocksAt("KvsMap.h", 556), 1);
  map.InitHashTable(1000, false);  // a new size without buckets yet
  EXPECT_EQ(map.GetHashTableSize(), 1999u);
  EXPECT_EQ(BlocksAt("KvsMap.h", 556), 0);
  map.InitHashTable(10909);  // the id maps' request
  EXPECT_EQ(map.GetHashTableSize(), 19997u);
}

TEST_F(KvsMapTest, TheSixthEntryOfAChainRehashesToTheNextRow) {
  IntMap map;
  for (std::int32_t i = 0; i < 6; ++i) map[3 + 11 * i] = i;  // one bucket of 11
  EXPECT_EQ(map.GetHashTableSize(), 11u);
  *map.PLookup(3) = 100;  // the chain's sixth entry; lookups never grow the table
  EXPECT_EQ(map.GetHashTableSize(), 11u);

  map[3 + 11 * 6] = 6;  // walks to the sixth entry: 11 * 10 -> 199 buckets
  EXPECT_EQ(map.GetHashTableSize(), 199u);
  EXPECT_EQ(map.GetCount(), 7);
  for (std::int32_t i = 0; i < 7; ++i) {
    std::int32_t value = -1;
    EXPECT_TRUE(map.Lookup(3 + 11 * i, value));
    EXPECT_EQ(value, i == 0 ? 100 : i);
  }
  EXPECT_EQ(BlocksAt("KvsMap.h", 556), 1);  // the old table went back
  EXPECT_EQ(Traces(u"Increase size of hash table or optimize KvsHashKey function"), 0);
}

TEST_F(KvsMapTest, ATableAtItsLargestSizeWarnsOnce) {
  IntMap map;
  map.InitHashTable(1000003);
  for (std::int32_t i = 0; i < 9; ++i) map[5 + 1000003 * i] = i;
  EXPECT_EQ(map.GetHashTableSize(), 1000003u);
  EXPECT_EQ(map.GetCount(), 9);
  const auto records = monitor.records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].text, u"Increase size of hash table or optimize KvsHashKey function");
  EXPECT_EQ(records[0].record.line, 690u);
  EXPECT_EQ(records[0].record.category & ~0x100u, KVS_CATEGORY_TRACE);
  EXPECT_EQ(records[0].record.colour, KVS_COLOUR_ERROR);
}

TEST_F(KvsMapTest, EntriesComeFromNodeBlocksOfTheBlockSize) {
  IntMap tens;
  for (std::int32_t key = 0; key < 10; ++key) tens[key] = key;
  EXPECT_EQ(NodeBlocks(), 1);
  tens[10] = 10;
  EXPECT_EQ(NodeBlocks(), 2);

  IntMap threes(3);
  for (std::int32_t key = 0; key < 7; ++key) threes[key] = key;
  EXPECT_EQ(NodeBlocks(), 5);
  // Freed entries are used again before a new block is made.
  threes.RemoveKey(0);
  threes.RemoveKey(1);
  threes[20] = 20;
  threes[21] = 21;
  EXPECT_EQ(NodeBlocks(), 5);
  threes.RemoveAll();
  EXPECT_EQ(NodeBlocks(), 2);
  EXPECT_EQ(threes.GetHashTableSize(), 11u);  // RemoveAll keeps the bucket count
}

TEST_F(KvsMapTest, WalksVisitEveryEntryOnceInBucketOrder) {
  IntMap map;
  EXPECT_EQ(map.GetStartPosition(), nullptr);
  for (std::int32_t key : {12, 1, 23, 5}) map[key] = key * 2;  // 12, 1 and 23 share bucket 1
  std::vector<std::int32_t> keys;
  for (KVSPOSITION position = map.GetStartPosition(); position;) {
    std::int32_t key = 0, value = 0;
    map.GetNextAssoc(position, key, value);
    EXPECT_EQ(value, key * 2);
    keys.push_back(key);
  }
  // Bucket 1 from its head (the newest entry first), then bucket 5.
  EXPECT_EQ(keys, (std::vector<std::int32_t>{23, 1, 12, 5}));

  // A position from Contains answers that entry first and goes on from there.
  KVSPOSITION found = nullptr;
  ASSERT_TRUE(map.Contains(1, &found));
  std::int32_t key1 = 0, value1 = 0;
  map.GetNextAssoc(found, key1, value1);
  EXPECT_EQ(key1, 1);
  map.GetNextAssoc(found, key1, value1);
  EXPECT_EQ(key1, 12);
  EXPECT_FALSE(map.Contains(2, &found));
  EXPECT_EQ(found, nullptr);

  KVSPOSITION end = nullptr;
  const std::int32_t* key = &keys[0];
  std::int32_t* value = &keys[0];
  map.GetNextAssoc(end, key, value);
  EXPECT_EQ(key, nullptr);
  EXPECT_EQ(value, nullptr);
}

TEST_F(KvsMapTest, TextKeysCompareByContent) {
  KvsMap<KvsStringW, const WCHAR*, std::int32_t> map;
  map.SetAt(u"Layer 1", 1);
  map.SetAt(u"", 0);
  const std::u16string copy = u"Layer 1";
  EXPECT_EQ(*map.PLookup(copy.c_str()), 1);
  EXPECT_EQ(*map.PLookup(nullptr), 0);  // a null text is the empty text
  EXPECT_FALSE(map.Contains(u"Layer"));
  EXPECT_FALSE(map.Contains(u"Layer 12"));
  map.SetAt(copy.c_str(), 2);
  EXPECT_EQ(map.GetCount(), 2);

  KvsMap<KvsStringW, const KvsStringW&, std::int32_t> byString;
  byString[KvsStringW(u"x")] = 5;
  EXPECT_TRUE(byString.Contains(KvsStringW(u"x")));
  EXPECT_FALSE(byString.Contains(KvsStringW(u"X")));
}

// Two maps or sets as the platform lays them out, the second right after the first: in an 8-aligned
// pair every pointer field of the second sits unaligned.
template <class Map>
struct alignas(8) MapPair {
  Map first;
  Map second;
};

TEST_F(KvsMapTest, MapsWorkAtThePlatformsOffsets) {
  MapPair<KvsMap<std::int32_t, std::int32_t, KvsStringW, const KvsStringW&>> maps;
  ASSERT_EQ(reinterpret_cast<char*>(&maps.second) - reinterpret_cast<char*>(&maps.first), 38);
  // Enough entries for several node blocks and a rehash (keys 3 + 11 i share a bucket of 11).
  for (std::int32_t i = 0; i < 25; ++i) {
    maps.second[3 + 11 * i] = KvsStringW(u"v");
    maps.first[i] = KvsStringW(u"f");
  }
  EXPECT_EQ(maps.second.GetHashTableSize(), 199u);
  EXPECT_EQ(maps.second.GetCount(), 25);
  EXPECT_TRUE(maps.second.RemoveKey(3));
  EXPECT_FALSE(maps.second.Contains(3));
  int walked = 0;
  for (KVSPOSITION position = maps.second.GetStartPosition(); position; ++walked) {
    std::int32_t key = 0;
    KvsStringW value;
    maps.second.GetNextAssoc(position, key, value);
    EXPECT_EQ(value, KvsStringW(u"v"));
  }
  EXPECT_EQ(walked, 24);
  maps.second.RemoveAll();
  EXPECT_EQ(maps.second.GetCount(), 0);
  EXPECT_EQ(maps.first.GetCount(), 25);

  MapPair<KvsHashset<std::int64_t>> sets;
  for (std::int64_t key = 0; key < 25; ++key) EXPECT_TRUE(sets.second.Add(key));
  EXPECT_FALSE(sets.second.Add(7));
  EXPECT_TRUE(sets.second.Remove(7));
  EXPECT_EQ(sets.second.GetCount(), 24);
  EXPECT_EQ(sets.first.GetCount(), 0);
}

// Out of memory: the allocation that fails, the trace line and what the map keeps.
TEST_F(KvsMapTest, OutOfMemoryThrowsAndKeepsTheEntries) {
  const struct {
    const char* name;
    int entries;     // present before the failing insertion, all in bucket 3
    int failingNth;  // counted from the failing insertion
    int traceLine;
    UINT buckets;
  } cases[] = {
      {"bucket array", 0, 1, 557, 11},
      {"node block", 0, 2, 640, 11},
      {"rehash", 6, 1, 557, 11},
      {"second node block", 10, 1, 640, 199},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    IntMap map;
    for (std::int32_t i = 0; i < c.entries; ++i) map[3 + 11 * i] = i;
    const auto before = monitor.records().size();
    kvs::testing::failNthAllocation(c.failingNth);
    try {
      map[3 + 11 * c.entries] = -1;
      ADD_FAILURE() << "no exception";
    } catch (KvsThrowCode code) {
      EXPECT_EQ(code, KvsThrowCode(E_OUTOFMEMORY));
    }
    kvs::testing::faults().clear();
    const auto records = monitor.records();
    ASSERT_EQ(records.size(), before + 1);
    EXPECT_EQ(records.back().text, u"E_CHECK_OUT_OF_MEMORY");
    EXPECT_EQ(records.back().record.line, UINT(c.traceLine));
    EXPECT_EQ(map.GetCount(), c.entries);
    EXPECT_EQ(map.GetHashTableSize(), c.buckets);
    for (std::int32_t i = 0; i < c.entries; ++i) EXPECT_EQ(*map.PLookup(3 + 11 * i), i);
    map[3 + 11 * c.entries] = 7;  // works once memory is back
    EXPECT_EQ(map.GetCount(), c.entries + 1);
  }
}

}  // namespace KVS_UNITY_ID
}  // namespace
