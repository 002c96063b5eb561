// The DXF file writer (AcDbDatabase::dxfOut): the drawing sorted into the file's sections, filed object
// by object, and written through a temporary file beside the target.
#include "dxf/DxfFileWriter.h"

#include "db/ObjectAccess.h"
#include "dimensions/DimensionBlocks.h"
#include "dxf/DxfEncoder.h"
#include "dxf/DxfStreamFiler.h"
#include "rx/ClassRegistry.h"
#include "tables/DefaultDrawing.h"
#include "tables/HostNames.h"

#include <Host/AcDbDimensions.h>
#include <Host/AcDbFiler.h>
#include <Host/AcDbProxy.h>
#include <Host/AcDbSymbolTables.h>
#include <Windows/FileReplace.h>
#include <Windows/Kernel.h>
#include <Windows/Strings.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iterator>
#include <optional>
#include <system_error>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace kvs::standin::host {

namespace {

// The tables in the order the file lists them, each with its name there.
struct TableKind {
  AcRxClass* (*desc)();
  const char16_t* name;
};
const TableKind kTables[] = {
    {AcDbViewportTable::desc, u"VPORT"},  {AcDbLinetypeTable::desc, u"LTYPE"}, {AcDbLayerTable::desc, u"LAYER"},
    {AcDbTextStyleTable::desc, u"STYLE"}, {AcDbRegAppTable::desc, u"APPID"},   {AcDbDimStyleTable::desc, u"DIMSTYLE"},
    {AcDbBlockTable::desc, u"BLOCK_RECORD"},
};
constexpr std::size_t kTableCount = std::size(kTables);
constexpr std::size_t kAppTable = 4;
constexpr std::size_t kBlockTable = kTableCount - 1;

// The host's classes that the format lists in CLASSES when a drawing holds them: the class, its DXF
// name there, the application and the proxy flags.
struct DeclaredClass {
  const char16_t* name;
  const char16_t* dxfName;
  const char16_t* application;
  int proxyFlags;
};
const DeclaredClass kDeclaredHostClasses[] = {
    {u"AcDbWipeout", u"WIPEOUT", u"WipeOut", 127},
    {u"AcDbRasterImage", u"IMAGE", u"ISM", 2175},
    {u"AcDbLayout", u"LAYOUT", u"ObjectDBX Classes", 0},
    {u"AcDbArcDimension", u"ARC_DIMENSION", u"ObjectDBX Classes", 1025},
    {u"AcDbRadialDimensionLarge", u"LARGE_RADIAL_DIMENSION", u"ObjectDBX Classes", 1025},
    {u"AcDbTable", u"ACAD_TABLE", u"ObjectDBX Classes", 1025},
    {u"AcDbVisualStyle", u"VISUALSTYLE", u"ObjectDBX Classes", 4095},
};

std::u16string Text(const ACHAR* text) { return text ? std::u16string(text) : std::u16string(); }

std::u16string Upper(std::u16string_view text) {
  std::u16string upper(text);
  for (char16_t& c : upper)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  return upper;
}

// A block of the file: its record (null for a dimension's block, which the drawing does not hold) with
// its handle and name, the handles of its BLOCK and ENDBLK, and its entities.
struct Block {
  const AcDbObject* record = nullptr;
  Adesk::UInt64 handle = 0, begin = 0, end = 0;
  std::u16string name;
  bool modelSpace = false, paperSpace = false;
  AcGePoint3d origin;  // the record's base point
  std::vector<AcDbObject*> entities;
  std::string text;  // the entities' records, filed
};

// Sorts distinct addresses into increasing order. A drawing's stubs come in runs from the pool's blocks,
// so comparison sorting them cost more than filing the headers of its small entities: a radix sort on
// the bits where the addresses differ, 12 at a time, takes a few passes instead.
void SortAddresses(std::vector<const AcDbStub*>& stubs) {
  const auto key = [](const AcDbStub* stub) { return reinterpret_cast<std::uintptr_t>(stub); };
  if (stubs.size() < 256) {
    std::sort(stubs.begin(), stubs.end(), std::less<const AcDbStub*>());
    return;
  }
  const auto [low, high] = std::minmax_element(stubs.begin(), stubs.end(), std::less<const AcDbStub*>());
  const std::uintptr_t base = key(*low);
  std::uintptr_t differing = 0;
  for (const AcDbStub* stub : stubs) differing |= key(stub) - base;
  if (!differing) return;
  constexpr int kDigitBits = 12;
  constexpr std::uintptr_t kDigitMask = (std::uintptr_t(1) << kDigitBits) - 1;
  std::vector<const AcDbStub*> sorted(stubs.size());
  const int top = std::bit_width(key(*high) - base);
  for (int shift = std::countr_zero(differing); shift < top; shift += kDigitBits) {
    std::vector<std::size_t> starts(kDigitMask + 2, 0);
    for (const AcDbStub* stub : stubs) ++starts[((key(stub) - base) >> shift & kDigitMask) + 1];
    for (std::size_t digit = 1; digit < starts.size(); ++digit) starts[digit] += starts[digit - 1];
    for (const AcDbStub* stub : stubs) sorted[starts[(key(stub) - base) >> shift & kDigitMask]++] = stub;
    stubs.swap(sorted);
  }
}

// A drawing's entities lie far apart in memory and each is filed once, so filing one mostly waits for
// memory: the object kFetchAhead places further on is asked for ahead (its first lines, where its class
// and the entity's common properties are).
constexpr std::size_t kFetchAhead = 4;
constexpr std::size_t kFetchedBytes = 512;
void FetchAhead(const AcDbObject& object) {
  const char* bytes = reinterpret_cast<const char*>(&object);
  for (std::size_t offset = 0; offset < kFetchedBytes; offset += 64) __builtin_prefetch(bytes + offset);
}

// A class listed in CLASSES.
struct ListedClass {
  std::u16string dxfName, name, application;
  int proxyFlags = 0;
  int instances = 0;
  bool entity = false;
};

class Writer final : public DxfStreamFiler::Owner {
 public:
  explicit Writer(AcDbDatabase& database) : m_db(database), m_filer(&database, *this) {}

