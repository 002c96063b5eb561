// Drawing files: the record codec, saving and reading drawings, zombies and proxies, damaged files.
#include <Host/AcDb.h>
#include <Host/AcDbDictionary.h>
#include <Host/AcDbFiler.h>
#include <Host/AcDbProxy.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbXdata.h>
#include <Host/Testing/DrawingDamage.h>
#include <Host/Testing/HostTesting.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Testing.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "EveryItemRecord.h"
#include "HostTestObjects.h"
#include "container/DrawingFile.h"
#include "container/RecordCodec.h"
#include "db/HeaderVariables.h"
#include "heap/HostHeap.h"

namespace {
namespace KVS_UNITY_ID {

using Bytes = std::vector<unsigned char>;
using kvs::standin::host::DrawingFile;
using kvs::standin::host::RecordCodec;

// How the test classes read their records back.
enum class ReadMode { kNormal, kMisordered, kRefused };
ReadMode g_readMode = ReadMode::kNormal;
Acad::ErrorStatus g_lastRead = Acad::eOk;  // what the last dwgInFields of a test class answered

// What a test object saw of itself at the start of its dwgInFields.
struct SeenWhileFiling {
  AcDbObjectId id;
  AcDbDatabase* database;
  bool erased;
  bool writable;
  Acad::ErrorStatus openOfItsId;  // another open of its id meanwhile (eOk when it has no id)
};
std::vector<SeenWhileFiling> g_seen;

void NoteWhileFiling(const AcDbObject& object) {
  SeenWhileFiling seen{object.objectId(), object.database(), object.isErased(), object.isWriteEnabled(),
                       Acad::eOk};
  AcDbObject* other = nullptr;
  if (!seen.id.isNull()) seen.openOfItsId = acdbOpenObject(other, seen.id, AcDb::kForRead, true);
  if (other) other->close();
  g_seen.push_back(seen);
}

// A custom object of the drawing: an integer, a text and a soft pointer.
template <class Base>
class Custom : public Base {
 public:
  int value = 0;
  std::u16string text;
  AcDbObjectId ref;

  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override {
    if (Acad::ErrorStatus status = Base::dwgOutFields(filer); status != Acad::eOk) return status;
    filer->writeInt32(value);
    filer->writeString(text.c_str());
    filer->writeSoftPointerId(ref);
    return filer->filerStatus();
  }
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override {
    NoteWhileFiling(*this);
    if (Acad::ErrorStatus status = Base::dwgInFields(filer); status != Acad::eOk) return status;
    if (g_readMode == ReadMode::kRefused) return g_lastRead = Acad::eRecordNotReadable;
    Adesk::Int32 number = 0;
    if (g_readMode == ReadMode::kMisordered) filer->readString(text);  // the integer comes first
    filer->readInt32(&number);
    filer->readString(text);
    filer->readSoftPointerId(&ref);
    value = number;
    return g_lastRead = filer->filerStatus();
  }
};

class TestRecord : public Custom<AcDbObject> {
 public:
  AcRxClass* isA() const override { return acrxFindAcRxClass(u"KvsTestRecord"); }
};

class TestMark : public Custom<AcDbEntity> {
 public:
  AcRxClass* isA() const override { return acrxFindAcRxClass(u"KvsTestMark"); }
};

std::u16string Wide(const std::filesystem::path& path) {
  const std::string text = path.string();
  return std::u16string(text.begin(), text.end());
}

Bytes ReadBytes(const std::u16string& path) {
  std::ifstream stream(std::string(path.begin(), path.end()), std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::u16string& path, const Bytes& bytes) {
  std::ofstream stream(std::string(path.begin(), path.end()), std::ios::binary | std::ios::trunc);
  stream.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The saved bytes changed through their file image.
void Reshape(Bytes& bytes, const std::function<void(DrawingFile&)>& change) {
  DrawingFile file;
  ASSERT_EQ(DrawingFile::Parse(bytes, AcDbDatabase::kDrawingFormat, file), Acad::eOk);
  change(file);
  bytes = file.Serialise();
}

// The header record ends with 24 filed handles, each a tag byte and 8 bytes; the last eight (dimension
// styles, viewports, layouts) may be null.
constexpr std::size_t kFiledHandles = 24;
constexpr std::size_t kRequiredHandles = 16;
void SetHeaderHandle(DrawingFile& file, std::size_t index, Adesk::UInt64 handle) {
  std::memcpy(file.header.data() + file.header.size() - 9 * (kFiledHandles - index) + 1, &handle, sizeof handle);
}
Adesk::UInt64 HeaderHandle(const DrawingFile& file, std::size_t index) {
  Adesk::UInt64 handle = 0;
  std::memcpy(&handle, file.header.data() + file.header.size() - 9 * (kFiledHandles - index) + 1, sizeof handle);
  return handle;
}
DrawingFile::Object& ObjectOf(DrawingFile& file, Adesk::UInt64 handle) {
  return *std::find_if(file.objects.begin(), file.objects.end(),
                       [handle](const DrawingFile::Object& o) { return o.handle == handle; });
}

// Opens the id for read, runs check on it and closes it.
template <class T, class Check>
void WithOpen(AcDbObjectId id, Check check) {
  AcDbObject* object = nullptr;
  ASSERT_EQ(acdbOpenObject(object, id, AcDb::kForRead, true), Acad::eOk);
  T* typed = dynamic_cast<T*>(object);
  EXPECT_NE(typed, nullptr);
  if (typed) check(*typed);
  object->close();
}

// One line per object: handle, class, owner handle, erased flag.
std::vector<std::string> Outline(AcDbDatabase* db) {
  std::vector<std::string> lines;
  for (Adesk::UInt64 handle = 1; handle < db->handseed().value(); ++handle) {
    AcDbObjectId id;
    if (db->getAcDbObjectId(id, false, handle) != Acad::eOk) continue;
    WithOpen<AcDbObject>(id, [&](AcDbObject& object) {
      const std::u16string name = object.isA()->name();
      lines.push_back(std::to_string(handle) + " " + std::string(name.begin(), name.end()) + " " +
                      std::to_string(object.ownerId().handle().value()) + (object.isErased() ? " erased" : ""));
    });
  }
  return lines;
}

class DrawingFiles : public testing::Test {
 public:
  void SetUp() override {
    g_readMode = ReadMode::kNormal;
    newAcRxClass(u"KvsTestRecord", u"AcDbObject", 0, []() -> AcRxObject* { return new TestRecord; });
    newAcRxClass(u"KvsTestMark", u"AcDbEntity", 0, []() -> AcRxObject* { return new TestMark; });
    acrxBuildClassHierarchy();
  }
  void TearDown() override {
    for (AcDbDatabase* db : m_databases) delete db;
  }

  AcDbDatabase* NewDatabase() { return m_databases.emplace_back(new AcDbDatabase(false, true)); }
  std::u16string Path(const char* name) const { return Wide(kvs::testing::scratch() / name); }

  // A drawing with a layer, an application, an xrecord, a custom object pointing at an entity with
  // xdata, an extension dictionary and an erased entity.
  AcDbDatabase* BuildDrawing() {
    AcDbDatabase* db = NewDatabase();
    AcDbLayerTable* layers = nullptr;
    EXPECT_EQ(db->getLayerTable(layers, AcDb::kForWrite), Acad::eOk);
    auto* walls = new AcDbLayerTableRecord;
    walls->setName(u"Walls");
    walls->setDescription(u"Outer walls");
    EXPECT_EQ(layers->add(walls), Acad::eOk);
    walls->close();
    layers->close();
    AcDbRegAppTable* apps = nullptr;
    EXPECT_EQ(db->getRegAppTable(apps, AcDb::kForWrite), Acad::eOk);
    auto* app = new AcDbRegAppTableRecord;
    app->setName(u"KVSAPP");
    EXPECT_EQ(apps->add(app), Acad::eOk);
    app->close();
    apps->close();

    AcDbObject* opened = nullptr;
    EXPECT_EQ(acdbOpenObject(opened, db->modelSpaceId(), AcDb::kForWrite), Acad::eOk);
    AcDbBlockTableRecord* space = AcDbBlockTableRecord::cast(opened);
    auto* mark = new TestMark;
    mark->value = 7;
    EXPECT_EQ(space->appendAcDbEntity(m_markId, mark), Acad::eOk);
    resbuf* xdata = acutBuildList(kXdRegAppName, u"KVSAPP", kXdAsciiString, u"mark", kXdInteger16, 7, 0);
    EXPECT_EQ(mark->setXData(xdata), Acad::eOk);
    acutRelRb(xdata);
    EXPECT_EQ(mark->createExtensionDictionary(), Acad::eOk);
    mark->close();
    auto* gone = new TestMark;
    AcDbObjectId goneId;
    EXPECT_EQ(space->appendAcDbEntity(goneId, gone), Acad::eOk);
    EXPECT_EQ(gone->erase(), Acad::eOk);
    gone->close();
    space->close();

    AcDbDictionary* named = nullptr;
    EXPECT_EQ(db->getNamedObjectsDictionary(named, AcDb::kForWrite), Acad::eOk);
    auto* xrecord = new AcDbXrecord;
    const char blob[3] = {1, 2, 3};
    resbuf* chain = acutBuildList(300, u"KvDocData", 90, 3, 310, 3, blob, 0);
    EXPECT_EQ(xrecord->setFromRbChain(*chain), Acad::eOk);
    acutRelRb(chain);
    AcDbObjectId id;
    EXPECT_EQ(named->setAt(u"KVS_DICT", xrecord, id), Acad::eOk);
    xrecord->close();
    auto* record = new TestRecord;
    record->value = 42;
    record->text = u"hello";
    record->ref = m_markId;
    EXPECT_EQ(named->setAt(u"REC", record, id), Acad::eOk);
    record->close();
    named->close();

    AcDbDimStyleTable* dimStyles = nullptr;
    EXPECT_EQ(db->getDimStyleTable(dimStyles, AcDb::kForWrite), Acad::eOk);
    auto* plan = new AcDbDimStyleTableRecord;
    plan->setName(u"Plan");
    plan->setDimasz(4.0);
    plan->setDimpost(u"<> mm");
    EXPECT_EQ(dimStyles->add(id, plan), Acad::eOk);
    plan->close();
    dimStyles->close();
    EXPECT_EQ(db->setDimstyle(id), Acad::eOk);
    EXPECT_EQ(db->setLuprec(2), Acad::eOk);
    return db;
  }

  // A fresh database with the file read into it; the status.
  Acad::ErrorStatus Read(const std::u16string& path, AcDbDatabase*& db) {
    db = NewDatabase();
    return db->readDwgFile(path.c_str());
  }

  AcDbObjectId m_markId;
  std::vector<AcDbDatabase*> m_databases;
};

TEST(RecordCodec, EveryItemTypeRoundTripsAndEveryCutIsRefused) {
  auto* db = new AcDbDatabase(false, true);
  const AcDbObjectId a = kvs::testing::host::AddClosed(db, new kvs::testing::host::ValueObject);
  const AcDbObjectId b = kvs::testing::host::AddClosed(db, new kvs::testing::host::ValueObject);
  AcDbMemoryDwgFiler source(AcDb::kFileFiler, db);
  kvs::testing::host::WriteEveryItem(source, a, b);
  Bytes bytes;
  RecordCodec::Encode(source, db, bytes);
  ASSERT_TRUE(RecordCodec::Check(bytes.data(), bytes.size()));

  AcDbMemoryDwgFiler copy(AcDb::kFileFiler, db);
  const auto resolve = [db](Adesk::UInt64 handle) {
    AcDbObjectId id;
    db->getAcDbObjectId(id, false, handle);
    return id;
  };
  ASSERT_TRUE(RecordCodec::Decode(bytes.data(), bytes.size(), resolve, copy));
  ASSERT_EQ(copy.itemCount(), source.itemCount());
  for (std::size_t i = 0; i < source.itemCount(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(copy.typeAt(i), source.typeAt(i));
    if (source.typeAt(i) == AcDbMemoryDwgFiler::ItemType::kId) {
      EXPECT_EQ(copy.idKindAt(i), source.idKindAt(i));
    }
  }
  // The decoded filer encodes to the same bytes, so every value came back.
  Bytes again;
  RecordCodec::Encode(copy, db, again);
  EXPECT_EQ(again, bytes);
  AcDbObjectId id;
  copy.readHardOwnershipId(&id);
  EXPECT_EQ(id, a);

  // Every cut either falls between items (and decodes to those items) or is refused; none reads past
  // the end.
  std::size_t refused = 0;
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
    SCOPED_TRACE(cut);
    const Bytes head(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
    if (!RecordCodec::Check(head.data(), head.size())) {
      ++refused;
      continue;
    }
    AcDbMemoryDwgFiler prefix(AcDb::kFileFiler, db);
    ASSERT_TRUE(RecordCodec::Decode(head.data(), head.size(), resolve, prefix));
    Bytes whole;
    RecordCodec::Encode(prefix, db, whole);
    EXPECT_EQ(whole, head);
  }
  EXPECT_EQ(refused, bytes.size() - source.itemCount());
  Bytes badTag = bytes;
  badTag[0] = 0x7F;
  EXPECT_FALSE(RecordCodec::Check(badTag.data(), badTag.size()));
  delete db;
}

TEST_F(DrawingFiles, SavedDrawingReadsBackObjectByObject) {
  AcDbDatabase* source = BuildDrawing();
  const std::u16string path = Path("plan.dwg");
  ASSERT_EQ(source->saveAs(path.c_str()), Acad::eOk);
  const ACHAR* name = nullptr;
  ASSERT_EQ(source->getFilename(name), Acad::eOk);
  EXPECT_EQ(std::u16string(name), path);
  EXPECT_TRUE(kvs::standin::host::HeaderVariables::Of(source).Titled());

  kvs::testing::journal("host.events").clear();
  AcDbDatabase* copy = nullptr;
  ASSERT_EQ(Read(path, copy), Acad::eOk);
  // The side database's own announcements, and no objectAppended.
  const std::string file = kvs::standin::ToUtf8(path), db = kvs::testing::host::databaseName(copy);
  EXPECT_THAT(kvs::testing::journal("host.events").lines(),
              testing::ElementsAre("databaseConstructed " + db, "beginDwgOpen " + file,
                                   "endDwgOpen " + file + " " + db, "dwgFileOpened " + db + " " + file));
  // The erased mark stays in the open drawing but is not filed: the copy holds every other object, and
  // the model space lists no entry for it.
  const std::vector<std::string> outline = Outline(source);
  EXPECT_GT(outline.size(), 20u);
  EXPECT_NE(std::find(outline.begin(), outline.end(), "19 KvsTestMark 7 erased"), outline.end());
  std::vector<std::string> filed;
  for (const std::string& line : outline)
    if (!line.ends_with(" erased")) filed.push_back(line);
  EXPECT_EQ(Outline(copy), filed);
  WithOpen<AcDbBlockTableRecord>(copy->modelSpaceId(), [&](AcDbBlockTableRecord& space) {
    AcDbBlockTableRecordIterator* raw = nullptr;
    ASSERT_EQ(space.newIterator(raw, true, false), Acad::eOk);
    std::unique_ptr<AcDbBlockTableRecordIterator> it(raw);
    std::vector<Adesk::UInt64> handles;
    for (AcDbObjectId id; !it->done(); it->step())
      if (it->getEntityId(id) == Acad::eOk) handles.push_back(id.handle().value());
    EXPECT_EQ(handles, std::vector<Adesk::UInt64>{m_markId.handle().value()});
  });
  EXPECT_EQ(copy->handseed(), source->handseed());
  EXPECT_EQ(copy->originalFileVersion(), AcDbDatabase::kDrawingVersion);
  ASSERT_EQ(copy->getFilename(name), Acad::eOk);
  EXPECT_EQ(std::u16string(name), path);

  // Contents: table records by name, dictionary entries, xrecord data, xdata and ids.
  AcDbObjectId walls;
  WithOpen<AcDbLayerTable>(copy->layerTableId(), [&](AcDbLayerTable& t) { EXPECT_EQ(t.getAt(u"Walls", walls), Acad::eOk); });
  EXPECT_TRUE(kvsIsRegApp(copy, u"KVSAPP"));
  AcDbObjectId markId;
  ASSERT_EQ(copy->getAcDbObjectId(markId, false, m_markId.handle()), Acad::eOk);
  WithOpen<AcDbDictionary>(copy->namedObjectsDictionaryId(), [&](AcDbDictionary& named) {
    AcDbObjectId xrecordId, recordId;
    EXPECT_EQ(named.getAt(u"KVS_DICT", xrecordId), Acad::eOk);
    EXPECT_EQ(named.getAt(u"REC", recordId), Acad::eOk);
    WithOpen<AcDbXrecord>(xrecordId, [](AcDbXrecord& x) {
      resbuf* chain = nullptr;
      x.rbChain(&chain);
      ASSERT_NE(chain, nullptr);
      EXPECT_EQ(chain->restype, 300);
      ASSERT_NE(chain->rbnext, nullptr);
      EXPECT_EQ(chain->rbnext->resval.rlong, 3);
      acutRelRb(chain);
    });
    WithOpen<TestRecord>(recordId, [&](TestRecord& r) {
      EXPECT_EQ(r.value, 42);
      EXPECT_EQ(r.text, u"hello");
      EXPECT_EQ(r.ref, markId);
    });
  });
  WithOpen<TestMark>(markId, [&](TestMark& mark) {
    EXPECT_EQ(mark.value, 7);
    EXPECT_FALSE(mark.extensionDictionary().isNull());
    resbuf* xdata = mark.xData(u"KVSAPP");
    ASSERT_NE(xdata, nullptr);
    EXPECT_EQ(xdata->rbnext->rbnext->resval.rint, 7);
    acutRelRb(xdata);
  });
  EXPECT_EQ(copy->clayer().handle(), source->clayer().handle());
  EXPECT_EQ(copy->modelSpaceId().handle(), source->modelSpaceId().handle());
  // The current dimension values start as the current style's (Plan).
  AcDbDimStyleTableRecord* current = nullptr;
  ASSERT_EQ(copy->getDimstyleData(current), Acad::eOk);
  EXPECT_EQ(current->dimasz(), 4.0);
  EXPECT_EQ(std::u16string(current->dimpost()), u"<> mm");
  delete current;

  // A drawing read and saved again gives the same file.
  const std::u16string second = Path("again.dwg");
  ASSERT_EQ(copy->saveAs(second.c_str()), Acad::eOk);
  EXPECT_EQ(ReadBytes(second), ReadBytes(path));

  // A reference to an erased object is filed as null, and an erased dictionary entry is left out.
  AcDbObjectId recordId, xrecordId;
  WithOpen<AcDbDictionary>(copy->namedObjectsDictionaryId(), [&](AcDbDictionary& named) {
    EXPECT_EQ(named.getAt(u"REC", recordId), Acad::eOk);
    EXPECT_EQ(named.getAt(u"KVS_DICT", xrecordId), Acad::eOk);
  });
  for (const AcDbObjectId& id : {markId, xrecordId}) {
    AcDbObject* object = nullptr;
    ASSERT_EQ(acdbOpenObject(object, id, AcDb::kForWrite), Acad::eOk);
    EXPECT_EQ(object->erase(), Acad::eOk);
    object->close();
  }
  const std::u16string third = Path("erased.dwg");
  ASSERT_EQ(copy->saveAs(third.c_str()), Acad::eOk);
  AcDbDatabase* reread = nullptr;
  ASSERT_EQ(Read(third, reread), Acad::eOk);
  AcDbObjectId none;
  EXPECT_EQ(reread->getAcDbObjectId(none, false, m_markId.handle()), Acad::eKeyNotFound);
  EXPECT_EQ(reread->getAcDbObjectId(none, false, xrecordId.handle()), Acad::eKeyNotFound);
  WithOpen<AcDbDictionary>(reread->namedObjectsDictionaryId(), [&](AcDbDictionary& named) {
    EXPECT_FALSE(named.has(u"KVS_DICT"));
    EXPECT_EQ(named.getAt(u"REC", recordId), Acad::eOk);
  });
  WithOpen<TestRecord>(recordId, [](TestRecord& r) { EXPECT_TRUE(r.ref.isNull()); });
}

// While a record files itself in, its object already answers its own id, its database and the file's
// erased flag, and the reader holds it for write (another open of the id is refused); reading writes
// the object without a misuse.
TEST_F(DrawingFiles, ObjectsKnowTheirIdDatabaseAndErasedFlagWhileFilingIn) {
  AcDbDatabase* source = BuildDrawing();
  const std::u16string path = Path("identity.dwg");
  ASSERT_EQ(source->saveAs(path.c_str()), Acad::eOk);
  // The erased mark is not filed; a file's erased flag (set here on the record's entry) reaches the object.
  std::vector<std::string> expected;
  Adesk::UInt64 recordHandle = 0;
  for (const std::string& line : Outline(source)) {
    if (line.find(" KvsTest") == std::string::npos || line.ends_with(" erased")) continue;
    const std::string handle = line.substr(0, line.find(' '));
    const bool record = line.find(" KvsTestRecord ") != std::string::npos;
    if (record) recordHandle = std::stoull(handle);
    expected.push_back(handle + (record ? " erased" : " live"));
  }
  ASSERT_EQ(expected.size(), 2u);  // the mark and the record
  Bytes bytes = ReadBytes(path);
  Reshape(bytes, [&](DrawingFile& file) { ObjectOf(file, recordHandle).erased = true; });
  WriteBytes(path, bytes);

  g_seen.clear();
  AcDbDatabase* db = nullptr;
  ASSERT_EQ(Read(path, db), Acad::eOk);
  std::vector<std::string> seen;
  for (const SeenWhileFiling& s : g_seen) {
    seen.push_back(std::to_string(s.id.handle().value()) + (s.erased ? " erased" : " live"));
    SCOPED_TRACE(seen.back());
    EXPECT_EQ(s.database, db);
    EXPECT_TRUE(s.writable);
    EXPECT_EQ(s.openOfItsId, Acad::eWasOpenForWrite);
    AcDbObjectId read;
    ASSERT_EQ(db->getAcDbObjectId(read, false, s.id.handle()), Acad::eOk);
    EXPECT_EQ(read, s.id);
  }
  EXPECT_EQ(seen, expected);
  // Once read, the objects are closed and open as usual.
  AcDbObjectId markId;
  ASSERT_EQ(db->getAcDbObjectId(markId, false, m_markId.handle()), Acad::eOk);
  WithOpen<TestMark>(markId, [](TestMark& mark) {
    EXPECT_EQ(mark.value, 7);
    EXPECT_FALSE(mark.isModified());
  });
}

TEST_F(DrawingFiles, UnreadableRecordsLoadAsProxiesAndUnknownClassesAsZombies) {
  const std::u16string path = Path("custom.dwg");
  ASSERT_EQ(BuildDrawing()->saveAs(path.c_str()), Acad::eOk);
  const Bytes original = ReadBytes(path);

  struct Case {
    const char* name;
    ReadMode mode;
    Acad::ErrorStatus readStatus;
    bool dropClasses;
    const char16_t* recordClass;
    const char16_t* markClass;
  };
  const Case cases[] = {
      {"misordered read", ReadMode::kMisordered, Acad::eFilerError, false, u"AcDbProxyObject", u"AcDbProxyEntity"},
      {"refused record", ReadMode::kRefused, Acad::eRecordNotReadable, false, u"AcDbProxyObject", u"AcDbProxyEntity"},
      {"unknown classes", ReadMode::kNormal, Acad::eOk, true, u"AcDbZombieObject", u"AcDbZombieEntity"},
  };
  // A file naming the proxy class itself: the record is kept as read too.
  Bytes named = original;
  Reshape(named, [](DrawingFile& f) {
    for (DrawingFile::Class& c : f.classes)
      if (c.name == u"KvsTestRecord") c.name = u"AcDbProxyObject";
    for (DrawingFile::Object& o : f.objects)
      if (o.className == u"KvsTestRecord") o.className = u"AcDbProxyObject";
  });
  const std::u16string proxyPath = Path("proxy.dwg");
  WriteBytes(proxyPath, named);
  AcDbDatabase* proxied = nullptr;
  ASSERT_EQ(Read(proxyPath, proxied), Acad::eOk);
  ASSERT_EQ(proxied->saveAs(proxyPath.c_str()), Acad::eOk);
  EXPECT_EQ(ReadBytes(proxyPath), named);

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_readMode = c.mode;
    g_lastRead = Acad::eOk;
    if (c.dropClasses) {
      deleteAcRxClass(acrxFindAcRxClass(u"KvsTestRecord"));
      deleteAcRxClass(acrxFindAcRxClass(u"KvsTestMark"));
    }
    AcDbDatabase* db = nullptr;
    ASSERT_EQ(Read(path, db), Acad::eOk);
    EXPECT_EQ(g_lastRead, c.readStatus);
    AcDbObjectId recordId, markId;
    WithOpen<AcDbDictionary>(db->namedObjectsDictionaryId(),
                             [&](AcDbDictionary& named) { EXPECT_EQ(named.getAt(u"REC", recordId), Acad::eOk); });
    ASSERT_EQ(db->getAcDbObjectId(markId, false, m_markId.handle()), Acad::eOk);
    WithOpen<AcDbObject>(recordId, [&](AcDbObject& o) {
      EXPECT_EQ(std::u16string(o.isA()->name()), c.recordClass);
      EXPECT_EQ(o.isAProxy(), !c.dropClasses);  // proxies say so, zombies do not
      ASSERT_NE(kvsKeptRecord(&o), nullptr);
      EXPECT_EQ(std::u16string(kvsKeptRecord(&o)->originalClassName()), u"KvsTestRecord");
      EXPECT_EQ(std::u16string(kvsKeptRecord(&o)->originalParentClassName()), u"AcDbObject");
    });
    AcDbEntity* mark = nullptr;
    ASSERT_EQ(acdbOpenObject(mark, markId, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(std::u16string(mark->isA()->name()), c.markClass);
    EXPECT_EQ(mark->isAProxy(), !c.dropClasses);
    mark->close();
    // Written back unchanged, byte for byte.
    const std::u16string again = Path("kept.dwg");
    ASSERT_EQ(db->saveAs(again.c_str()), Acad::eOk);
    EXPECT_EQ(ReadBytes(again), original);
  }
}

// The offset of the first object's record length in a saved file, found by walking the layout.
std::size_t FirstRecordLength(const Bytes& file) {
  std::size_t at = 9 + 4;
  auto u32 = [&](std::size_t offset) {
    std::uint32_t v = 0;
    std::memcpy(&v, file.data() + offset, 4);
    return v;
  };
  at += 4 + u32(at);  // header record
  const std::uint32_t classes = u32(at);
  at += 4;
  for (std::uint32_t i = 0; i < classes; ++i) {
    at += 4 + 2 * u32(at);
    at += 4 + 2 * u32(at);
    at += 1;
  }
  at += 4 + 8;            // object count, handle
  at += 4 + 2 * u32(at);  // class name
  return at + 8 + 1;      // owner, erased flag
}

TEST_F(DrawingFiles, DamagedFilesAreRefusedAndChangeNothing) {
  const std::u16string path = Path("good.dwg");
  ASSERT_EQ(BuildDrawing()->saveAs(path.c_str()), Acad::eOk);
  const Bytes good = ReadBytes(path);
  const std::size_t length = FirstRecordLength(good);

  struct Case {
    std::string name;
    std::function<void(Bytes&)> damage;
    Acad::ErrorStatus expected;
    bool reseal = true;  // a fresh checksum, so the damage reaches the structure checks
  };
  std::vector<Case> cases = {
      {"empty", [](Bytes& b) { b.clear(); }, Acad::eNotADrawingFile, false},
      {"other magic", [](Bytes& b) { b[0] = 'X'; }, Acad::eNotADrawingFile},
      {"no format", [](Bytes& b) { b.resize(11); }, Acad::eDamagedDrawing, false},
      {"other format", [](Bytes& b) { b[9] = 32; }, Acad::eBadDrawingVersion, false},
      {"cut in the header", [](Bytes& b) { b.resize(20); }, Acad::eDamagedDrawing},
      {"cut in the first record", [&](Bytes& b) { b.resize(length + 10); }, Acad::eDamagedDrawing},
      {"cut half way", [](Bytes& b) { b.resize(b.size() / 2); }, Acad::eDamagedDrawing},
      {"last byte missing", [](Bytes& b) { b.pop_back(); }, Acad::eDamagedDrawing},
      {"a byte too many", [](Bytes& b) { b.push_back(0); }, Acad::eDamagedDrawing},
      {"huge record length", [&](Bytes& b) { b[length + 3] = 0x7F; }, Acad::eDamagedDrawing},
      {"record length one short", [&](Bytes& b) { --b[length]; }, Acad::eDamagedDrawing},
      {"header length negative", [](Bytes& b) { b[16] = 0xFF; }, Acad::eDamagedDrawing},
      // Content changed without the checksum following it.
      {"checksum missing", [](Bytes& b) { b.erase(b.end() - 4, b.end()); }, Acad::eDamagedDrawing, false},
      {"a layer renamed",
       [](Bytes& b) {
         const char16_t walls[] = u"Walls";
         const auto* raw = reinterpret_cast<const unsigned char*>(walls);
         auto at = std::search(b.begin(), b.end(), raw, raw + 10);
         ASSERT_NE(at, b.end());
         *at = 'V';
       },
       Acad::eDamagedDrawing, false},
      {"checksum flipped", [](Bytes& b) { b.back() ^= 0x10; }, Acad::eDamagedDrawing, false},
      {"text size not a number",
       [](Bytes& b) {
         Reshape(b, [](DrawingFile& f) {
           const double nan = std::nan("");
           std::memcpy(f.header.data() + 8, &nan, sizeof nan);  // after the version and TILEMODE items
         });
       },
       Acad::eDamagedDrawing},
      {"hatch scale zero",
       [](Bytes& b) {
         Reshape(b, [](DrawingFile& f) {
           const double zero = 0;
           std::memcpy(f.header.data() + 17, &zero, sizeof zero);
         });
       },
       Acad::eDamagedDrawing},
      {"handles out of order",
       [](Bytes& b) { Reshape(b, [](DrawingFile& f) { std::swap(f.objects[1].handle, f.objects[2].handle); }); },
       Acad::eDamagedDrawing},
      {"repeated handle",
       [](Bytes& b) { Reshape(b, [](DrawingFile& f) { f.objects[2].handle = f.objects[1].handle; }); },
       Acad::eDamagedDrawing},
      {"handle leaving no room after it",
       [](Bytes& b) { Reshape(b, [](DrawingFile& f) { f.objects.back().handle = ~Adesk::UInt64(0) - 1; }); },
       Acad::eDamagedDrawing},
      // The header's drawing handles must name live objects of their classes whose records read.
      {"block table names the layer table",
       [](Bytes& b) { Reshape(b, [](DrawingFile& f) { SetHeaderHandle(f, 4, HeaderHandle(f, 0)); }); },
       Acad::eDamagedDrawing},
      {"current layer names a linetype",
       [](Bytes& b) { Reshape(b, [](DrawingFile& f) { SetHeaderHandle(f, 13, HeaderHandle(f, 7)); }); },
       Acad::eDamagedDrawing},
      {"current dimension style names a layer",
       [](Bytes& b) { Reshape(b, [](DrawingFile& f) { SetHeaderHandle(f, 18, HeaderHandle(f, 6)); }); },
       Acad::eDamagedDrawing},
      {"model space names no object",
       [](Bytes& b) { Reshape(b, [](DrawingFile& f) { SetHeaderHandle(f, 11, 0x7FFF); }); },
       Acad::eDamagedDrawing},
      {"layer table erased",
       [](Bytes& b) { Reshape(b, [](DrawingFile& f) { ObjectOf(f, HeaderHandle(f, 0)).erased = true; }); },
       Acad::eDamagedDrawing},
      {"layer table's record unreadable",
       [](Bytes& b) { Reshape(b, [](DrawingFile& f) { ObjectOf(f, HeaderHandle(f, 0)).record.clear(); }); },
       Acad::eDamagedDrawing},
  };
  for (std::size_t index = 0; index < kRequiredHandles; ++index)
    cases.push_back({"header handle " + std::to_string(index) + " zeroed",
                     [index](Bytes& b) { Reshape(b, [index](DrawingFile& f) { SetHeaderHandle(f, index, 0); }); },
                     Acad::eDamagedDrawing});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes damaged = good;
    c.damage(damaged);
    if (c.reseal) kvs::testing::host::resealDrawing(damaged);
    const std::u16string bad = Path("bad.dwg");
    WriteBytes(bad, damaged);
    // Into an empty database, and into one holding an untouched default drawing.
    for (bool withDefaults : {false, true}) {
      AcDbDatabase* db = NewDatabase();
      const AcDbObjectId layers = withDefaults ? db->layerTableId() : AcDbObjectId();
      const AcDbHandle seed = db->handseed();
      EXPECT_EQ(db->readDwgFile(bad.c_str()), c.expected);
      EXPECT_EQ(db->handseed(), seed);
      if (withDefaults) {
        EXPECT_EQ(db->layerTableId(), layers);
      }
      const ACHAR* name = nullptr;
      db->getFilename(name);
      EXPECT_EQ(std::u16string(name), u"");
    }
  }
  // Files that are no drawing are refused at once, before anything is read past their fixed start: a
  // named pipe (opening it would wait for a writer), a folder, and two sparse files of 2 GiB.
  namespace fs = std::filesystem;
  const fs::path folder = kvs::testing::scratch();
  ASSERT_EQ(mkfifo((folder / "pipe.dwg").c_str(), 0600), 0);
  fs::create_directory(folder / "folder.dwg");
  const auto sparse = [&](const char* name, const Bytes& start) {
    const fs::path file = folder / name;
    WriteBytes(Wide(file), start);
    fs::resize_file(file, std::uintmax_t(2) << 30);
    return Wide(file);
  };
  const struct {
    const char* name;
    std::u16string path;
    Acad::ErrorStatus expected;
  } odd[] = {
      {"named pipe", Wide(folder / "pipe.dwg"), Acad::eFileAccessErr},
      {"folder", Wide(folder / "folder.dwg"), Acad::eFileAccessErr},
      {"2 GiB of zeros", sparse("zeros.dwg", {}), Acad::eNotADrawingFile},
      {"2 GiB after a drawing's start", sparse("huge.dwg", Bytes(good.begin(), good.begin() + 13)),
       Acad::eDamagedDrawing},
  };
  for (const auto& o : odd) {
    SCOPED_TRACE(o.name);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(NewDatabase()->readDwgFile(o.path.c_str()), o.expected);
    // Reading 2 GiB whole took tens of seconds; 5 s leaves room for a busy machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  }

  AcDbDatabase* db = nullptr;
  EXPECT_EQ(Read(Path("missing.dwg"), db), Acad::eFileAccessErr);
  EXPECT_EQ(db->readDwgFile(nullptr), Acad::eInvalidInput);
  // The host heap refusing the third object: the two made are dropped, the database stays empty.
  kvs::testing::faults().failNth("host.heap", 3);
  EXPECT_EQ(db->readDwgFile(path.c_str()), Acad::eOutOfMemory);
  EXPECT_EQ(db->handseed().value(), 1u);
}

// The host heap refusing any one allocation of a read: the read answers eOutOfMemory and the database
// is as it was (empty, or its untouched default drawing under the same ids), or the refusal fell where
// the read does not need the block and the whole drawing loaded. Never a changed drawing under eOk.
TEST_F(DrawingFiles, AHeapRefusalAtAnyAllocationOfAReadChangesNothing) {
  AcDbDatabase* source = BuildDrawing();
  const std::u16string path = Path("small.dwg");
  ASSERT_EQ(source->saveAs(path.c_str()), Acad::eOk);
  // What the file holds: the drawing but its erased mark, which is not filed.
  std::vector<std::string> whole;
  for (const std::string& line : Outline(source))
    if (!line.ends_with(" erased")) whole.push_back(line);
  const kvs::standin::host::HostHeap& heap = kvs::standin::host::HostHeap::Instance();
  AcDbDatabase* counted = NewDatabase();
  counted->layerTableId();  // the larger case: a default drawing is replaced
  const std::uint64_t first = heap.Allocations();
  ASSERT_EQ(counted->readDwgFile(path.c_str()), Acad::eOk);
  const auto allocations = static_cast<int>(heap.Allocations() - first);
  ASSERT_GT(allocations, 20);

  int refused = 0;
  for (int n = 1; n <= allocations; ++n) {
    for (bool withDefaults : {false, true}) {
      SCOPED_TRACE("allocation " + std::to_string(n) + (withDefaults ? " over a default drawing" : ""));
      AcDbDatabase* db = NewDatabase();
      const AcDbObjectId layers = withDefaults ? db->layerTableId() : AcDbObjectId();
      const std::vector<std::string> before = Outline(db);
      const AcDbHandle seed = db->handseed();
      kvs::testing::faults().failNth("host.heap", n);
      const Acad::ErrorStatus status = db->readDwgFile(path.c_str());
      kvs::testing::faults().clear();
      if (status == Acad::eOk) {
        EXPECT_EQ(Outline(db), whole);
        continue;
      }
      ++refused;
      ASSERT_EQ(status, Acad::eOutOfMemory);
      EXPECT_EQ(db->handseed(), seed);
      EXPECT_EQ(Outline(db), before);
      if (withDefaults) {
        EXPECT_EQ(db->layerTableId(), layers);
      }
      const ACHAR* name = nullptr;
      db->getFilename(name);
      EXPECT_EQ(std::u16string(name), u"");
      // The database is whole: it reads the drawing once the heap gives again.
      if (!withDefaults) {
        ASSERT_EQ(db->readDwgFile(path.c_str()), Acad::eOk);
        EXPECT_EQ(Outline(db), whole);
      }
    }
  }
  EXPECT_GT(refused, allocations);
}

TEST_F(DrawingFiles, WideHandleGapsAndRecordsOfAnotherKindAreSafe) {
  // A file may leave a wide gap before its last handle: saving walks the objects, not the handle numbers.
  const std::u16string path = Path("gap.dwg");
  AcDbDatabase* source = BuildDrawing();
  // The layer table also lists the text style "Standard", as a hand-made file may.
  AcDbLayerTable* layers = nullptr;
  ASSERT_EQ(source->getLayerTable(layers, AcDb::kForWrite), Acad::eOk);
  AcDbMemoryDwgFiler filer(AcDb::kFileFiler, source);
  ASSERT_EQ(layers->dwgOutFields(&filer), Acad::eOk);
  AcDbMemoryDwgFiler listing(AcDb::kFileFiler, source);
  AcDbObjectId id;
  filer.readSoftPointerId(&id);
  listing.writeSoftPointerId(id);
  filer.readHardOwnershipId(&id);
  listing.writeHardOwnershipId(id);
  Adesk::Int32 count = 0;
  filer.readInt32(&count);  // no xdata
  listing.writeInt32(count);
  filer.readInt32(&count);
  listing.writeInt32(count + 1);
  for (Adesk::Int32 i = 0; i < count; ++i) {
    filer.readHardOwnershipId(&id);
    listing.writeHardOwnershipId(id);
  }
  AcDbObjectId standard;
  WithOpen<AcDbTextStyleTable>(source->textStyleTableId(),
                               [&](AcDbTextStyleTable& t) { EXPECT_EQ(t.getAt(u"Standard", standard), Acad::eOk); });
  listing.writeHardOwnershipId(standard);
  listing.rewind();
  ASSERT_EQ(layers->dwgInFields(&listing), Acad::eOk);
  layers->close();
  ASSERT_EQ(source->saveAs(path.c_str()), Acad::eOk);
  Bytes bytes = ReadBytes(path);
  const Adesk::UInt64 far = Adesk::UInt64(1) << 40;
  Reshape(bytes, [&](DrawingFile& f) {
    f.objects.push_back(f.objects.back());
    f.objects.back().handle = far;
  });
  WriteBytes(path, bytes);

  AcDbDatabase* db = nullptr;
  ASSERT_EQ(Read(path, db), Acad::eOk);
  EXPECT_EQ(db->handseed().value(), far + 1);
  const std::u16string again = Path("again.dwg");
  ASSERT_EQ(db->saveAs(again.c_str()), Acad::eOk);
  EXPECT_EQ(ReadBytes(again), bytes);

  // The typed lookup refuses the record of another kind and leaves nothing open.
  ASSERT_EQ(db->getLayerTable(layers, AcDb::kForRead), Acad::eOk);
  AcDbLayerTableRecord* layer = nullptr;
  EXPECT_EQ(layers->getAt(u"Standard", layer, AcDb::kForRead), Acad::eNotThatKindOfClass);
  EXPECT_EQ(layer, nullptr);
  EXPECT_EQ(layers->getAt(u"Walls", layer, AcDb::kForRead), Acad::eOk);
  ASSERT_NE(layer, nullptr);
  layer->close();
  layers->close();
  AcDbObjectId standardCopy;
  ASSERT_EQ(db->getAcDbObjectId(standardCopy, false, standard.handle()), Acad::eOk);
  AcDbObject* opened = nullptr;
  ASSERT_EQ(acdbOpenObject(opened, standardCopy, AcDb::kForWrite), Acad::eOk);
  opened->close();
}

TEST_F(DrawingFiles, ReadingIntoADrawingWithContentIsRefused) {
  const std::u16string path = Path("plan.dwg");
  AcDbDatabase* db = BuildDrawing();
  ASSERT_EQ(db->saveAs(path.c_str()), Acad::eOk);
  const AcDbHandle seed = db->handseed();
  EXPECT_EQ(db->readDwgFile(path.c_str()), Acad::eDatabaseNotEmpty);
  EXPECT_EQ(db->handseed(), seed);
  EXPECT_TRUE(m_markId.isValid());
}

TEST_F(DrawingFiles, SavingFollowsNoPlantedLinkAndKeepsTheReplacedFilesMode) {
  namespace fs = std::filesystem;
  AcDbDatabase* db = BuildDrawing();
  const fs::path folder = kvs::testing::scratch();
  const fs::path target = folder / "plan.dwg";
  const fs::path victim = folder / "victim.txt";
  std::ofstream(victim) << "keep";
  // A link planted under the name a save by this process could be expected to use.
  fs::create_symlink(victim, folder / ("plan.dwg.saving-" + std::to_string(getpid())));
  ASSERT_EQ(db->saveAs(Wide(target).c_str()), Acad::eOk);
  EXPECT_EQ(ReadBytes(Wide(victim)), (Bytes{'k', 'e', 'e', 'p'}));
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target)));

  const fs::perms mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
  fs::permissions(target, mode);
  ASSERT_EQ(db->saveAs(Wide(target).c_str(), true), Acad::eOk);
  EXPECT_EQ(fs::status(target).permissions(), mode);
  // The drawing, its backup, the victim and the link: no temporary file is left.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 4);
}

TEST_F(DrawingFiles, SaveEventsFaultsBackupAndTheOldFileKept) {
  AcDbDatabase* db = BuildDrawing();
  const std::u16string path = Path("plan.dwg");
  const std::string path8(path.begin(), path.end());
  ASSERT_EQ(db->saveAs(path.c_str()), Acad::eOk);
  const Bytes saved = ReadBytes(path);
  kvs::standin::host::HeaderVariables::Of(db).SetTitled(false);

  kvs::testing::faults().failNth("host.saveAs", 1, 0);
  kvs::testing::journal("host.events").clear();
  EXPECT_EQ(db->saveAs(path.c_str()), Acad::eFileAccessErr);
  EXPECT_EQ(kvs::testing::journal("host.events").lines(),
            (std::vector<std::string>{"beginSave db1 " + path8, "abortSave db1"}));
  EXPECT_FALSE(kvs::standin::host::HeaderVariables::Of(db).Titled());
  EXPECT_EQ(ReadBytes(path), saved);
  // No stray temporary file is left beside the target.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(kvs::testing::scratch()),
                          std::filesystem::directory_iterator()),
            1);

