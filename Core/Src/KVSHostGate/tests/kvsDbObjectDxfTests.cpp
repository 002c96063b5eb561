// kvsDbObject's DXF record through the memory filer: the markers, the version and the property pairs
// written by value type, and the reader's refusals, skips and push-back, with a damage walk.
#include "kvsBaseObject/kvsDbObject.h"

#include "CarrierTesting.h"

#include "DbObjectClasses.h"
#include "GateHostFixture.h"

#include <Host/AcDbFiler.h>
#include <Host/Testing/HostTesting.h>
#include <Host/Testing/DxfTesting.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <KvxCtl/Testing/KvxCtlTesting.h>
#include <Windows/Strings.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::core::TestDbObject;
using Item = AcDbMemoryDxfFiler::Item;

// The named values of a platform object as "name=type:text" lines, in order.
std::vector<std::string> Properties(IKvDbObject* object) {
  std::vector<std::string> lines;
  KvsArray<KvsStringW> names;
  object->getProperties(names, 0x2000);
  for (int i = 0; i < names.GetSize(); ++i) {
    KVSVariant value;
    object->getProperty(names[i], 0x2000, value);
    const WCHAR* text = value;
    lines.push_back(kvs::standin::ToUtf8(static_cast<const WCHAR*>(names[i])) + "=" + std::to_string(value.GetType()) +
                    ":" + kvs::standin::ToUtf8(text ? text : u""));
  }
  return lines;
}

// A filer whose read of the item at failAt takes the item but answers an error, without the error
// staying: a filer that could not convert one value.
class FailingReadFiler : public AcDbMemoryDxfFiler {
 public:
  std::size_t failAt = static_cast<std::size_t>(-1);
  Acad::ErrorStatus readItem(resbuf* item) override {
    const std::size_t at = readPosition();
    const Acad::ErrorStatus status = AcDbMemoryDxfFiler::readItem(item);
    return at == failAt && status == Acad::eOk ? Acad::eFilerError : status;
  }
};

class KvsDbObjectDxfTest : public kvs::testing::gate::GateHostTest {
 protected:
  void SetUp() override {
    GateHostTest::SetUp();
    kvs::testing::host::checkHeapBlocksAtEnd();
    kvsDbObject::rxInit();
  }

  // A resident kvsDbObject carrying platform (none for null), closed.
  AcDbObjectId AppendCarrier(IKvDbObject* platform) { return kvs::testing::gate::AppendCarrier(m_db, platform); }
  template <class F>
  static void With(const AcDbObjectId& id, AcDb::OpenMode mode, F&& use) {
    kvs::testing::gate::WithObject(id, mode, use);
  }
  // The host entity's groups of a carrier, then the tail.
  void Record(AcDbMemoryDxfFiler& filer, const std::function<void(AcDbMemoryDxfFiler&)>& tail) {
    const AcDbObjectId id = AppendCarrier(nullptr);
    With(id, AcDb::kForRead, [&](kvsDbObject* carrier) { EXPECT_EQ(carrier->AcDbCurve::dxfOutFields(&filer), Acad::eOk); });
    tail(filer);
    filer.rewind();
  }
  // Reads the filer into a new carrier over a new platform object; the answer, with the properties set
  // and the number of updates.
  struct ReadBack {
    Acad::ErrorStatus status = Acad::eOk;
    std::vector<std::string> properties;
    std::size_t updates = 0;
  };
  ReadBack Read(AcDbMemoryDxfFiler& filer) {
    MObjPtr<TestDbObject> platform(new TestDbObject);
    const AcDbObjectId id = AppendCarrier(platform.p);
    const std::size_t before = kvs::testing::kvxctl::prototypeAnswers().updates.size();
    ReadBack back;
    With(id, AcDb::kForWrite, [&](kvsDbObject* carrier) { back.status = carrier->dxfInFields(&filer); });
    back.properties = Properties(platform.p);
    back.updates = kvs::testing::kvxctl::prototypeAnswers().updates.size() - before;
    return back;
  }
};