  // Sorts and files the whole drawing, then writes the file's text into out.
  Acad::ErrorStatus Run(DxfFileWriter::Text& out);

 private:
  Acad::ErrorStatus Sort();
  Acad::ErrorStatus ListBlocks();
  // One object's record, its type (the 0 group) first, appended to text.
  Acad::ErrorStatus File(AcDbObject& object, std::string& text);
  // The object's groups and xdata, encoded.
  Acad::ErrorStatus Encode(const AcDbObject& object, std::string& text);
  Acad::ErrorStatus FileTable(std::size_t t, std::string& text);
  void WriteAddedRecords(std::size_t t, std::string& text);
  void NoteClass(const AcDbObject& object);
  void NoteApp(std::u16string_view app) override;
  std::u16string DimensionBlockName() override { return AddDimensionBlock().name; }
  const Block& AddDimensionBlock();
  void WriteHeader(std::string& out) const;
  void WriteClasses(std::string& out) const;
  void WriteBlocks(std::string& out) const;
  // The answer for the stub asked last is kept: a space's entities all name the space as owner.
  Adesk::UInt64 HandleOf(const AcDbObjectId& id) const override {
    const AcDbStub* stub = ObjectAccess::Stub(id);
    if (stub == m_lastAsked && stub) return m_lastHandle;
    m_lastAsked = stub;
    m_lastHandle = stub && std::binary_search(m_written.begin(), m_written.end(), stub) ? stub->handle : 0;
    return m_lastHandle;
  }
  static Adesk::UInt64 HandleOf(const AcDbObject& object) { return ObjectAccess::Stub(object)->handle; }
  // Whether the object is a zombie or proxy. The answer follows from its dynamic type, so it is kept for
  // the type met last: the cross-cast that tells costs more than filing a small entity.
  bool KeptRecord(const AcDbObject& object) {
    const std::type_info* type = &typeid(object);
    if (type != m_lastType) {
      m_lastType = type;
      m_lastKept = kvsKeptRecord(&object) != nullptr;
    }
    return m_lastKept;
  }
  // Where Sort puts an object: a table, under its owner (a record or an entity) or in OBJECTS. The
  // answer follows from its class, so it is kept for the class met last.
  enum class Place { kTable, kOwned, kObjects };
  Place PlaceOf(const AcDbObject& object) {
    const AcRxClass* aClass = object.isA();
    if (aClass != m_lastPlaceClass) {
      m_lastPlaceClass = aClass;
      m_lastPlace = AcDbSymbolTable::cast(&object)                                          ? Place::kTable
                    : AcDbSymbolTableRecord::cast(&object) || AcDbEntity::cast(&object) ? Place::kOwned
                                                                                          : Place::kObjects;
    }
    return m_lastPlace;
  }
  // Whether the object is a dimension, kept for the type met last as KeptRecord does.
  bool IsDimension(const AcDbObject& object) {
    const std::type_info* type = &typeid(object);
    if (type != m_lastDimensionType) {
      m_lastDimensionType = type;
      m_lastDimension = AcDbDimension::cast(&object) != nullptr;
    }
    return m_lastDimension;
  }

