// Objects filed through the DWG filer: every class into a fresh object of its class, misordered
// records, counts that do not fit, and the extension dictionary of resident objects.
#include "HostTestObjects.h"

#include <Host/AcDb.h>
#include <Host/AcDb3dSolid.h>
#include <Host/AcDbDictionary.h>
#include <Host/AcDbFiler.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbXdata.h>
#include <Host/Testing/HostTesting.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using Type = AcDbMemoryDwgFiler::ItemType;

// Narrows each UTF-16 unit to one char, so the result equals the text for ASCII only, which is
// what the strings in these tests are.
std::string Utf8(const std::u16string& text) { return std::string(text.begin(), text.end()); }

// The next item read as an integer of its own type.
template <class T>
std::uint64_t ReadInteger(AcDbMemoryDwgFiler& filer, Acad::ErrorStatus (AcDbMemoryDwgFiler::*read)(T*)) {
  // T follows from the reader passed in, so the item is read at its own width. The cast to 64 bits
  // extends the sign: an Int16 of -7 becomes fffffffffffffff9 in the dump.
  T value{};
  (filer.*read)(&value);
  return static_cast<std::uint64_t>(value);
}

// Every item of the filer as text, read by its own type; the filer is rewound.
std::vector<std::string> Dump(AcDbMemoryDwgFiler& filer) {
  // Writing leaves the position at the end, and so does an earlier read, so a dump has to go back
  // to the first item.
  filer.rewind();
  std::vector<std::string> items;
  char line[160];
  for (std::size_t i = 0; i < filer.itemCount(); ++i) {
    // Declared inside the loop so that the values an item does not use are zero or empty, and
    // nothing carries over from the item before.
    std::uint64_t n = 0;
    double d[3] = {0, 0, 0};
    std::u16string text;
    switch (filer.typeAt(i)) {
      case Type::kId: {
        AcDbObjectId id;
        // Ids are read with one call whatever kind of reference they were written as, since the
        // item type says only kId. A dump therefore compares the ids, not the kinds of reference.
        filer.readHardOwnershipId(&id);
        n = static_cast<std::uint64_t>(id.asOldId());
        break;
      }
      case Type::kString:
        filer.readString(text);
        break;
      case Type::kBChunk: {
        ads_binary chunk{};
        filer.readBChunk(&chunk);
        // The bytes are copied into the text before the buffer goes back to the host heap;
        // readBChunk allocates it and the reader has to free it.
        text.assign(chunk.buf, chunk.buf + chunk.clen);
        acHeapFree(nullptr, chunk.buf);
        break;
      }
      case Type::kInt16:
        n = ReadInteger(filer, &AcDbMemoryDwgFiler::readInt16);
        break;
      case Type::kInt32:
        n = ReadInteger(filer, &AcDbMemoryDwgFiler::readInt32);
        break;
      case Type::kInt64:
        n = ReadInteger(filer, &AcDbMemoryDwgFiler::readInt64);
        break;
      case Type::kUInt32:
        n = ReadInteger(filer, &AcDbMemoryDwgFiler::readUInt32);
        break;
      case Type::kBool:
        n = ReadInteger(filer, &AcDbMemoryDwgFiler::readBool);
        break;
      case Type::kDouble:
        filer.readDouble(&d[0]);
        break;
      case Type::kPoint3d: {
        AcGePoint3d p;
        filer.readPoint3d(&p);
        d[0] = p.x, d[1] = p.y, d[2] = p.z;
        break;
      }
      default:
        // An unknown type ends the dump instead of being skipped, because without a matching read
        // the filer's position would fall behind i and the items after it would be read as the
        // wrong type.
        ADD_FAILURE() << "item type " << static_cast<int>(filer.typeAt(i)) << " is not filed by objects";
        return items;
    }
    // The type number is part of the line, so a 3 filed as Int16 differs from a 3 filed as Int32.
    // Doubles appear with the six significant digits of %g. The text is appended afterwards, so
    // the fixed buffer never has to hold it.
    std::snprintf(line, sizeof line, "%d %llx %g %g %g ", static_cast<int>(filer.typeAt(i)),
                  static_cast<unsigned long long>(n), d[0], d[1], d[2]);
    items.push_back(line + Utf8(text));
  }
  EXPECT_EQ(filer.filerStatus(), Acad::eOk);
  return items;
}