// The markers, 90 = 1, then each property as a name and a value group by its type (a point as its name
// alone); read back, every pair but the valueless one is set and the next property still reads.
TEST_F(KvsDbObjectDxfTest, PropertiesWriteByTypeAndReadBack) {
  MObjPtr<TestDbObject> platform(new TestDbObject);
  const double width = 0.1 + 0.2;
  platform->setProperty(KvsStringW(u"Count"), 0x2000, KVSVariant(std::int32_t(7)));
  KVSVariant where;
  where = KvGePoint3d(1, 2, 3);
  platform->setProperty(KvsStringW(u"Where"), 0x2000, where);
  platform->setProperty(KvsStringW(u"Width"), 0x2000, KVSVariant(width));
  platform->setProperty(KvsStringW(u"Flag"), 0x2000, KVSVariant(true));
  platform->setProperty(KvsStringW(u"Tag"), 0x2000, KVSVariant(u"Стена №2"));
  const AcDbObjectId id = AppendCarrier(platform.p);
  AcDbMemoryDxfFiler filer;
  With(id, AcDb::kForRead, [&](kvsDbObject* carrier) { EXPECT_EQ(carrier->dxfOutFields(&filer), Acad::eOk); });

  std::size_t first = 0;
  while (first < filer.itemCount() && !(filer.itemAt(first).code == 100 && filer.itemAt(first).text == u"kvsDbObject"))
    ++first;
  struct Expected {
    int code;
    std::u16string text;
    Adesk::Int64 integer;
  };
  const Expected expected[] = {
      {100, u"kvsDbObject", 0}, {100, u"kvsDbObject", 0}, {90, u"", 1},      {301, u"Count", 0},
      {90, u"", 7},             {301, u"Where", 0},       {301, u"Width", 0}, {40, u"", 0},
      {301, u"Flag", 0},        {290, u"", 1},            {301, u"Tag", 0},   {300, u"Стена №2", 0},
  };
  ASSERT_EQ(filer.itemCount() - first, std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    const Item& item = filer.itemAt(first + i);
    EXPECT_EQ(item.code, expected[i].code);
    EXPECT_EQ(item.text, expected[i].text);
    if (item.code == 90 || item.code == 290) {
      EXPECT_EQ(item.integer, expected[i].integer);
    }
  }
  EXPECT_EQ(filer.itemAt(first + 7).coords[0], width) << "the filer's round-trip precision";

  filer.rewind();
  const ReadBack back = Read(filer);
  EXPECT_EQ(back.status, Acad::eOk);
  ASSERT_EQ(back.properties.size(), 4u);
  EXPECT_EQ(back.properties[0], "Count=1:7");
  EXPECT_EQ(back.properties[1].rfind("Width=3:", 0), 0u);
  EXPECT_EQ(back.properties[2], "Flag=8:1");
  EXPECT_EQ(back.properties[3], "Tag=9:Стена №2");
  EXPECT_EQ(back.updates, 1u);

  // Without a platform object: the markers and the version only.
  const AcDbObjectId bare = AppendCarrier(nullptr);
  AcDbMemoryDxfFiler empty;
  With(bare, AcDb::kForRead, [&](kvsDbObject* carrier) { EXPECT_EQ(carrier->dxfOutFields(&empty), Acad::eOk); });
  ASSERT_GE(empty.itemCount(), 3u);
  EXPECT_EQ(empty.itemAt(empty.itemCount() - 1).code, 90);
  EXPECT_EQ(empty.itemAt(empty.itemCount() - 2).code, 100);
}

