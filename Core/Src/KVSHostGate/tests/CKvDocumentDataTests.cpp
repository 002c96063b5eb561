// Tests of a document's data in the drawing: the xrecord form of named streams, damaged records,
// names, blobs and their container, cleanCustomData, sub-document values, the document settings, the
// property source part, and the data surviving a save and reopen.
#include "DocumentTestFixture.h"
#include "Documents/DocumentStreams.h"
#include "GateObjects/XdataStream.h"
#include "GateObjects/kvsDbDataContainer.h"
#include "StyleManagerScope.h"

#include <KvTyp/KvTypStream.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <KvxCtl/Testing/KvxCtlTesting.h>

#include <Host/AcDbDictionary.h>
#include <Host/AcDbFiler.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbXdata.h>
#include <Host/AcEd.h>
#include <Host/Testing/HostTesting.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Strings.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::DocumentTest;
using testing::ElementsAre;
using testing::IsEmpty;

// Stands for the platform's non-graphic object class, which cleanCustomData erases by its class name.
class NonGraphicStandIn : public AcDbObject {
 public:
  AcRxClass* isA() const override { return desc(); }
  static AcRxClass* desc() { return acrxFindAcRxClass(u"kvsDbNoGraphicObject"); }
};
AcRxObject* MakeNonGraphic() { return new NonGraphicStandIn; }

// A stream holding the bytes 0, 1, 2, ... (n of them).
KvsStreamPtr Bytes(int n) {
  std::vector<BYTE> data(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) data[static_cast<std::size_t>(i)] = static_cast<BYTE>(i * 7);
  KvsStreamPtr stream;
  EXPECT_EQ(kvsCreateStream(stream), S_OK);
  stream->setStreamRawData(data.data(), static_cast<DWORD>(data.size()));
  return stream;
}

std::vector<BYTE> Data(IKvsStream* stream) {
  const BYTE* data = stream->getStreamData(0);
  return data ? std::vector<BYTE>(data, data + stream->getStreamDataSize(0)) : std::vector<BYTE>();
}

std::vector<std::string> Lines(const kvs::testing::core::MonitorWindow& monitor) {
  std::vector<std::string> lines;
  for (const std::u16string& text : monitor.texts()) lines.push_back(kvs::standin::ToUtf8(text));
  return lines;
}

class DocumentDataTest : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    kvsDbDataContainer::rxInit();
    m_top = gKvDocManager.GetOrCreateDocument(m_db, true);
    ASSERT_TRUE(!!m_top);
  }
  void TearDown() override {
    m_top.Release();
    DocumentTest::TearDown();
  }

  CKvDocument* Top() { return Impl(m_top); }

  // The stream dictionary of a database open for write (made when missing); the caller closes it.
  static AcDbDictionary* StreamDictionary(AcDbDatabase* db) {
    AcDbDictionary* named = nullptr;
    EXPECT_EQ(db->getNamedObjectsDictionary(named, AcDb::kForWrite), Acad::eOk);
    AcDbObject* found = nullptr;
    AcDbDictionary* streams = nullptr;
    if (named->getAt(KVS_STREAM_DICT, found, AcDb::kForWrite) == Acad::eOk) {
      streams = AcDbDictionary::cast(found);
    } else {
      streams = new AcDbDictionary;
      AcDbObjectId id;
      EXPECT_EQ(named->setAt(KVS_STREAM_DICT, streams, id), Acad::eOk);
    }
    named->close();
    return streams;
  }

  // The stored chain of a named stream as "group:value" items (text, length or chunk size).
  std::vector<std::string> StoredItems(const ACHAR* name) {
    AcDbDictionary* streams = StreamDictionary(m_db);
    AcDbObject* entry = nullptr;
    const Acad::ErrorStatus es = streams->getAt(name, entry, AcDb::kForRead);
    streams->close();
    if (es != Acad::eOk) return {"missing"};
    resbuf* chain = nullptr;
    AcDbXrecord::cast(entry)->rbChain(&chain);
    entry->close();
    std::vector<std::string> items;
    for (const resbuf* item = chain; item; item = item->rbnext) {
      std::string value;
      if (item->restype == 300) value = kvs::standin::ToUtf8(item->resval.rstring);
      if (item->restype == 90) value = std::to_string(item->resval.rlong);
      if (item->restype == 310) value = std::to_string(item->resval.rbinary.clen);
      items.push_back(std::to_string(item->restype) + ":" + value);
    }
    acutRelRb(chain);
    return items;
  }

  // Stores a chain as the xrecord of a name, bypassing the document.
  void StoreChain(const ACHAR* name, resbuf* chain) {
    AcDbDictionary* streams = StreamDictionary(m_db);
    auto* record = new AcDbXrecord;
    AcDbObjectId id;
    EXPECT_EQ(streams->setAt(name, record, id), Acad::eOk);
    EXPECT_EQ(record->setFromRbChain(*chain), Acad::eOk);
    record->close();
    streams->close();
    acutRelRb(chain);
  }

  bool HasStreamDictionary() {
    AcDbDictionary* named = nullptr;
    EXPECT_EQ(m_db->getNamedObjectsDictionary(named, AcDb::kForRead), Acad::eOk);
    const bool has = named->has(KVS_STREAM_DICT);
    named->close();
    return has;
  }

  static void SetReal(const ACHAR* name, double number) {
    resbuf value{};
    value.restype = RTREAL;
    value.resval.rreal = number;
    ASSERT_EQ(acedSetVar(name, &value), RTNORM);
  }
  static double GetReal(const ACHAR* name) {
    resbuf value{};
    EXPECT_EQ(acedGetVar(name, &value), RTNORM);
    return value.resval.rreal;
  }

  kvs::testing::gate::StyleManagerScope m_styles;
  IKvDocumentPtr m_top;
};