// A null chain gives an empty list, which is how an object without xdata comes out as 0 codes.
std::vector<int> Codes(const resbuf* chain) {
  std::vector<int> codes;
  for (; chain; chain = chain->rbnext) codes.push_back(chain->restype);
  return codes;
}

const char kBytes[4] = {1, 2, 3, 4};
const double kPoint[3] = {1.5, -2, 3};

// Xdata of two applications with every kind of item.
resbuf* EveryXdataKind() {
  // The closing 0 ends the list. The binary chunk takes a length and a pointer but makes one node,
  // so the chain has 11 nodes: ten for the items up to the second application name, and its
  // control string. The caller releases it.
  return acutBuildList(kXdRegAppName, u"KVS", kXdAsciiString, u"text", kXdLayerName, u"0", kXdBinaryChunk, 4,
                       kBytes, kXdHandle, u"2A", kXdXCoord, kPoint, kXdReal, 0.25, kXdInteger16, -7,
                       kXdInteger32, 70000, kXdRegAppName, u"OTHER", kXdControlString, u"{", 0);
}

// An object filed out, and the fresh object of its class it was filed into.
struct Filed {
  // The first filer takes the source's record and is then read by the fresh object; the second
  // takes the fresh object's record, so the two can be compared.
  AcDbMemoryDwgFiler out, back;
  AcDbObject* fresh = nullptr;
  ~Filed() { delete fresh; }
};

// Files the object out, into a fresh object of its class, and that one out again.
void RoundTrip(const AcDbObject& source, Filed& filed) {
  // A failed ASSERT leaves only this function, so the result comes back through the parameter and
  // the caller has to look at filed.fresh before using it.
  ASSERT_EQ(source.dwgOutFields(&filed.out), Acad::eOk);
  // The class is taken from the object at run time, so a single function serves every case. The
  // new object belongs to no database, and Filed deletes it.
  filed.fresh = AcDbObject::cast(source.isA()->create());
  ASSERT_NE(filed.fresh, nullptr) << Utf8(source.isA()->name());
  filed.out.rewind();
  ASSERT_EQ(filed.fresh->dwgInFields(&filed.out), Acad::eOk);
  // The position counts items, so this says that reading used up exactly what was written; an item
  // left over would mean that the two directions disagree.
  EXPECT_EQ(filed.out.tell(), static_cast<Adesk::Int64>(filed.out.itemCount()));
  ASSERT_EQ(filed.fresh->dwgOutFields(&filed.back), Acad::eOk);
}

class ObjectFiling : public testing::Test {
 public:
  void SetUp() override {
    // Asked for before the database is made, so that everything the test allocates comes after it.
    kvs::testing::host::checkHeapBlocksAtEnd();
    m_db = new AcDbDatabase;
  }
  void TearDown() override { delete m_db; }

  // An open object of the database; closed by the caller.
  AcDbObject* Open(AcDbObjectId id, AcDb::OpenMode mode = AcDb::kForRead) {
    AcDbObject* object = nullptr;
    // On failure the error is recorded and null is returned.
    EXPECT_EQ(acdbOpenObject(object, id, mode), Acad::eOk);
    return object;
  }

  // Adds an xrecord under the key of the named-objects dictionary.
  AcDbObjectId AddXrecord(const ACHAR* key) {
    AcDbDictionary* dictionary = nullptr;
    EXPECT_EQ(m_db->getNamedObjectsDictionary(dictionary, AcDb::kForWrite), Acad::eOk);
    AcDbObjectId id;
    auto* xrecord = new AcDbXrecord;
    EXPECT_EQ(dictionary->setAt(key, xrecord, id), Acad::eOk);
    // The new xrecord stays open after setAt. It and the dictionary are closed here so that the
    // tests can open them again in the mode they need.
    xrecord->close();
    dictionary->close();
    return id;
  }