  AcDbDatabase& m_db;
  DxfStreamFiler m_filer;
  AcDbObject* m_tables[kTableCount] = {};
  std::unordered_map<const AcDbStub*, std::vector<AcDbObject*>> m_owned;  // records and entities by owner
  std::vector<AcDbObject*> m_objects;                                     // the rest, in handle order
  std::vector<const AcDbStub*> m_written;  // sorted by address once every object is placed
  mutable const AcDbStub* m_lastAsked = nullptr;  // HandleOf's last stub and its answer
  mutable Adesk::UInt64 m_lastHandle = 0;
  std::vector<Block> m_blocks;  // the block table's records in order, then the dimensions' blocks
  std::size_t m_ownBlocks = 0;  // how many of them the drawing holds
  std::unordered_set<std::u16string> m_blockNames;  // upper case
  std::vector<std::u16string> m_registeredApps;  // the APPID table's names
  std::vector<std::u16string> m_xdataApps;        // the applications of the xdata filed
  std::vector<ListedClass> m_classes;
  std::unordered_map<const AcRxClass*, std::size_t> m_classIndex;  // kNotListed: not in CLASSES
  const AcRxClass* m_lastClass = nullptr;  // NoteClass's last class and its index there
  std::size_t m_lastClassIndex = SIZE_MAX;
  const std::type_info* m_lastType = nullptr;
  bool m_lastKept = false;
  const AcRxClass* m_lastPlaceClass = nullptr;
  Place m_lastPlace = Place::kObjects;
  const std::type_info* m_lastDimensionType = nullptr;
  bool m_lastDimension = false;
  Adesk::UInt64 m_nextHandle = 1;
  int m_nextDimensionBlock = 1;
  static constexpr std::size_t kNotListed = SIZE_MAX;
};

// Every live object into its place: a table, a record or entity under its owner, or OBJECTS. A zombie
// or proxy is refused.
Acad::ErrorStatus Writer::Sort() {
  const std::vector<AcDbStub*>& stubs = ObjectAccess::Table(m_db).StubsInOrder();
  m_written.reserve(stubs.size());
  // The list of the owner met last: a space's entities come in a run. The map's nodes do not move.
  const AcDbStub* lastOwner = nullptr;
  std::vector<AcDbObject*>* lastOwned = nullptr;
  for (const AcDbStub* stub : stubs) {
    m_nextHandle = std::max(m_nextHandle, stub->handle + 1);
    AcDbObject* object = stub->object;
    if (!object || stub->permanentlyErased || object->isErased()) continue;
    if (KeptRecord(*object)) return Acad::eNotImplementedYet;
    const Place place = PlaceOf(*object);
    if (place == Place::kTable) {
      const auto kind = std::find_if(std::begin(kTables), std::end(kTables),
                                     [&](const TableKind& k) { return object->isA() == k.desc(); });
      const std::size_t t = static_cast<std::size_t>(kind - std::begin(kTables));
      if (kind == std::end(kTables) || m_tables[t]) return Acad::eNotImplementedYet;
      m_tables[t] = object;
    } else if (place == Place::kOwned) {
      const AcDbStub* owner = ObjectAccess::Stub(object->ownerId());
      if (owner != lastOwner || !lastOwned) {
        lastOwner = owner;
        lastOwned = &m_owned[owner];
      }
      lastOwned->push_back(object);
    } else {
      m_objects.push_back(object);
    }
    m_written.push_back(stub);
  }
  // Stubs are often made in address order already; then the check is all the sort costs.
  if (!std::is_sorted(m_written.begin(), m_written.end(), std::less<const AcDbStub*>()))
    SortAddresses(m_written);
  m_nextHandle = std::max<Adesk::UInt64>(m_nextHandle, m_db.handseed().value());
  return ListBlocks();
}

// The block records in the table's order, each with its entities and the handles of its BLOCK and
// ENDBLK. Refused: a record outside the seven tables, an entity outside a block record.
Acad::ErrorStatus Writer::ListBlocks() {
  std::size_t placed = 0;
  for (std::size_t t = 0; t < kTableCount; ++t) {
    if (!m_tables[t]) continue;
    for (const AcDbObject* record : m_owned[ObjectAccess::Stub(*m_tables[t])]) {
      ++placed;
      if (t != kBlockTable) continue;
      Block block;
      block.record = record;
      block.handle = HandleOf(*record);
      const ACHAR* name = nullptr;
      AcDbSymbolTableRecord::cast(record)->getName(name);
      block.name = Text(name);
      block.modelSpace = record->objectId() == m_db.modelSpaceId();
      block.paperSpace = record->objectId() == m_db.paperSpaceId();
      block.origin = AcDbBlockTableRecord::cast(record)->origin();
      block.entities = m_owned[ObjectAccess::Stub(*record)];
      placed += block.entities.size();
      m_blockNames.insert(Upper(block.name));
      m_blocks.push_back(std::move(block));
    }
  }
  for (Block& block : m_blocks) {
    block.begin = m_nextHandle++;
    block.end = m_nextHandle++;
  }
  m_ownBlocks = m_blocks.size();
  std::size_t owned = 0;
  for (const auto& entry : m_owned) owned += entry.second.size();
  return placed == owned ? Acad::eOk : Acad::eNotImplementedYet;
}

void Writer::NoteApp(std::u16string_view app) {
  const auto same = [&](const std::u16string& known) { return SameName(known, app); };
  if (!std::any_of(m_xdataApps.begin(), m_xdataApps.end(), same)) m_xdataApps.emplace_back(app);
}

void Writer::NoteClass(const AcDbObject& object) {
  const AcRxClass* aClass = object.isA();
  if (aClass == m_lastClass) {  // a run of one class: no look-up
    if (m_lastClassIndex != kNotListed) ++m_classes[m_lastClassIndex].instances;
    return;
  }
  const auto [found, added] = m_classIndex.emplace(aClass, kNotListed);
  if (added) {
    ListedClass listed;
    listed.name = Text(aClass->name());
    listed.entity = AcDbEntity::cast(&object) != nullptr;
    const auto declared = std::find_if(std::begin(kDeclaredHostClasses), std::end(kDeclaredHostClasses),
                                       [&](const DeclaredClass& d) { return listed.name == d.name; });
    if (!kvsRxClassAccess::Of(aClass).host) {
      listed.dxfName = Text(aClass->dxfName());
      listed.application = Text(aClass->appName());
      listed.proxyFlags = aClass->proxyFlags();
    } else if (declared != std::end(kDeclaredHostClasses)) {
      listed.dxfName = declared->dxfName;
      listed.application = declared->application;
      listed.proxyFlags = declared->proxyFlags;
    }
    if (!listed.dxfName.empty()) {
      found->second = m_classes.size();
      m_classes.push_back(std::move(listed));
    }
  }
  if (found->second != kNotListed) ++m_classes[found->second].instances;
  m_lastClass = aClass;
  m_lastClassIndex = found->second;
}

const Block& Writer::AddDimensionBlock() {
  std::u16string name;
  do {
    name = u"*D" + kvs::standin::FromUtf8(std::to_string(m_nextDimensionBlock++));
  } while (m_blockNames.count(name));
  m_blockNames.insert(name);
  Block block;
  block.name = name;
  block.handle = m_nextHandle++;
  block.begin = m_nextHandle++;
  block.end = m_nextHandle++;
  m_blocks.push_back(std::move(block));
  return m_blocks.back();
}

// The object is opened for read around its filing when nobody has it open. The first empty block name
// (2) of a dimension's own groups gets a block of its own. The groups are encoded into text as the
// object files them.
Acad::ErrorStatus Writer::Encode(const AcDbObject& object, std::string& text) {
  m_filer.Begin(text, IsDimension(object));
  AcDbObject* opened = nullptr;
  if (!object.isReadEnabled()) {
    const Acad::ErrorStatus status = ObjectAccess::Open(opened, object.objectId(), AcDb::kForRead, true);
    if (status != Acad::eOk) return status;
  }
  Acad::ErrorStatus status = object.dxfOut(&m_filer);
  if (opened) ObjectAccess::Close(*opened);
  if (status == Acad::eOk) status = m_filer.filerStatus();
  if (status != Acad::eOk) return status;
  // A real that is not a finite number has no DXF form: the filer error, which the file commands word as
  // a value the file cannot hold (not as a name they cannot use).
  return m_filer.nonFinite() ? Acad::eFilerError : Acad::eOk;
}

Acad::ErrorStatus Writer::File(AcDbObject& object, std::string& text) {
  const ACHAR* type = object.isA()->dxfName();
  if (!type || !*type) return Acad::eNotImplementedYet;
  DxfEncoder(text).Text(0, type);
  NoteClass(object);
  return Encode(object, text);
}

// The table's head and records, up to (not with) its ENDTAB; the names of the applications it holds are
// noted for the APPID table.
Acad::ErrorStatus Writer::FileTable(std::size_t t, std::string& text) {
  DxfEncoder out(text);
  out.Ascii(0, "TABLE");
  out.Text(2, kTables[t].name);
  if (Acad::ErrorStatus status = Encode(*m_tables[t], text); status != Acad::eOk) return status;
  for (AcDbObject* record : m_owned[ObjectAccess::Stub(*m_tables[t])]) {
    if (Acad::ErrorStatus status = File(*record, text); status != Acad::eOk) return status;
    const ACHAR* name = nullptr;
    if (t == kAppTable && AcDbSymbolTableRecord::cast(record)->getName(name) == Acad::eOk)
      m_registeredApps.push_back(Text(name));
  }
  return Acad::eOk;
}

// The records the drawing does not hold, after its own: an application its xdata names without a
// record (registered by name only), and the dimensions' blocks.
void Writer::WriteAddedRecords(std::size_t t, std::string& text) {
  DxfEncoder out(text);
  const Adesk::UInt64 table = HandleOf(*m_tables[t]);
  if (t == kAppTable) {
    for (const std::u16string& app : m_xdataApps) {
      const auto same = [&](const std::u16string& known) { return SameName(known, app); };
      if (std::any_of(m_registeredApps.begin(), m_registeredApps.end(), same)) continue;
      m_registeredApps.push_back(app);
      out.Ascii(0, "APPID");
      out.Handle(5, m_nextHandle++);
      out.Handle(330, table);
      out.Ascii(100, "AcDbSymbolTableRecord");
      out.Ascii(100, "AcDbRegAppTableRecord");
      out.Text(2, app);
      out.Integer(70, 0);
    }
  }
  if (t != kBlockTable) return;
  for (std::size_t i = m_ownBlocks; i < m_blocks.size(); ++i) {
    const Block& block = m_blocks[i];
    out.Ascii(0, "BLOCK_RECORD");
    out.Handle(5, block.handle);
    out.Handle(330, table);
    out.Ascii(100, "AcDbSymbolTableRecord");
    out.Ascii(100, "AcDbBlockTableRecord");
    out.Text(2, block.name);
    out.Handle(340, 0);
    out.Integer(70, 0);
    out.Integer(280, 1);
    out.Integer(281, 0);
  }
}

// BLOCK, the block's own entities (not the spaces', which go to ENTITIES) and ENDBLK for each block.
void Writer::WriteBlocks(std::string& text) const {
  DxfEncoder out(text);
  for (const Block& block : m_blocks) {
    const bool anonymous = !block.modelSpace && !block.paperSpace && block.name.rfind(u"*", 0) == 0;
    out.Ascii(0, "BLOCK");
    out.Handle(5, block.begin);
    out.Handle(330, block.handle);
    out.Ascii(100, "AcDbEntity");
    if (block.paperSpace) out.Integer(67, 1);
    out.Ascii(8, "0");
    out.Ascii(100, "AcDbBlockBegin");
    out.Text(2, block.name);
    out.Integer(70, anonymous ? 1 : 0);
    const double origin[3] = {block.origin.x, block.origin.y, block.origin.z};
    out.Point(10, origin);
    out.Text(3, block.name);
    out.Ascii(1, "");
    if (!block.modelSpace && !block.paperSpace) text += block.text;
    out.Ascii(0, "ENDBLK");
    out.Handle(5, block.end);
    out.Handle(330, block.handle);
    out.Ascii(100, "AcDbEntity");
    if (block.paperSpace) out.Integer(67, 1);
    out.Ascii(8, "0");
    out.Ascii(100, "AcDbBlockEnd");
  }
}

void Writer::WriteHeader(std::string& text) const {
  DxfEncoder out(text);
  out.Ascii(0, "SECTION");
  out.Ascii(2, "HEADER");
  out.Ascii(9, "$ACADVER");
  out.Ascii(1, "AC1032");
  out.Ascii(9, "$HANDSEED");
  out.Handle(5, m_nextHandle);
  out.Ascii(9, "$DWGCODEPAGE");
  out.Ascii(3, "ANSI_1252");
  out.Ascii(0, "ENDSEC");
}

void Writer::WriteClasses(std::string& text) const {
  DxfEncoder out(text);
  out.Ascii(0, "SECTION");
  out.Ascii(2, "CLASSES");
  for (const ListedClass& listed : m_classes) {
    out.Ascii(0, "CLASS");
    out.Text(1, listed.dxfName);
    out.Text(2, listed.name);
    out.Text(3, listed.application);
    out.Integer(90, listed.proxyFlags);
    out.Integer(91, listed.instances);
    out.Integer(280, 0);
    out.Integer(281, listed.entity ? 1 : 0);
  }
  out.Ascii(0, "ENDSEC");
}

Acad::ErrorStatus Writer::Run(DxfFileWriter::Text& out) {
  if (Acad::ErrorStatus status = Sort(); status != Acad::eOk) return status;
  // The spaces' records reserved at once (address room only until written): the text then grows in
  // place, with no copy of what it held and no memory touched twice.
  std::size_t spaceEntities = 0;
  for (std::size_t b = 0; b < m_ownBlocks; ++b)
    if (m_blocks[b].modelSpace || m_blocks[b].paperSpace) spaceEntities += m_blocks[b].entities.size();
  constexpr std::size_t kRoomPerEntity = 256;
  out.entities.reserve(spaceEntities * kRoomPerEntity);
  // Entities first: a dimension's block joins the block records as it is filed. The spaces' entities
  // go straight into the ENTITIES section, the other blocks' into their blocks.
  for (std::size_t b = 0; b < m_ownBlocks; ++b) {
    const std::vector<AcDbObject*> list = m_blocks[b].entities;  // m_blocks grows meanwhile
    const bool space = m_blocks[b].modelSpace || m_blocks[b].paperSpace;
    std::string text;
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (i + kFetchAhead < list.size()) FetchAhead(*list[i + kFetchAhead]);
      if (Acad::ErrorStatus status = File(*list[i], space ? out.entities : text); status != Acad::eOk)
        return status;
    }
    if (!space) m_blocks[b].text = std::move(text);
  }
  // The named-objects dictionary first.
  const AcDbStub* named = ObjectAccess::Stub(m_db.namedObjectsDictionaryId());
  std::stable_partition(m_objects.begin(), m_objects.end(),
                        [named](const AcDbObject* o) { return ObjectAccess::Stub(*o) == named; });
  DxfEncoder tail(out.tail);
  tail.Ascii(0, "ENDSEC");
  tail.Ascii(0, "SECTION");
  tail.Ascii(2, "OBJECTS");
  for (AcDbObject* object : m_objects)
    if (Acad::ErrorStatus status = File(*object, out.tail); status != Acad::eOk) return status;
  tail.Ascii(0, "ENDSEC");
  tail.Ascii(0, "EOF");
  // The tables last, each ended once everything that may add records to it is filed.
  std::string tableTexts[kTableCount];
  for (std::size_t t = 0; t < kTableCount; ++t)
    if (m_tables[t])
      if (Acad::ErrorStatus status = FileTable(t, tableTexts[t]); status != Acad::eOk) return status;