  kvs::testing::journal("host.events").clear();
  EXPECT_EQ(db->saveAs(path.c_str()), Acad::eOk);
  EXPECT_EQ(kvs::testing::journal("host.events").lines(),
            (std::vector<std::string>{"beginSave db1 " + path8, "saveComplete db1 " + path8}));
  EXPECT_TRUE(kvs::standin::host::HeaderVariables::Of(db).Titled());

  // A backup keeps the previous file; another format is refused before any event.
  const Bytes previous = ReadBytes(path);
  AcDbObjectId walls;
  AcDbLayerTable* layers = nullptr;
  ASSERT_EQ(db->getLayerTable(layers, AcDb::kForWrite), Acad::eOk);
  auto* roof = new AcDbLayerTableRecord;
  roof->setName(u"Roof");
  ASSERT_EQ(layers->add(walls, roof), Acad::eOk);
  roof->close();
  layers->close();
  ASSERT_EQ(db->saveAs(path.c_str(), true), Acad::eOk);
  EXPECT_EQ(ReadBytes(Wide(kvs::testing::scratch() / "plan.bak")), previous);
  EXPECT_NE(ReadBytes(path), previous);
  kvs::testing::journal("host.events").clear();
  for (int version : {32, AcDbDatabase::kDrawingFormat})
    EXPECT_EQ(db->saveAs(path.c_str(), false, version), Acad::eBadDrawingVersion) << version;
  EXPECT_TRUE(kvs::testing::journal("host.events").lines().empty());
  EXPECT_EQ(db->saveAs(path.c_str(), false, AcDbDatabase::kDrawingVersion), Acad::eOk);
  EXPECT_EQ(db->lastSavedAsVersion(), AcDbDatabase::kDrawingVersion);

  const std::u16string folderless = Wide(kvs::testing::scratch() / "no-such-folder" / "x.dwg");
  EXPECT_EQ(db->saveAs(folderless.c_str()), Acad::eFileAccessErr);
  EXPECT_EQ(db->saveAs(u""), Acad::eInvalidInput);

  kvs::testing::faults().failNth("host.readDwgFile", 1, Acad::eOutOfMemory);
  AcDbDatabase* other = nullptr;
  EXPECT_EQ(Read(path, other), Acad::eOutOfMemory);
  EXPECT_EQ(other->handseed().value(), 1u);
}

}  // namespace KVS_UNITY_ID
}  // namespace