  AcDbDatabase* m_db = nullptr;
};

// A source object and what the fresh copy must show. Resident sources are opened for read and closed
// after; new ones get an owner and xdata, and are deleted.
struct ClassCase {
  const char* name;
  // The fixture is passed in so that a case can open objects of the test's database; a case that
  // makes a new object may ignore it.
  std::function<AcDbObject*(ObjectFiling&)> make;
  std::function<void(AcDbObject&)> check;
};

TEST_F(ObjectFiling, EveryClassFilesIntoAFreshObjectOfItsClass) {
  const std::vector<ClassCase> cases = {
      {"layer table", [](ObjectFiling& t) { return t.Open(t.m_db->layerTableId()); },
       [](AcDbObject& o) { EXPECT_TRUE(AcDbLayerTable::cast(&o)->has(u"0")); }},
      {"block table", [](ObjectFiling& t) { return t.Open(t.m_db->blockTableId()); },
       [](AcDbObject& o) { EXPECT_EQ(AcDbBlockTable::cast(&o)->kvsRecordIds().size(), 2u); }},
      {"dimension style table", [](ObjectFiling& t) { return t.Open(t.m_db->dimStyleTableId()); },
       [](AcDbObject& o) { EXPECT_TRUE(AcDbDimStyleTable::cast(&o)->has(u"Standard")); }},
      {"dimension style",
       [](ObjectFiling&) -> AcDbObject* {
         auto* style = new AcDbDimStyleTableRecord;
         // The bar in the name is what makes the style a dependent one. No setter is called for
         // that, and the check expects the copy to be dependent too.
         style->setName(u"Plan|Notes");
         style->setDimasz(4.0);
         style->setDimdsep(u',');
         style->setDimpost(u"<> mm");
         style->setDimlwd(AcDb::kLnWt050);
         return style;
       },
       [](AcDbObject& o) {
         auto& style = *AcDbDimStyleTableRecord::cast(&o);
         const ACHAR* name = nullptr;
         style.getName(name);
         EXPECT_EQ(std::u16string(name), u"Plan|Notes");
         EXPECT_TRUE(style.isDependent());
         EXPECT_EQ(style.dimasz(), 4.0);
         EXPECT_EQ(style.dimdsep(), u',');
         EXPECT_EQ(std::u16string(style.dimpost()), u"<> mm");
         EXPECT_EQ(style.dimlwd(), AcDb::kLnWt050);
       }},
      {"layer",
       [](ObjectFiling& t) -> AcDbObject* {
         auto* layer = new AcDbLayerTableRecord;
         layer->setName(u"Walls");
         AcCmColor red;
         red.setColorIndex(1);
         layer->setColor(red);
         layer->setLinetypeObjectId(t.m_db->continuousLinetype());
         layer->setLineWeight(AcDb::kLnWt050);
         layer->setIsFrozen(true);
         layer->setIsPlottable(false);
         layer->setDescription(u"Outer walls");
         return layer;
       },
       [](AcDbObject& o) {
         auto& layer = *AcDbLayerTableRecord::cast(&o);
         EXPECT_EQ(layer.color().colorIndex(), 1);
         EXPECT_EQ(layer.lineWeight(), AcDb::kLnWt050);
         EXPECT_TRUE(layer.isFrozen());
         EXPECT_FALSE(layer.isPlottable());
         // This getter hands out a string of the caller's own, unlike getName, so it has to be
         // released.
         ACHAR* description = layer.description();
         EXPECT_EQ(std::u16string(description), u"Outer walls");
         acutDelString(description);
       }},
      {"linetype",
       [](ObjectFiling&) -> AcDbObject* {
         auto* linetype = new AcDbLinetypeTableRecord;
         linetype->setName(u"Dashed");
         linetype->setComments(u"__ __");
         // The count comes first because it provides the positions 0 and 1 that are filled next. A
         // negative length is a gap, so the pattern is 0.5 + 0.25 = 0.75 long.
         linetype->setNumDashes(2);
         linetype->setDashLengthAt(0, 0.5);
         linetype->setDashLengthAt(1, -0.25);
         linetype->setPatternLength(0.75);
         return linetype;
       },
       [](AcDbObject& o) {
         auto& linetype = *AcDbLinetypeTableRecord::cast(&o);
         // An ASSERT here leaves only this lambda, which is enough to keep the next line from
         // asking for a dash that is not there.
         ASSERT_EQ(linetype.numDashes(), 2);
         EXPECT_EQ(linetype.dashLengthAt(1), -0.25);
       }},
      {"text style",
       [](ObjectFiling&) -> AcDbObject* {
         auto* style = new AcDbTextStyleTableRecord;
         style->setName(u"Notes");
         style->setFileName(u"romans");
         style->setFont(u"Sans", true, false, 1, 34);
         style->setTextSize(2.5);
         style->setXScale(0.8);
         style->setPriorSize(3.5);
         style->setIsBackwards(true);
         style->setIsVertical(true);
         return style;
       },
       [](AcDbObject& o) {
         auto& style = *AcDbTextStyleTableRecord::cast(&o);
         const ACHAR* face = nullptr;
         // Bold and pitch start with values other than those expected, so a font() that wrote
         // nothing would be noticed.
         bool bold = false, italic = true;
         int charset = 0, pitch = 0;
         style.font(face, bold, italic, charset, pitch);
         EXPECT_EQ(std::u16string(face), u"Sans");
         EXPECT_TRUE(bold);
         EXPECT_EQ(pitch, 34);
         EXPECT_EQ(style.xScale(), 0.8);
         EXPECT_EQ(style.priorSize(), 3.5);
         EXPECT_TRUE(style.isBackwards() && style.isVertical());
         // This flag was never set; it shows that the two flags beside it come back without
         // touching it.
         EXPECT_FALSE(style.isUpsideDown());
       }},
      {"application",
       [](ObjectFiling&) -> AcDbObject* {
         auto* app = new AcDbRegAppTableRecord;
         app->setName(u"KVS");
         return app;
       },
       [](AcDbObject& o) {
         const ACHAR* name = nullptr;
         AcDbRegAppTableRecord::cast(&o)->getName(name);
         EXPECT_EQ(std::u16string(name), u"KVS");
       }},
      {"model space",
       [](ObjectFiling& t) {
         // Open for write because entities are appended. Each solid is closed after its append,
         // but the space stays open and is closed by the loop that runs the cases.
         AcDbObject* space = t.Open(t.m_db->modelSpaceId(), AcDb::kForWrite);
         for (int i = 0; i < 2; ++i) {
           auto* solid = new AcDb3dSolid;
           EXPECT_EQ(AcDbBlockTableRecord::cast(space)->appendAcDbEntity(solid), Acad::eOk);
           solid->close();
         }
         return space;
       },
       [](AcDbObject& o) { EXPECT_EQ(AcDbBlockTableRecord::cast(&o)->kvsEntityIds().size(), 2u); }},
      {"dictionary",
       [](ObjectFiling& t) {
         t.AddXrecord(u"First");
         t.AddXrecord(u"second");
         return t.Open(t.m_db->namedObjectsDictionaryId());
       },
       [](AcDbObject& o) {
         auto& dictionary = *AcDbDictionary::cast(&o);
         // Only the two added xrecords are counted, so this database has nothing else in its
         // named-objects dictionary at this point.
         ASSERT_EQ(dictionary.numEntries(), 2u);
         AcDbDictionaryIterator* it = dictionary.newIterator();
         EXPECT_EQ(std::u16string(it->name()), u"First");
         delete it;
       }},
      {"xrecord",
       [](ObjectFiling&) -> AcDbObject* {
         auto* xrecord = new AcDbXrecord;
         // The value 2 to the power of 40 does not fit in 32 bits, so a reader or writer that cut
         // it down would change the dump. The chunk's length and pointer make one node, which is
         // why seven codes are expected.
         resbuf* chain = acutBuildList(300, u"kvs", 90, 42, 310, 4, kBytes, 10, kPoint, 40, 0.5, 70, 3, 160,
                                       Adesk::Int64(1) << 40, 0);
         EXPECT_EQ(xrecord->setFromRbChain(*chain), Acad::eOk);
         acutRelRb(chain);
         return xrecord;
       },
       [](AcDbObject& o) {
         resbuf* chain = nullptr;
         AcDbXrecord::cast(&o)->rbChain(&chain);
         EXPECT_EQ(Codes(chain), (std::vector<int>{300, 90, 310, 10, 40, 70, 160}));
         acutRelRb(chain);
       }},
      {"solid", [](ObjectFiling&) -> AcDbObject* { return new AcDb3dSolid; }, [](AcDbObject&) {}},
  };
  // Given to the new objects so that the comparison of owners below is not between two null ids.
  const AcDbObjectId owner = m_db->blockTableId();
  for (const ClassCase& c : cases) {
    SCOPED_TRACE(c.name);
    AcDbObject* source = c.make(*this);
    ASSERT_NE(source, nullptr);
    // Having a database decides three things below: whether an owner and xdata are added, how many
    // xdata codes are expected, and whether the source is closed or deleted.
    const bool resident = source->database() != nullptr;
    if (!resident) {
      source->setOwnerId(owner);
      resbuf* xdata = EveryXdataKind();
      EXPECT_EQ(source->setXData(xdata), Acad::eOk);
      acutRelRb(xdata);
    }
    {
      // This block ends before the source is let go, so the fresh object and both filers are gone
      // by then.
      Filed filed;
      RoundTrip(*source, filed);
      if (filed.fresh) {
        EXPECT_EQ(Dump(filed.back), Dump(filed.out));
        EXPECT_EQ(filed.fresh->ownerId(), source->ownerId());
        resbuf* xdata = filed.fresh->xData();
        // The 11 codes are all the nodes of EveryXdataKind, the two application names included;
        // resident sources were given no xdata.
        EXPECT_EQ(Codes(xdata).size(), resident ? 0u : 11u);
        acutRelRb(xdata);
        c.check(*filed.fresh);
      }
    }
    if (resident) {
      // A resident object belongs to its database and may only be closed. A new one was never
      // added to any, so the test has to delete it.
      source->close();
    } else {
      delete source;
    }
  }
}