TEST_F(KvsDbObjectDxfTest, ReaderRefusesSkipsAndPushesBack) {
  using Tail = std::function<void(AcDbMemoryDxfFiler&)>;
  auto head = [](Adesk::Int32 version) {
    return [version](AcDbMemoryDxfFiler& f) {
      f.writeString(100, u"kvsDbObject");
      f.writeString(100, u"kvsDbObject");
      f.writeInt32(90, version);
    };
  };
  struct Row {
    const char* name;
    Tail tail;
    Acad::ErrorStatus status;
    std::vector<std::string> properties;
  };
  const Row rows[] = {
      {"nothing after the host groups", [](AcDbMemoryDxfFiler&) {}, Acad::eRecordNotReadable, {}},
      {"first marker missing", [](AcDbMemoryDxfFiler& f) { f.writeInt32(90, 1); }, Acad::eMissingSubclass, {}},
      {"second marker missing",
       [](AcDbMemoryDxfFiler& f) {
         f.writeString(100, u"kvsDbObject");
         f.writeInt32(90, 1);
       },
       Acad::eMissingSubclass,
       {}},
      {"no version", [](AcDbMemoryDxfFiler& f) {
         f.writeString(100, u"kvsDbObject");
         f.writeString(100, u"kvsDbObject");
       }, Acad::eRecordNotReadable, {}},
      {"version 2", head(2), Acad::eRecordNotReadable, {}},
      {"version 0", head(0), Acad::eOk, {}},
      {"version -1", head(-1), Acad::eOk, {}},
      {"group 70 gives an empty value",
       [&](AcDbMemoryDxfFiler& f) {
         head(1)(f);
         f.writeString(301, u"A");
         f.writeInt16(70, 5);
       },
       Acad::eOk,
       {"A=0:"}},
      {"a name without value is pushed back",
       [&](AcDbMemoryDxfFiler& f) {
         head(1)(f);
         f.writeString(301, u"P");
         f.writeString(301, u"Q");
         f.writeDouble(40, 1.5);
       },
       Acad::eOk,
       {"Q=3:1.5"}},
      {"a value where a name belongs is skipped",
       [&](AcDbMemoryDxfFiler& f) {
         head(1)(f);
         f.writeDouble(40, 2.0);
         f.writeString(301, u"Q");
         f.writeInt32(90, 3);
       },
       Acad::eOk,
       {"Q=1:3"}},
      {"a name at the end is not set",
       [&](AcDbMemoryDxfFiler& f) {
         head(1)(f);
         f.writeString(301, u"Q");
         f.writeBool(290, false);
         f.writeString(301, u"Z");
       },
       Acad::eOk,
       {"Q=8:0"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    AcDbMemoryDxfFiler filer;
    Record(filer, row.tail);
    const ReadBack back = Read(filer);
    EXPECT_EQ(back.status, row.status);
    EXPECT_EQ(back.properties, row.properties);
    EXPECT_EQ(back.updates, row.status == Acad::eOk ? 1u : 0u) << "update only after a read";
  }
  EXPECT_TRUE(Logged("CONTINUEERRIF marco, expr: rb.restype != AcDb::kDxfXTextString + 1 "));
}

// A value the filer cannot give is reported and its pair skipped; the rest is applied.
TEST_F(KvsDbObjectDxfTest, UnreadableValueIsReportedAndSkipped) {
  FailingReadFiler filer;
  Record(filer, [](AcDbMemoryDxfFiler& f) {
    f.writeString(100, u"kvsDbObject");
    f.writeString(100, u"kvsDbObject");
    f.writeInt32(90, 1);
    f.writeString(301, u"A");
    f.writeInt32(90, 1);
    f.writeString(301, u"B");
    f.writeInt32(90, 2);
  });
  filer.failAt = filer.itemCount() - 3;  // A's value
  const ReadBack back = Read(filer);
  EXPECT_EQ(back.status, Acad::eOk);
  EXPECT_EQ(back.properties, (std::vector<std::string>{"B=1:2"}));
  EXPECT_TRUE(Logged("CONTINUEERRIF marco, expr: Acad::eOk != (es = pFiler->readItem(&rb)) "));
}

TEST_F(KvsDbObjectDxfTest, WithoutPlatformObjectTheReadIsRefusedBeforeReading) {
  AcDbMemoryDxfFiler filer;
  Record(filer, [](AcDbMemoryDxfFiler& f) { f.writeInt32(90, 1); });
  const AcDbObjectId id = AppendCarrier(nullptr);
  With(id, AcDb::kForWrite, [&](kvsDbObject* carrier) { EXPECT_EQ(carrier->dxfInFields(&filer), Acad::eRecordNotReadable); });
  EXPECT_EQ(filer.readPosition(), 0u);
  EXPECT_TRUE(Logged("ERROR: Attempt to read an object from DXF format failed"));
}

// Every truncation of a small record, every item dropped and every item replaced by a 70 group: no
// crash; a refusal sets nothing and does not update; an accepted read sets only what the record holds.
TEST_F(KvsDbObjectDxfTest, DamagedRecordsNeverCrashOrChangeOnRefusal) {
  AcDbMemoryDxfFiler sample;
  Record(sample, [](AcDbMemoryDxfFiler& f) {
    f.writeString(100, u"kvsDbObject");
    f.writeString(100, u"kvsDbObject");
    f.writeInt32(90, 1);
    f.writeString(301, u"A");
    f.writeInt32(90, 4);
    f.writeString(301, u"B");
    f.writeString(300, u"x");
  });
  // The record's format carries no check of its own: a damaged pair may still set its name (group 70,
  // say, sets an empty value), but never a name the record does not hold.
  auto allowed = [](const std::string& line) { return line.rfind("A=", 0) == 0 || line.rfind("B=", 0) == 0; };
  const std::size_t n = sample.itemCount();
  enum class Damage { Truncate, Drop, Replace };
  for (Damage damage : {Damage::Truncate, Damage::Drop, Damage::Replace}) {
    for (std::size_t at = 0; at < n; ++at) {
      SCOPED_TRACE(std::to_string(static_cast<int>(damage)) + " at " + std::to_string(at));
      AcDbMemoryDxfFiler filer;
      for (std::size_t i = 0; i < n; ++i) {
        if (damage == Damage::Truncate && i >= at) break;
        if (i == at && damage == Damage::Drop) continue;
        if (i == at && damage == Damage::Replace) {
          filer.writeInt16(70, 5);
          continue;
        }
        kvs::testing::host::writeDxfItem(filer, sample.itemAt(i));
      }
      filer.rewind();
      const ReadBack back = Read(filer);
      if (back.status != Acad::eOk) {
        EXPECT_TRUE(back.properties.empty());
        EXPECT_EQ(back.updates, 0u);
        continue;
      }
      for (const std::string& line : back.properties) EXPECT_TRUE(allowed(line)) << line;
    }
  }
}

}  // namespace KVS_UNITY_ID
}  // namespace