TEST_F(DocumentDataTest, AStreamIsStoredInChunksOf127AndReadBack) {
  struct Case {
    int length;
    std::vector<std::string> items;
  };
  const std::vector<Case> cases = {
      {300, {"300:S", "90:300", "310:127", "310:127", "310:46"}},
      {0, {"300:S", "90:0"}},
      {127, {"300:S", "90:127", "310:127"}},
      {128, {"300:S", "90:128", "310:127", "310:1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    KvsStreamPtr written = Bytes(c.length);
    ASSERT_EQ(m_top->writeCustomData(u"S", written, true), S_OK);
    EXPECT_EQ(StoredItems(u"S"), c.items);
    KvsStreamPtr read = Bytes(5);  // whatever it held goes
    ASSERT_EQ(m_top->readCustomData(u"S", read, true), S_OK);
    EXPECT_EQ(Data(read), Data(written));
  }
  EXPECT_TRUE(kvsIsRegApp(m_db, u"S"));
}

TEST_F(DocumentDataTest, ANullStreamRemovesTheRecordAndNeedsNoDictionary) {
  ASSERT_EQ(m_top->writeCustomData(u"S", Bytes(3), true), S_OK);
  EXPECT_EQ(m_top->writeCustomData(u"S", nullptr, true), S_OK);
  EXPECT_THAT(StoredItems(u"S"), ElementsAre("missing"));
  KvsStreamPtr read = Bytes(2);
  EXPECT_EQ(m_top->readCustomData(u"S", read, true), KVS_E_DATA_NOT_FOUND);
  EXPECT_THAT(Data(read), IsEmpty());

  // A drawing without the stream dictionary: nothing to remove, and nothing is made.
  AcDbDatabase* other = new AcDbDatabase(true, true);
  IKvDocumentPtr plain(new CKvDocument);
  Impl(plain)->m_pDbBase = other;
  EXPECT_EQ(plain->writeCustomData(u"S", nullptr, true), S_OK);
  AcDbDictionary* named = nullptr;
  ASSERT_EQ(other->getNamedObjectsDictionary(named, AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(named->numEntries(), 0u);
  named->close();
  EXPECT_EQ(plain->readCustomData(u"S", read, true), KVS_E_DATA_NOT_FOUND);
  Impl(plain)->m_pDbBase = nullptr;
  plain.Release();
  delete other;
}

TEST_F(DocumentDataTest, ADamagedRecordIsRefusedWithoutPassingBytesOn) {
  const BYTE chunk[3] = {1, 2, 3};
  struct Case {
    const char* what;
    resbuf* chain;
    HRESULT expected;
  };
  const Case cases[] = {
      {"a 90 first", acutBuildList(90, 3, 300, u"S", 310, 3, chunk, 0), E_FAIL},
      {"no length", acutBuildList(300, u"S", 310, 3, chunk, 0), E_FAIL},
      {"a negative length", acutBuildList(300, u"S", 90, -1, 310, 3, chunk, 0), E_FAIL},
      {"a length above the cap", acutBuildList(300, u"S", 90, KVS_STREAM_RECORD_MAX + 1, 310, 3, chunk, 0),
       E_FAIL},
      {"fewer bytes than the length", acutBuildList(300, u"S", 90, 7, 310, 3, chunk, 310, 3, chunk, 0), E_FAIL},
      {"other groups between chunks", acutBuildList(300, u"S", 90, 5, 310, 3, chunk, 1, u"x", 310, 3, chunk, 0),
       S_OK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StoreChain(u"S", c.chain);
    KvsStreamPtr read = Bytes(4);
    EXPECT_EQ(m_top->readCustomData(u"S", read, true), c.expected);
    if (c.expected == S_OK)
      EXPECT_EQ(Data(read), (std::vector<BYTE>{1, 2, 3, 1, 2}));
    else
      EXPECT_THAT(Data(read), IsEmpty());
  }
}

TEST_F(DocumentDataTest, NamesLeaveOutTheIdentityWhateverItsCase) {
  ASSERT_EQ(m_top->writeCustomData(u"Alpha", Bytes(1), true), S_OK);
  ASSERT_EQ(m_top->writeData(u"blob", "xy", 2), S_OK);
  KvsArray<KvsStringW> names;
  EXPECT_EQ(m_top->getCustomDataNames(names, true), S_OK);
  ASSERT_EQ(names.GetSize(), 2);
  EXPECT_EQ(std::u16string(names[0].GetString()), u"Alpha");
  EXPECT_EQ(std::u16string(names[1].GetString()), u"blob");

  AcDbDatabase* other = new AcDbDatabase(true, true);
  IKvDocumentPtr plain(new CKvDocument);
  Impl(plain)->m_pDbBase = other;
  EXPECT_EQ(plain->getCustomDataNames(names, true), S_FALSE);  // no stream dictionary
  ASSERT_EQ(plain->writeCustomData(u"kvs_document_id", Bytes(1), true), S_OK);
  EXPECT_EQ(plain->getCustomDataNames(names, true), S_OK);
  EXPECT_EQ(names.GetSize(), 0);
  Impl(plain)->m_pDbBase = nullptr;
  EXPECT_EQ(plain->getCustomDataNames(names, true), E_UNEXPECTED);
  EXPECT_THAT(Lines(m_monitor), ElementsAre("ERROR(8000FFFF) 'RETERRIF marco, expr: !m_pDbBase '"));
  plain.Release();
  delete other;
}

// A named-objects dictionary that does not open: the names and the cleaning answer E_FAIL, each with the
// same text.
TEST_F(DocumentDataTest, ANamedObjectsDictionaryThatDoesNotOpenFailsTheNamesAndTheCleaning) {
  ASSERT_EQ(m_top->writeCustomData(u"S", Bytes(1), true), S_OK);
  kvs::testing::host::failOpen(m_db->namedObjectsDictionaryId(), Acad::eWasOpenForWrite);
  KvsArray<KvsStringW> names;
  EXPECT_EQ(m_top->getCustomDataNames(names, true), E_FAIL);
  EXPECT_EQ(Top()->cleanCustomData(), E_FAIL);
  const std::string line =
      "ERROR(80004005) 'RETERRIF marco, expr: eOk != m_pDbBase->getNamedObjectsDictionary(pNamedobj, "
      "AcDb::kForRead) '";
  EXPECT_THAT(Lines(m_monitor), ElementsAre(line, line));
  kvs::testing::faults().clear();
}

TEST_F(DocumentDataTest, BlobsRoundTripAndReplaceEntriesOfAnotherClass) {
  const char data[] = "blob bytes";
  ASSERT_EQ(m_top->writeCustomData(u"B", Bytes(3), true), S_OK);  // an xrecord under the name
  KvsArray<BYTE> read;
  EXPECT_EQ(m_top->readData(u"B", read), E_FAIL);
  ASSERT_EQ(m_top->writeData(u"B", data, sizeof data), S_OK);  // replaces it
  ASSERT_EQ(m_top->readData(u"B", read), S_OK);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(read.GetData()), static_cast<std::size_t>(read.GetSize())),
            std::string(data, sizeof data));
  EXPECT_EQ(m_top->writeData(u"B", nullptr, 0), S_OK);
  EXPECT_EQ(m_top->readData(u"B", read), KVS_E_DATA_NOT_FOUND);
  EXPECT_EQ(m_top->readData(u"never", read), KVS_E_DATA_NOT_FOUND);
  EXPECT_EQ(m_top->writeData(nullptr, data, 1), E_INVALIDARG);
  EXPECT_THAT(Lines(m_monitor), ElementsAre("ERROR(80070057) 'RETERRIF marco, expr: !stName '"));
}

TEST_F(DocumentDataTest, AnEntryThatCannotBeOpenedIsNotReplaced) {
  ASSERT_EQ(m_top->writeCustomData(u"S", Bytes(3), true), S_OK);
  ASSERT_EQ(m_top->writeData(u"B", "b", 1), S_OK);
  // An entry held open for write elsewhere: the write fails and the entry stays.
  struct Case {
    const ACHAR* name;
    std::function<HRESULT()> write;
  };
  const Case cases[] = {
      {u"S", [&] { return m_top->writeCustomData(u"S", Bytes(5), true); }},
      {u"B", [&] { return m_top->writeData(u"B", "xy", 2); }},
  };
  for (const Case& c : cases) {
    const ACHAR* name = c.name;
    SCOPED_TRACE(kvs::standin::ToUtf8(name));
    AcDbDictionary* streams = StreamDictionary(m_db);
    AcDbObject* held = nullptr;
    ASSERT_EQ(streams->getAt(name, held, AcDb::kForWrite), Acad::eOk);
    const AcDbObjectId id = held->objectId();
    streams->close();
    EXPECT_EQ(c.write(), E_FAIL);
    held->close();
    streams = StreamDictionary(m_db);
    AcDbObjectId stored;
    EXPECT_EQ(streams->getAt(name, stored), Acad::eOk);
    streams->close();
    EXPECT_EQ(stored, id);
    EXPECT_FALSE(id.isErased());
  }
}

TEST_F(DocumentDataTest, BlobsAndNamesOfASubDocument) {
  IKvDocumentPtr space = gKvDocManager.GetSpaceDocument(m_db->modelSpaceId(), false);
  ASSERT_TRUE(!!space);
  KvsArray<BYTE> read;
  EXPECT_EQ(space->writeData(u"B", "x", 1), E_NOTIMPL);
  EXPECT_EQ(space->readData(u"B", read), E_NOTIMPL);
  EXPECT_THAT(Lines(m_monitor), ElementsAre("ERROR(80004001) 'RETERRIF marco, expr: isSub() '",
                                            "ERROR(80004001) 'RETERRIF marco, expr: isSub() '"));

  // Its named streams live in its record's "KvsXdata5" values only.
  ASSERT_EQ(space->writeCustomData(u"S", Bytes(200), false), S_OK);
  EXPECT_THAT(StoredItems(u"S"), ElementsAre("missing"));
  AcDbObject* paper = nullptr;
  ASSERT_EQ(acdbOpenObject(paper, m_db->paperSpaceId(), AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(paper->xData(kKvsXdataApp), nullptr);
  paper->close();
  KvsStreamPtr stream = Bytes(1);
  ASSERT_EQ(space->readCustomData(u"s", stream, false), S_OK);
  EXPECT_EQ(Data(stream), Data(Bytes(200)));
  KvsArray<KvsStringW> names;
  EXPECT_EQ(space->getCustomDataNames(names, false), S_OK);
  ASSERT_EQ(names.GetSize(), 1);
  EXPECT_EQ(std::u16string(names[0].GetString()), u"S");
  EXPECT_EQ(space->writeCustomData(u"S", nullptr, false), S_OK);
  EXPECT_EQ(space->readCustomData(u"S", stream, false), S_FALSE);
  EXPECT_THAT(Data(stream), IsEmpty());
}

TEST_F(DocumentDataTest, ASubDocumentValueOfAnotherTypeIsRefused) {
  IKvDocumentPtr space = gKvDocManager.GetSpaceDocument(m_db->modelSpaceId(), false);
  KvsArray<KvsStringW> names;
  KvsArray<KVSVariant> values;
  names.Add(KvsStringW(u"T"));
  values.Add(KVSVariant(u"text"));
  names.Add(KvsStringW(u"N"));
  values.Add(KVSVariant(std::int32_t{4}));
  AcDbObject* record = nullptr;
  ASSERT_EQ(acdbOpenObject(record, m_db->modelSpaceId(), AcDb::kForWrite), Acad::eOk);
  kvsAddRegApp(m_db, kKvsXdataApp);
  ASSERT_EQ(WriteStreamToXdata(record, kKvsXdataApp, names, values), S_OK);
  record->close();

  KvsStreamPtr stream = Bytes(3);
  EXPECT_EQ(space->readCustomData(u"T", stream, false), S_OK);
  KvsStringW text;
  ASSERT_EQ(stream->readString(text), S_OK);
  EXPECT_EQ(std::u16string(text.GetString()), u"text");
  EXPECT_EQ(space->readCustomData(u"N", stream, false), DISP_E_TYPEMISMATCH);
  EXPECT_THAT(Data(stream), IsEmpty());
}

// Named values whose name and value counts differ (a damaged drawing) are refused, never indexed.
TEST_F(DocumentDataTest, NamedValuesOfUnequalCountsAreRefused) {
  IKvDocumentPtr space = gKvDocManager.GetSpaceDocument(m_db->modelSpaceId(), false);
  ASSERT_TRUE(!!space);
  kvsAddRegApp(m_db, kKvsXdataApp);
  const struct {
    int names;
    int values;
  } cases[] = {{3, 1}, {1, 3}, {2, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.names) + " names, " + std::to_string(c.values) + " values");
    KvsArray<KvsStringW> names;
    KvsArray<KVSVariant> values;
    for (int i = 0; i < c.names; ++i) names.Add(KvsStringW(i == 0 ? u"C" : u"D"));
    for (int i = 0; i < c.values; ++i) values.Add(KVSVariant(u"value"));
    KvsStreamPtr damaged;
    ASSERT_EQ(kvsCreateStream(damaged), S_OK);
    ASSERT_EQ(damaged->putVersion(5, 0), S_OK);
    ASSERT_EQ(damaged->writeStringArray(names, 0, true), S_OK);
    ASSERT_EQ(damaged->writeVariantArray(values), S_OK);
    ASSERT_EQ(damaged->writeVersionBlockEnd(), S_OK);
    AcDbObject* record = nullptr;
    ASSERT_EQ(acdbOpenObject(record, m_db->modelSpaceId(), AcDb::kForWrite), Acad::eOk);
    ASSERT_EQ(WriteXdataChunks(record, kKvsXdataApp, damaged->getStreamData(0),
                               static_cast<std::int32_t>(damaged->getStreamDataSize(0))),
              S_OK);
    KvsArray<KvsStringW> readNames;
    KvsArray<KVSVariant> readValues;
    readNames.Add(KvsStringW(u"stale"));
    readValues.Add(KVSVariant(u"stale"));
    EXPECT_EQ(ReadStreamFromXdata(record, kKvsXdataApp, readNames, readValues), KVS_E_STREAM_FORMAT);
    EXPECT_EQ(readNames.GetSize(), 0);
    EXPECT_EQ(readValues.GetSize(), 0);
    record->close();

    KvsStreamPtr stream = Bytes(2);
    EXPECT_EQ(space->readCustomData(u"C", stream, false), KVS_E_STREAM_FORMAT);
    EXPECT_EQ(space->writeCustomData(u"C", Bytes(4), false), KVS_E_STREAM_FORMAT);
    EXPECT_EQ(space->getCustomDataNames(readNames, false), KVS_E_STREAM_FORMAT);
    EXPECT_EQ(readNames.GetSize(), 0);
    KvsArray<BYTE> stored;
    ASSERT_EQ(acdbOpenObject(record, m_db->modelSpaceId(), AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(ReadXdataChunks(record, kKvsXdataApp, stored), S_OK);
    record->close();
    EXPECT_EQ(std::vector<BYTE>(stored.GetData(), stored.GetData() + stored.GetSize()), Data(damaged))
        << "the refused write leaves the stored values";
  }
}

// The drawing's stream dictionary belongs to the top document: a sub-document whose record does not
// open answers the failure and touches neither the dictionary nor the caller's stream.
TEST_F(DocumentDataTest, ASubDocumentWhoseRecordDoesNotOpenChangesNothing) {
  ASSERT_EQ(m_top->writeCustomData(u"KvDocData", Bytes(3), true), S_OK);
  const std::vector<std::string> stored = StoredItems(u"KvDocData");
  const AcDbObjectId block = AddRecord(&AcDbDatabase::getBlockTable, new AcDbBlockTableRecord, u"Block");
  IKvDocumentPtr blockDocument = gKvDocManager.GetSpaceDocument(block, false);
  IKvDocumentPtr space = gKvDocManager.GetSpaceDocument(m_db->modelSpaceId(), false);
  ASSERT_TRUE(!!blockDocument && !!space);
  Erase(block);
  AcDbObject* holder = nullptr;
  ASSERT_EQ(acdbOpenObject(holder, m_db->modelSpaceId(), AcDb::kForWrite), Acad::eOk);  // held elsewhere
  const struct {
    const char* name;
    IKvDocument* document;
    bool dictionaryFlag;
  } cases[] = {{"record held open", space, false},
               {"record held open, dictionary flag set", space, true},
               {"record erased", blockDocument, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.document->writeCustomData(u"KvDocData", Bytes(5), c.dictionaryFlag), E_FAIL);
    EXPECT_EQ(c.document->writeCustomData(u"KvDocData", nullptr, c.dictionaryFlag), E_FAIL);
    EXPECT_EQ(StoredItems(u"KvDocData"), stored);
    KvsStreamPtr stream = Bytes(2);
    EXPECT_EQ(c.document->readCustomData(u"KvDocData", stream, c.dictionaryFlag), E_FAIL);
    EXPECT_EQ(Data(stream), Data(Bytes(2)));
    KvsArray<KvsStringW> names;
    EXPECT_EQ(c.document->getCustomDataNames(names, c.dictionaryFlag), E_FAIL);
    EXPECT_EQ(names.GetSize(), 0);
  }
  holder->close();
}

TEST_F(DocumentDataTest, CleaningKeepsTheIdentityAndOtherObjects) {
  newAcRxClass(u"kvsDbNoGraphicObject", u"AcDbObject", 0, &MakeNonGraphic);
  acrxBuildClassHierarchy();
  AcDbDictionary* named = nullptr;
  ASSERT_EQ(m_db->getNamedObjectsDictionary(named, AcDb::kForWrite), Acad::eOk);
  AcDbObjectId nonGraphic, other;
  AcDbObject* made = new NonGraphicStandIn;
  ASSERT_EQ(named->setAt(u"PLATFORM", made, nonGraphic), Acad::eOk);
  made->close();
  made = new AcDbXrecord;
  ASSERT_EQ(named->setAt(u"OTHER", made, other), Acad::eOk);
  made->close();
  named->close();
  ASSERT_EQ(m_top->writeCustomData(u"S", Bytes(4), true), S_OK);
  ASSERT_EQ(m_top->writeData(u"B", "b", 1), S_OK);
  const kvsWorkID id = StoredId(m_top);

  EXPECT_EQ(Top()->cleanCustomData(), S_OK);
  EXPECT_TRUE(nonGraphic.isErased());
  EXPECT_FALSE(other.isErased());
  EXPECT_EQ(StoredId(m_top), id);
  KvsArray<KvsStringW> names;
  EXPECT_EQ(m_top->getCustomDataNames(names, true), S_OK);
  EXPECT_EQ(names.GetSize(), 0);
  KvsStreamPtr stream = Bytes(1);
  EXPECT_EQ(m_top->readCustomData(u"S", stream, true), KVS_E_DATA_NOT_FOUND);
  // A stream written again after the clean is stored anew.
  ASSERT_EQ(m_top->writeCustomData(u"S", Bytes(2), true), S_OK);
  EXPECT_EQ(m_top->readCustomData(u"S", stream, true), S_OK);

  AcDbDatabase* bare = new AcDbDatabase(true, true);
  IKvDocumentPtr plain(new CKvDocument);
  Impl(plain)->m_pDbBase = bare;
  EXPECT_EQ(Impl(plain)->cleanCustomData(), S_FALSE);  // no stream dictionary
  Impl(plain)->m_pDbBase = nullptr;
  plain.Release();
  delete bare;
}

TEST_F(DocumentDataTest, DocumentSettingsRoundTripAndAnUnknownVersionFallsBackToVariables) {
  CKvDocument* top = Top();
  EXPECT_EQ(top->WriteDocData(), S_FALSE);  // nothing changed
  top->m_dHatchScale = 0.5;
  top->m_dHatchSpace = 7.0;
  top->markDataChanged();
  ASSERT_EQ(top->WriteDocData(), S_OK);
  EXPECT_FALSE(top->m_bDataChanged);
  top->m_dHatchScale = top->m_dHatchSpace = -1.0;
  ASSERT_EQ(top->ReadDocData(), S_OK);
  EXPECT_EQ(top->m_dHatchScale, 0.5);
  EXPECT_EQ(top->m_dHatchSpace, 7.0);

  KvsStreamPtr stream;
  ASSERT_EQ(kvsCreateStream(stream, KVS_STREAM_COPY), S_OK);
  stream->putVersion(2, 0);
  stream->writeDouble(3.0);
  stream->writeDouble(3.0);
  stream->writeVersionBlockEnd();
  ASSERT_EQ(m_top->writeCustomData(u"KvDocData", stream, true), S_OK);
  top->m_dHatchScale = top->m_dHatchSpace = -1.0;
  EXPECT_EQ(top->ReadDocData(), KVS_E_STREAM_FORMAT);
  EXPECT_THAT(Lines(m_monitor), ElementsAre("ERROR(8004BA10) 'RETERRIF marco, expr: vMajor != 1 '"));

  SetReal(u"HPSCALE", 2.0);
  SetReal(u"HPSPACE", 4.0);
  SetReal(u"TEXTSIZE", 5.0);
  kvs::testing::kvxctl::styleManagerAnswers().styles.SetCurrentScale(2.0, true);
  ASSERT_EQ(top->SetHatchDefaults(false), S_OK);
  EXPECT_EQ(top->m_dHatchScale, 1.0);
  EXPECT_EQ(top->m_dHatchSpace, 2.0);
  EXPECT_EQ(top->m_dTextHeight, 2.5);

  top->m_dHatchScale = top->m_dHatchSpace = top->m_dTextHeight = -1.0;
  ASSERT_EQ(top->SetHatchDefaults(true), S_OK);
  EXPECT_EQ(top->m_dHatchScale, 2.0);
  EXPECT_EQ(top->m_dHatchSpace, 4.0);
  EXPECT_EQ(top->m_dTextHeight, 5.0);
  EXPECT_EQ(GetReal(u"HPSCALE"), 4.0);
  EXPECT_EQ(GetReal(u"HPSPACE"), 8.0);
}

TEST_F(DocumentDataTest, PropertiesOfKind16384AreNamedStreamsOfOneValue) {
  KVSVariant value(2.5);
  ASSERT_EQ(m_top->setProperty(KvsStringW(u"P"), 16384, value), S_OK);
  KvsArray<KvsStringW> names;
  EXPECT_EQ(m_top->getProperties(names, 16384), S_OK);
  ASSERT_EQ(names.GetSize(), 1);
  EXPECT_EQ(std::u16string(names[0].GetString()), u"P");
  KVSVariant read;
  ASSERT_EQ(m_top->getProperty(KvsStringW(u"P"), 16384, read), S_OK);
  EXPECT_EQ(read.GetType(), KVSVariant::kKvsReal);
  EXPECT_EQ(static_cast<double>(read), 2.5);

  ASSERT_EQ(m_top->setProperty(KvsStringW(u"P"), 16384, KVSVariant()), S_OK);  // type 0 removes it
  EXPECT_EQ(m_top->getProperty(KvsStringW(u"P"), 16384, read), E_FAIL);
  EXPECT_EQ(m_top->getProperties(names, 4), E_FAIL);
  EXPECT_EQ(m_top->setProperty(KvsStringW(u"P"), 4, value), E_FAIL);
}

TEST_F(DocumentDataTest, StreamsAndBlobsSurviveSaveAndReopen) {
  ASSERT_EQ(m_top->writeCustomData(u"S", Bytes(300), true), S_OK);
  ASSERT_EQ(m_top->writeData(u"B", "blob", 4), S_OK);
  const std::u16string path = Path("data.dwg");
  ASSERT_EQ(m_db->saveAs(path.c_str()), Acad::eOk);

  AcDbDatabase* reopened = new AcDbDatabase(false, true);
  ASSERT_EQ(reopened->readDwgFile(path.c_str()), Acad::eOk);
  IKvDocumentPtr copy(new CKvDocument);
  Impl(copy)->m_pDbBase = reopened;
  KvsStreamPtr stream = Bytes(1);
  EXPECT_EQ(copy->readCustomData(u"S", stream, true), S_OK);
  EXPECT_EQ(Data(stream), Data(Bytes(300)));
  KvsArray<BYTE> blob;
  ASSERT_EQ(copy->readData(u"B", blob), S_OK);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(blob.GetData()), 4), "blob");
  Impl(copy)->m_pDbBase = nullptr;
  copy.Release();
  delete reopened;
}

TEST_F(DocumentDataTest, ADocumentsDrawingIsWrittenUnderItsLockAndARefusedLockDenies) {
  AcApDocument* hostDocument = kvs::testing::host::openDocument(u"locked.dwg");
  ASSERT_NE(hostDocument, nullptr);
  IKvDocumentPtr document(new CKvDocument);
  Impl(document)->m_pDbBase = hostDocument->database();
  EXPECT_EQ(document->writeCustomData(u"S", Bytes(10), true), S_OK);
  EXPECT_EQ(document->writeData(u"B", "b", 1), S_OK);
  EXPECT_EQ(hostDocument->lockCount(), 0);

  kvs::testing::faults().failAlways("host.docLock", Acad::eLockViolation);
  KvsArray<KvsStringW> names;
  KvsStreamPtr stream = Bytes(1);
  EXPECT_EQ(document->getCustomDataNames(names, true), E_ACCESSDENIED);
  EXPECT_EQ(Impl(document)->cleanCustomData(), E_ACCESSDENIED);
  EXPECT_EQ(document->readCustomData(u"S", stream, true), E_ACCESSDENIED);
  EXPECT_EQ(document->writeCustomData(u"S", nullptr, true), E_ACCESSDENIED);
  const std::string denied = "ERROR(80070005) 'RETERRIF marco, expr: es != Acad::eOk && es != Acad::eNoDocument '";
  EXPECT_THAT(Lines(m_monitor), ElementsAre(denied, denied, denied, denied));
  kvs::testing::faults().clear();
  EXPECT_EQ(document->readCustomData(u"S", stream, true), S_OK);
  Impl(document)->m_pDbBase = nullptr;
  document.Release();
  kvs::testing::host::closeDocument(hostDocument);
}

TEST_F(DocumentDataTest, StoreInKvsDictFilesTheObjectUnderItsKey) {
  for (const ACHAR* key : {u"First", u"Second"}) {
    auto* record = new AcDbXrecord;
    AcDbObjectId id;
    CKvDocument::StoreInKvsDict(record, id, m_db, key);
    ASSERT_FALSE(id.isNull());
    record->close();
    AcDbDictionary* named = nullptr;
    ASSERT_EQ(m_db->getNamedObjectsDictionary(named, AcDb::kForRead), Acad::eOk);
    AcDbObject* found = nullptr;
    ASSERT_EQ(named->getAt(u"KVS_DICT", found, AcDb::kForRead), Acad::eOk);
    named->close();
    AcDbObjectId stored;
    EXPECT_EQ(AcDbDictionary::cast(found)->getAt(key, stored), Acad::eOk);
    EXPECT_EQ(stored, id);
    found->close();
  }
}

}  // namespace KVS_UNITY_ID
}  // namespace