TEST_F(ObjectFiling, ResidentObjectsFileTheirExtensionDictionary) {
  const AcDbObjectId sourceId = AddXrecord(u"Source");
  // Making the extension dictionary needs write access. The source stays open until its id is
  // taken and its record is written.
  AcDbObject* source = Open(sourceId, AcDb::kForWrite);
  ASSERT_EQ(source->createExtensionDictionary(), Acad::eOk);
  const AcDbObjectId dictionary = source->extensionDictionary();
  AcDbMemoryDwgFiler filer;
  ASSERT_EQ(source->dwgOutFields(&filer), Acad::eOk);
  source->close();

  // Into a new object, as a loader does, and into a resident one open for write.
  AcDbXrecord fresh;
  // The same record is read twice, so it is rewound before each read.
  filer.rewind();
  ASSERT_EQ(fresh.dwgInFields(&filer), Acad::eOk);
  EXPECT_EQ(fresh.extensionDictionary(), dictionary);
  AcDbObject* target = Open(AddXrecord(u"Target"), AcDb::kForWrite);
  filer.rewind();
  ASSERT_EQ(target->dwgInFields(&filer), Acad::eOk);
  EXPECT_EQ(target->extensionDictionary(), dictionary);
  // Both xrecords were added to the named-objects dictionary, so the owner in the source's record
  // is also the right one for the target.
  EXPECT_EQ(target->ownerId(), m_db->namedObjectsDictionaryId());
  target->close();
}