  WriteHeader(out.head);
  WriteClasses(out.head);
  DxfEncoder head(out.head);
  head.Ascii(0, "SECTION");
  head.Ascii(2, "TABLES");
  for (std::size_t t = 0; t < kTableCount; ++t) {
    if (!m_tables[t]) continue;
    WriteAddedRecords(t, tableTexts[t]);
    out.head += tableTexts[t];
    head.Ascii(0, "ENDTAB");
  }
  head.Ascii(0, "ENDSEC");
  head.Ascii(0, "SECTION");
  head.Ascii(2, "BLOCKS");
  WriteBlocks(out.head);
  head.Ascii(0, "ENDSEC");
  head.Ascii(0, "SECTION");
  head.Ascii(2, "ENTITIES");
  return Acad::eOk;
}

}  // namespace

Acad::ErrorStatus DxfFileWriter::Write(AcDbDatabase& database, Text& out) {
  out.head.clear();
  out.entities.clear();
  out.tail.clear();
  DefaultDrawing::WithDimStyles(database);
  DefaultDrawing::WithLayouts(database);
  // Every dimension written names a block with its pieces.
  dims::BuildMissingDimensionBlocks(database);
  return Writer(database).Run(out);
}

}  // namespace kvs::standin::host

// The file's text is made whole first, so a refusal leaves nothing behind; then it replaces the target
// through a temporary file beside it, as saveAs does.
Acad::ErrorStatus AcDbDatabase::dxfOut(const ACHAR* fileName) {
  using namespace kvs::standin::host;
  if (!fileName || !*fileName) return Acad::eInvalidInput;
  const std::optional<std::filesystem::path> path = kvs::standin::ToPosixPath(View(fileName));
  if (!path) return Acad::eInvalidInput;
  // A folder that is not there fails before the drawing is filed for nothing.
  std::error_code error;
  if (!std::filesystem::is_directory(path->has_parent_path() ? path->parent_path() : ".", error))
    return Acad::eFileAccessErr;
  // The thread's text keeps its room for the next file (a nested call, should an object's filing make
  // one, gets a text of its own): a large drawing's text takes tens of megabytes, and memory fresh from
  // the system costs more to touch than the writing itself. Above kKeptRoom it is freed after use.
  constexpr std::size_t kKeptRoom = 64u << 20;
  thread_local DxfFileWriter::Text kept;
  thread_local bool keptInUse = false;
  DxfFileWriter::Text own;
  const bool useKept = !keptInUse;
  DxfFileWriter::Text& text = useKept ? kept : own;
  keptInUse = keptInUse || useKept;
  // Writing DXF saves no drawing: the pieces it makes first (dimension styles, layouts, the dimensions'
  // blocks) leave the drawing's unsaved state as it was.
  ObjectTable& table = ObjectAccess::Table(*this);
  const bool changed = table.Changed();
  Acad::ErrorStatus status = DxfFileWriter::Write(*this, text);
  table.SetChanged(changed);
  if (status == Acad::eOk && !kvs::standin::ReplaceFileParts(*path, {text.head, text.entities, text.tail}))
    status = Acad::eFileAccessErr;
  if (useKept) {
    keptInUse = false;
    if (text.head.capacity() + text.entities.capacity() + text.tail.capacity() > kKeptRoom) text = {};
  }
  return status;
}