TEST_F(ObjectFiling, ReadErrorsLeaveTheObjectAsItWas) {
  AddXrecord(u"Entry");
  AcDbObject* nod = Open(m_db->namedObjectsDictionaryId());
  AcDbMemoryDwgFiler dictionaryRecord;
  ASSERT_EQ(nod->dwgOutFields(&dictionaryRecord), Acad::eOk);
  nod->close();
  AcDbXrecord xrecord;
  resbuf* chain = acutBuildList(300, u"kept", 0);
  ASSERT_EQ(xrecord.setFromRbChain(*chain), Acad::eOk);
  acutRelRb(chain);
  // With an owner set here, kept() can notice when the base part of a refused record was not taken
  // back.
  const AcDbObjectId owner = m_db->blockTableId();
  xrecord.setOwnerId(owner);
  // Holds only if the chain is still the single text "kept" and the owner is still the one set
  // above. The chain from rbChain is released each time.
  auto kept = [&] {
    resbuf* now = nullptr;
    xrecord.rbChain(&now);
    const bool same = now && now->restype == 300 && std::u16string(now->resval.rstring) == u"kept" && !now->rbnext;
    acutRelRb(now);
    return same && xrecord.ownerId() == owner;
  };

  // A dictionary's record read as an xrecord: its base part reads, then the key found in place of an
  // item type is a filer error, and the base fields go back too.
  dictionaryRecord.rewind();
  EXPECT_EQ(xrecord.dwgInFields(&dictionaryRecord), Acad::eFilerError);
  EXPECT_EQ(dictionaryRecord.filerStatus(), Acad::eFilerError);
  EXPECT_TRUE(kept());

  // A filer in error already answers its status and nothing is read.
  AcDbMemoryDwgFiler failed;
  // The record itself is a good one of the same class, so only the status set beforehand can cause
  // the refusal; position 0 shows that no item was used up.
  ASSERT_EQ(xrecord.dwgOutFields(&failed), Acad::eOk);
  failed.rewind();
  failed.setFilerStatus(Acad::eFilerError);
  EXPECT_EQ(xrecord.dwgInFields(&failed), Acad::eFilerError);
  EXPECT_EQ(failed.tell(), 0);
  EXPECT_TRUE(kept());
}

// A record of base fields without xdata, then the class part written with the count given.
struct CountCase {
  const char* name;
  std::function<AcDbObject*()> make;
  // Writes the whole record, base fields included, with the second argument in place of the count
  // under test.
  std::function<void(AcDbDwgFiler&, Adesk::Int32)> writePart;
};

TEST_F(ObjectFiling, CountsThatDoNotFitAreUnreadableAndChangeNothing) {
  // Every record starts with two ids and the number of xdata parts. With 0 the class part follows
  // at once; with 1 an application name and the count of its chain come next.
  auto base = [](AcDbDwgFiler& f, Adesk::Int32 xdataParts) {
    f.writeSoftPointerId(AcDbObjectId::kNull);
    f.writeHardOwnershipId(AcDbObjectId::kNull);
    f.writeInt32(xdataParts);
  };
  const std::vector<CountCase> cases = {
      {"xdata parts", [] { return new AcDbXrecord; }, [&](AcDbDwgFiler& f, Adesk::Int32 n) { base(f, n); }},
      {"xrecord chain", [] { return new AcDbXrecord; },
       [&](AcDbDwgFiler& f, Adesk::Int32 n) {
         base(f, 0);
         // With a count of 3 the reader finds one item type and no value after it, so the record
         // ends before the chain does.
         f.writeInt32(n);
         f.writeInt16(300);
       }},
      {"xdata chain", [] { return new AcDbXrecord; },
       [&](AcDbDwgFiler& f, Adesk::Int32 n) {
         base(f, 1);
         f.writeString(u"KVS");
         f.writeInt32(n);
       }},
      {"dictionary entries", [] { return new AcDbDictionary; },
       [&](AcDbDwgFiler& f, Adesk::Int32 n) {
         base(f, 0);
         // One key is written without the id that belongs to it, fewer items than three entries
         // need.
         f.writeInt32(n);
         f.writeString(u"key");
       }},
      {"table records", [] { return new AcDbLayerTable; },
       [&](AcDbDwgFiler& f, Adesk::Int32 n) {
         base(f, 0);
         f.writeInt32(n);
       }},
      {"block entities", [] { return new AcDbBlockTableRecord; },
       [&](AcDbDwgFiler& f, Adesk::Int32 n) {
         base(f, 0);
         f.writeString(u"B");
         // The name comes before the count in a block's record, and after the count there is a
         // single flag and no entity id.
         f.writeInt32(n);
         f.writeBool(false);
       }},
      {"linetype dashes", [] { return new AcDbLinetypeTableRecord; },
       [&](AcDbDwgFiler& f, Adesk::Int32 n) {
         base(f, 0);
         f.writeString(u"L");
         f.writeString(u"");
         f.writeDouble(1);
         // Three dashes are announced but only one length follows.
         f.writeInt32(n);
         f.writeDouble(1);
       }},
  };
  // Xdata larger than setXData accepts: 40 texts of 255 units.
  {
    AcDbXrecord xrecord;
    AcDbMemoryDwgFiler before, record, after;
    ASSERT_EQ(xrecord.dwgOutFields(&before), Acad::eOk);
    base(record, 1);
    record.writeString(u"KVS");
    // The count is right and each text is short enough by itself, so only the sum of 40 times 255,
    // or 10,200 units, can be the reason for the refusal.
    record.writeInt32(40);
    const std::u16string text(255, u'x');
    for (int i = 0; i < 40; ++i) {
      record.writeInt16(kXdAsciiString);
      record.writeString(text.c_str());
    }
    // An empty chain for the xrecord's own part completes the record, so it does not fail for want
    // of items.
    record.writeInt32(0);
    record.rewind();
    EXPECT_EQ(xrecord.dwgInFields(&record), Acad::eRecordNotReadable);
    ASSERT_EQ(xrecord.dwgOutFields(&after), Acad::eOk);
    EXPECT_EQ(Dump(after), Dump(before));
  }
  for (const CountCase& c : cases) {
    // One count is negative, one is larger than the items that follow, and one is the largest
    // Int32, which has to be refused before anything is sized by it.
    for (Adesk::Int32 count : {-1, 3, 0x7FFFFFFF}) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(count));
      // Made anew for each count, so that no round starts from what an earlier one left; it is
      // never added to a database and is deleted at the end of the round.
      AcDbObject* object = c.make();
      AcDbMemoryDwgFiler before, record, after;
      ASSERT_EQ(object->dwgOutFields(&before), Acad::eOk);
      c.writePart(record, count);
      record.rewind();
      // Counted after the record is written and compared before the object is filed out again, so
      // only blocks left behind by dwgInFields can change the number.
      const auto heapBlocks = kvs::testing::host::liveHeapBlocks().size();
      EXPECT_EQ(object->dwgInFields(&record), Acad::eRecordNotReadable);
      // The filer carries the same status as the return value. A count that does not fit is
      // reported as an unreadable record, while an item of the wrong type, as in the test before,
      // is a filer error.
      EXPECT_EQ(record.filerStatus(), Acad::eRecordNotReadable);
      EXPECT_EQ(kvs::testing::host::liveHeapBlocks().size(), heapBlocks);
      ASSERT_EQ(object->dwgOutFields(&after), Acad::eOk);
      EXPECT_EQ(Dump(after), Dump(before));
      delete object;
    }
  }
}

}  // namespace KVS_UNITY_ID
}  // namespace
