// Saving a drawing database to a file in the container format and reading it back.
#include "container/DrawingContainer.h"

#include "container/BufferedFileWriter.h"
#include "container/RecordCodec.h"
#include "container/RecordFiler.h"
#include "db/DatabaseRegistry.h"
#include "db/HeaderVariables.h"
#include "db/ObjectAccess.h"
#include "editor/EditorEvents.h"
#include "heap/HostHeap.h"
#include "tables/DefaultDrawing.h"
#include "tables/HostNames.h"

#include <Host/AcDbDictionary.h>
#include <Host/AcDbLayout.h>
#include <Host/AcDbProxy.h>
#include <Host/AcDbSymbolTables.h>
#include <Windows/FileReplace.h>
#include <Windows/Kernel.h>
#include <Windows/Testing/Faults.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <span>

namespace kvs::standin::host {

namespace {

// The drawing ids filed in the header record, in this order, each with the class its object must be of.
// The dimension style, viewport and layout ids may be null: those are made on first use.
struct FiledId {
  AcDbObjectId DrawingIds::*member;
  AcRxClass* (*expected)();
  bool mayBeNull = false;
};
const FiledId kFiledIds[] = {
    {&DrawingIds::layerTable, AcDbLayerTable::desc},
    {&DrawingIds::linetypeTable, AcDbLinetypeTable::desc},
    {&DrawingIds::textStyleTable, AcDbTextStyleTable::desc},
    {&DrawingIds::regAppTable, AcDbRegAppTable::desc},
    {&DrawingIds::blockTable, AcDbBlockTable::desc},
    {&DrawingIds::namedObjects, AcDbDictionary::desc},
    {&DrawingIds::layerZero, AcDbLayerTableRecord::desc},
    {&DrawingIds::byBlock, AcDbLinetypeTableRecord::desc},
    {&DrawingIds::byLayer, AcDbLinetypeTableRecord::desc},
    {&DrawingIds::continuous, AcDbLinetypeTableRecord::desc},
    {&DrawingIds::standardStyle, AcDbTextStyleTableRecord::desc},
    {&DrawingIds::modelSpace, AcDbBlockTableRecord::desc},
    {&DrawingIds::paperSpace, AcDbBlockTableRecord::desc},
    {&DrawingIds::clayer, AcDbLayerTableRecord::desc},
    {&DrawingIds::celtype, AcDbLinetypeTableRecord::desc},
    {&DrawingIds::textstyle, AcDbTextStyleTableRecord::desc},
    {&DrawingIds::dimStyleTable, AcDbDimStyleTable::desc, true},
    {&DrawingIds::standardDimStyle, AcDbDimStyleTableRecord::desc, true},
    {&DrawingIds::dimstyle, AcDbDimStyleTableRecord::desc, true},
    {&DrawingIds::viewportTable, AcDbViewportTable::desc, true},
    {&DrawingIds::activeViewport, AcDbViewportTableRecord::desc, true},
    {&DrawingIds::layoutDictionary, AcDbDictionary::desc, true},
    {&DrawingIds::modelLayout, AcDbLayout::desc, true},
    {&DrawingIds::paperLayout, AcDbLayout::desc, true},
};

std::string DbName(const AcDbDatabase& database) { return DatabaseRegistry::Instance().Name(&database); }

std::u16string ClassName(const AcRxClass* aClass) { return aClass && aClass->name() ? aClass->name() : u""; }

Acad::ErrorStatus FaultStatus(std::int64_t value) {
  return value == 0 ? Acad::eFileAccessErr : static_cast<Acad::ErrorStatus>(value);
}

// The file's path, or nullopt when the name is missing or not a path the host can use.
std::optional<std::filesystem::path> PathOf(const ACHAR* fileName) {
  if (!fileName || !*fileName) return std::nullopt;
  return kvs::standin::ToPosixPath(View(fileName));
}

// A file's bytes, in a buffer that is not cleared before the read fills it.
struct FileBytes {
  std::unique_ptr<unsigned char[]> data;
  std::size_t size = 0;
  std::span<const unsigned char> Span() const { return {data.get(), size}; }
};

// The bytes of a drawing file, read to its end. The path is opened without blocking (a named pipe
// or device answers at once) and must be a regular file (else eFileAccessErr); its fixed start is
// checked (DrawingFile::CheckStart) and its size against the cap (eDamagedDrawing beyond it) before
// anything is allocated for the rest.
Acad::ErrorStatus ReadDrawingBytes(const std::filesystem::path& path, FileBytes& bytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return Acad::eFileAccessErr;
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return Acad::eFileAccessErr;
  unsigned char start[DrawingFile::kStartSize];
  ssize_t got = 0;
  do got = ::pread(fd, start, sizeof start, 0);
  while (got < 0 && errno == EINTR);
  if (got < 0) return Acad::eFileAccessErr;
  const Acad::ErrorStatus status =
      DrawingFile::CheckStart({start, static_cast<std::size_t>(got)}, AcDbDatabase::kDrawingFormat);
  if (status != Acad::eOk) return status;
  if (static_cast<std::uint64_t>(info.st_size) > DrawingFile::kMaxFileSize) return Acad::eDamagedDrawing;
  // Room for one byte more than its size, so a file that grows meanwhile is still read to its end (up to
  // the cap).
  std::size_t room = static_cast<std::size_t>(info.st_size) + 1;
  bytes.data.reset(new (std::nothrow) unsigned char[room]);
  if (!bytes.data) return Acad::eOutOfMemory;
  for (;;) {
    if (bytes.size == room) {
      if (room > DrawingFile::kMaxFileSize) return Acad::eDamagedDrawing;
      std::unique_ptr<unsigned char[]> larger(new (std::nothrow) unsigned char[room * 2]);
      if (!larger) return Acad::eOutOfMemory;
      std::memcpy(larger.get(), bytes.data.get(), bytes.size);
      bytes.data = std::move(larger);
      room *= 2;
    }
    got = ::read(fd, bytes.data.get() + bytes.size, room - bytes.size);
    if (got == 0) return Acad::eOk;
    if (got > 0) bytes.size += static_cast<std::size_t>(got);
    if (got < 0 && errno != EINTR) return Acad::eFileAccessErr;
  }
}

// What a save files: the header record, the classes that have instances, and each object with the index
// of its class, in the table's order.
struct SavePlan {
  std::vector<unsigned char> header;
  std::vector<DrawingFile::Class> classes;
  std::vector<std::pair<AcDbObject*, std::size_t>> objects;
  std::unordered_map<const AcRxClass*, std::size_t> byClass;  // the classes of objects filing themselves
  std::unordered_map<std::u16string, std::size_t> byName;
};

std::size_t ClassIndex(SavePlan& plan, DrawingFile::Class&& fileClass) {
  const auto [found, added] = plan.byName.emplace(fileClass.name, plan.classes.size());
  if (added) plan.classes.push_back(std::move(fileClass));
  return found->second;
}

// The index of the object's class in the plan: a kept record's original class, else its own.
std::size_t ClassIndexOf(SavePlan& plan, const AcDbObject& object) {
  const auto entity = [&] { return AcDbEntity::cast(&object) != nullptr; };
  if (const AcDbKeptRecord* kept = kvsKeptRecord(&object))
    return ClassIndex(plan, {kept->originalClassName(), kept->originalParentClassName(), entity()});
  const AcRxClass* aClass = object.isA();
  if (const auto found = plan.byClass.find(aClass); found != plan.byClass.end()) return found->second;
  const std::size_t index = ClassIndex(plan, {ClassName(aClass), ClassName(aClass->myParent()), entity()});
  plan.byClass.emplace(aClass, index);
  return index;
}

// The object's record: a kept record as kept, any other filed through the memory filer (emptied here)
// into scratch (an object nobody has open is opened for read around its filing).
Acad::ErrorStatus RecordOf(AcDbDatabase& database, AcDbObject& object, AcDbMemoryDwgFiler& filer,
                           std::vector<unsigned char>& scratch, std::span<const unsigned char>& record) {
  if (const AcDbKeptRecord* kept = kvsKeptRecord(&object)) {
    record = kept->originalRecord();
    return Acad::eOk;
  }
  AcDbObject* opened = nullptr;
  if (!object.isReadEnabled()) {
    const Acad::ErrorStatus status = ObjectAccess::Open(opened, object.objectId(), AcDb::kForRead, true);
    if (status != Acad::eOk) return status;
  }
  filer.reset();
  Acad::ErrorStatus status = object.dwgOutFields(&filer);
  if (opened) ObjectAccess::Close(*opened);
  if (status == Acad::eOk) status = filer.filerStatus();
  if (status != Acad::eOk) return status;
  scratch.clear();
  RecordCodec::Encode(filer, &database, scratch);
  record = scratch;
  return Acad::eOk;
}

// Files the plan's objects one by one behind the start of the file, through the writer.
Acad::ErrorStatus Stream(AcDbDatabase& database, const SavePlan& plan, BufferedFileWriter& writer) {
  DrawingFile::PutStart(writer.Out(), AcDbDatabase::kDrawingFormat, plan.header, plan.classes, plan.objects.size());
  std::vector<unsigned char> scratch;
  AcDbMemoryDwgFiler filer(AcDb::kFileFiler, &database);
  for (const auto& [object, classIndex] : plan.objects) {
    std::span<const unsigned char> record;
    if (Acad::ErrorStatus status = RecordOf(database, *object, filer, scratch, record); status != Acad::eOk)
      return status;
    AcDbHandle handle;
    object->getAcDbHandle(handle);
    DrawingFile::PutObject(writer.Out(), handle.value(), plan.classes[classIndex].name,
                           RecordCodec::HandleOf(object->ownerId(), &database), object->isErased(), record);
    if (!writer.Spill()) return Acad::eFileAccessErr;
  }
  return writer.Finish() ? Acad::eOk : Acad::eFileAccessErr;
}

// The header record, then the classes and objects to file.
Acad::ErrorStatus Plan(AcDbDatabase& database, SavePlan& plan) {
  const DrawingIds ids = DefaultDrawing::Of(database);
  AcDbMemoryDwgFiler header(AcDb::kFileFiler, &database);
  HeaderVariables::Of(&database).WriteTo(header);
  for (const FiledId& filed : kFiledIds) header.writeAcDbHandle(RecordCodec::HandleOf(ids.*filed.member, &database));
  if (header.filerStatus() != Acad::eOk) return header.filerStatus();
  RecordCodec::Encode(header, &database, plan.header);
  // By the table's stubs, not by handle number: a drawing read may leave wide gaps between handles.
  // Erased objects stay in memory (they may be unerased while the drawing is open) but are not filed,
  // and a reference to one is filed as null (RecordCodec::HandleOf): a drawing does not grow with what
  // was erased in it.
  const std::vector<AcDbStub*>& stubs = ObjectAccess::Table(database).StubsInOrder();
  plan.objects.reserve(stubs.size());
  for (const AcDbStub* stub : stubs)
    if (stub->object && !stub->permanentlyErased && !stub->erased)
      plan.objects.emplace_back(stub->object, ClassIndexOf(plan, *stub->object));
  return Acad::eOk;
}

// What a read changes besides the objects, kept to put back when it fails.
struct Before {
  DrawingIds ids;
  HeaderVariables header;
  bool tilemode;
};

std::vector<unsigned char> Copy(std::span<const unsigned char> record) { return {record.begin(), record.end()}; }

// A zombie or proxy of the form the file's class asks for.
template <class ObjectForm, class EntityForm>
AcDbObject* MakeKept(const DrawingFile::Class& fileClass, const DrawingFile::Object& entry) {
  AcDbObject* object = fileClass.entity ? static_cast<AcDbObject*>(new EntityForm) : new ObjectForm;
  if (object) dynamic_cast<AcDbKeptRecord*>(object)->kvsKeep(fileClass.name, fileClass.parent, Copy(entry.record));
  return object;
}

// What the reader asks of the objects of one file class, learnt from the first one made: every object
// of a class is made the same way (by its run-time class, or as a zombie or proxy), so the answers hold
// for all of them and the type tests run once a class, not once an object.
struct MadeForm {
  bool known = false;
  bool kept = false;   // a zombie or proxy, which keeps its record as read
  bool named = false;  // a dictionary or xrecord, filled in before the other objects
};

void Learn(MadeForm& form, const AcDbObject& object) {
  if (form.known) return;
  form.known = true;
  form.kept = kvsKeptRecord(&object) != nullptr;
  form.named = AcDbDictionary::cast(&object) != nullptr || AcDbXrecord::cast(&object) != nullptr;
}

// The object of an entry: made by its class (aClass, the run-time class of the file's class name), a
// zombie for an unknown class, a proxy for a class that makes no database object. Null when the host
// heap fails. The form is the file class's, learnt here from its first object.
AcDbObject* Make(const DrawingFile::Class& fileClass, const AcRxClass* aClass, const DrawingFile::Object& entry,
                 MadeForm& form) {
  if (!aClass) return MakeKept<AcDbZombieObject, AcDbZombieEntity>(fileClass, entry);
  AcRxObject* made = aClass->create();
  if (AcDbObject* object = AcDbObject::cast(made)) {
    Learn(form, *object);
    // A file naming a zombie or proxy class itself: its record is kept as read, like any other's.
    if (form.kept) dynamic_cast<AcDbKeptRecord*>(object)->kvsKeep(fileClass.name, fileClass.parent, Copy(entry.record));
    return object;
  }
  if (!made && aClass->constructor()) return nullptr;  // the constructor's heap refused
  delete made;
  return MakeKept<AcDbProxyObject, AcDbProxyEntity>(fileClass, entry);
}

// Fills a made object from its record; answers the object to keep: itself, or a proxy when its class
// could not read the record (the failed object is deleted). The proxy is not made when the host heap
// fails; the object is then kept as far as it was read. The filer is the reader's, started here on the
// entry's record. While it files itself in, the object already answers its id, database and the file's
// erased flag, and the reader holds it for write. A kept object (a zombie or proxy) is not filled in.
AcDbObject* Fill(RecordFiler& filer, const DrawingFile& file, const DrawingFile::Object& entry, AcDbObject* object,
                 bool kept, AcDbStub* stub, const std::function<AcDbObjectId(Adesk::UInt64)>& resolve) {
  ObjectAccess::BeginFilingIn(*object, stub, entry.erased);
  struct EndFilingIn {
    AcDbStub* stub;
    ~EndFilingIn() { stub->filingIn = false; }
  } end{stub};
  object->setOwnerId(resolve(entry.owner));
  if (kept) return object;
  filer.Start(entry.record, entry.items);
  const Acad::ErrorStatus status = object->dwgInFields(&filer);
  if (status == Acad::eOk && filer.filerStatus() == Acad::eOk) return object;
  AcDbObject* proxy = MakeKept<AcDbProxyObject, AcDbProxyEntity>(file.classes[entry.classIndex], entry);
  if (!proxy) return object;
  ObjectAccess::Detach(*object);
  delete object;
  proxy->setOwnerId(resolve(entry.owner));
  return proxy;
}

}  // namespace

Acad::ErrorStatus DrawingContainer::Save(AcDbDatabase& database, const ACHAR* fileName, bool backup, int format) {
  const std::optional<std::filesystem::path> path = PathOf(fileName);
  if (!path) return Acad::eInvalidInput;
  if (format != AcDbDatabase::kDrawingVersion) return Acad::eBadDrawingVersion;
  const std::string target = Utf8(View(fileName));
  EditorEvents::Fire("beginSave", DbName(database) + " " + target,
                     [&](AcEditorReactor& r) { r.beginSave(&database, fileName); });
  Acad::ErrorStatus status = Acad::eOk;
  if (auto injected = kvs::testing::faults().check("host.saveAs", target)) status = FaultStatus(*injected);
  SavePlan plan;
  if (status == Acad::eOk) status = Plan(database, plan);
  const auto write = [&](int fd) {
    BufferedFileWriter writer(fd);
    const Acad::ErrorStatus streamed = Stream(database, plan, writer);
    // The system's reason of a failed write (a full disk, a file too large) for the caller.
    if (writer.Error() != 0) errno = writer.Error();
    return streamed;
  };
  if (status == Acad::eOk) status = WriteAtomically(*path, write, backup);
  if (status != Acad::eOk) {
    EditorEvents::Fire("abortSave", DbName(database), [&](AcEditorReactor& r) { r.abortSave(&database); });
    return status;
  }
  database.m_fileName = fileName;
  database.m_lastSavedAsVersion = AcDbDatabase::kDrawingVersion;
  ObjectAccess::Table(database).SetChanged(false);
  EditorEvents::Fire("saveComplete", DbName(database) + " " + target,
                     [&](AcEditorReactor& r) { r.saveComplete(&database, fileName); });
  HeaderVariables::Of(&database).SetTitled(true);
  return Acad::eOk;
}

Acad::ErrorStatus DrawingContainer::WriteAtomically(const std::filesystem::path& path,
                                                    const std::function<Acad::ErrorStatus(int fd)>& write,
                                                    bool backup) {
  Acad::ErrorStatus status = Acad::eOk;
  const bool replaced = kvs::standin::ReplaceFile(
      path, [&](int fd) { return (status = write(fd)) == Acad::eOk; }, backup);
  if (replaced) return Acad::eOk;
  return status != Acad::eOk ? status : Acad::eFileAccessErr;
}

Acad::ErrorStatus DrawingContainer::Read(AcDbDatabase& database, const ACHAR* fileName) {
  const std::optional<std::filesystem::path> path = PathOf(fileName);
  if (!path) return Acad::eInvalidInput;
  if (auto injected = kvs::testing::faults().check("host.readDwgFile", Utf8(View(fileName))))
    return FaultStatus(*injected);
  if (!Replaceable(database)) return Acad::eDatabaseNotEmpty;
  FileBytes bytes;
  if (Acad::ErrorStatus status = ReadDrawingBytes(*path, bytes); status != Acad::eOk) return status;
  DrawingFile file;
  if (Acad::ErrorStatus status = DrawingFile::Parse(bytes.Span(), AcDbDatabase::kDrawingFormat, file);
      status != Acad::eOk)
    return status;
  // A trial read the heap cut short says nothing about the file.
  const std::uint64_t refusals = HostHeap::Instance().Refusals();
  if (Acad::ErrorStatus status = CheckHeader(database, file); status != Acad::eOk)
    return HostHeap::Instance().Refusals() != refusals ? Acad::eOutOfMemory : status;
  if (Acad::ErrorStatus status = Load(database, file); status != Acad::eOk) return status;
  ObjectAccess::Table(database).SetChanged(false);
  database.m_fileName = fileName;
  database.m_originalFileVersion = AcDbDatabase::kDrawingVersion;
  database.m_lastSavedAsVersion = AcDbDatabase::kDrawingVersion;
  return Acad::eOk;
}

bool DrawingContainer::Replaceable(AcDbDatabase& database) {
  ObjectTable& table = ObjectAccess::Table(database);
  if (table.Transactions()->numActiveTransactions() > 0 || table.OpenCount() > 0) return false;
  for (const AcDbStub* stub : table.StubsInOrder()) {
    const AcDbObject* object = stub->object;
    if (!object || stub->permanentlyErased) continue;
    if (!AcDbSymbolTable::cast(object) && !AcDbSymbolTableRecord::cast(object) && !AcDbDictionary::cast(object) &&
        !AcDbLayout::cast(object))
      return false;
  }
  return true;
}

// The header record read into a database-less scratch copy: the whole record must read, and each filed
// handle must name a live object of its expected class whose record reads.
Acad::ErrorStatus DrawingContainer::CheckHeader(AcDbDatabase& database, const DrawingFile& file) {
  AcDbMemoryDwgFiler filer(AcDb::kFileFiler, &database);
  RecordCodec::Decode(file.header.data(), file.header.size(), [](Adesk::UInt64) { return AcDbObjectId(); }, filer);
  HeaderVariables scratch(nullptr);
  if (scratch.ReadFrom(filer) != Acad::eOk) return Acad::eDamagedDrawing;
  for (const FiledId& filed : kFiledIds) {
    AcDbHandle handle;
    filer.readAcDbHandle(&handle);
    if (filer.filerStatus() != Acad::eOk) return Acad::eDamagedDrawing;
    if (filed.mayBeNull && handle.isNull()) continue;
    const DrawingFile::Object* entry = file.Find(handle.value());
    if (!entry) return Acad::eDamagedDrawing;
    if (Acad::ErrorStatus status = CheckFiledObject(database, file, *entry, filed.expected()); status != Acad::eOk)
      return status;
  }
  return filer.tell() == static_cast<Adesk::Int64>(filer.itemCount()) ? Acad::eOk : Acad::eDamagedDrawing;
}

// A trial of what Load makes of the entry: a live object of the class (or one derived from it) whose
// record reads. eOutOfMemory when the host heap refuses the trial object.
Acad::ErrorStatus DrawingContainer::CheckFiledObject(AcDbDatabase& database, const DrawingFile& file,
                                                     const DrawingFile::Object& entry, const AcRxClass* expected) {
  const AcRxClass* made = acrxFindAcRxClass(file.classes[entry.classIndex].name.c_str());
  if (entry.erased || !made || !expected || !made->isDerivedFrom(expected)) return Acad::eDamagedDrawing;
  AcRxObject* created = made->create();
  if (!created) return made->constructor() ? Acad::eOutOfMemory : Acad::eDamagedDrawing;
  AcDbObject* object = AcDbObject::cast(created);
  Acad::ErrorStatus status = Acad::eDamagedDrawing;
  if (object && !kvsKeptRecord(object)) {
    const RecordFiler::Resolve none = [](Adesk::UInt64) { return AcDbObjectId(); };
    RecordFiler filer(&database, none);
    filer.Start(entry.record, entry.items);
    if (object->dwgInFields(&filer) == Acad::eOk && filer.filerStatus() == Acad::eOk) status = Acad::eOk;
  }
  delete created;
  return status;
}

Acad::ErrorStatus DrawingContainer::Load(AcDbDatabase& database, const DrawingFile& file) {
  std::vector<const AcRxClass*> runTimeClasses;
  runTimeClasses.reserve(file.classes.size());
  for (const DrawingFile::Class& fileClass : file.classes)
    runTimeClasses.push_back(acrxFindAcRxClass(fileClass.name.c_str()));
  std::vector<MadeForm> forms(file.classes.size());
  std::vector<AcDbObject*> made;
  made.reserve(file.objects.size());
  for (const DrawingFile::Object& entry : file.objects) {
    MadeForm& form = forms[entry.classIndex];
    made.push_back(Make(file.classes[entry.classIndex], runTimeClasses[entry.classIndex], entry, form));
    if (made.back()) {
      Learn(form, *made.back());
      continue;
    }
    for (AcDbObject* object : made) delete object;
    return Acad::eOutOfMemory;
  }

  // What the database holds now stays alive beside the new objects until the read has succeeded. The
  // drawing's ids entry is taken as it stands (never built here), so it is overwritten, never rebuilt.
  DrawingIds& ids = DefaultDrawing::Entry(database);
  ObjectTable& table = ObjectAccess::Table(database);
  const Before before{ids, HeaderVariables::Of(&database), database.tilemode()};
  ObjectTable::Held held = table.Detach();
  table.Reserve(made.size());
  std::vector<AcDbStub*> stubs;
  stubs.reserve(made.size());
  // The table's slots fall apart from each other: each is asked for a few objects ahead of its use.
  constexpr std::size_t kAhead = 16;
  for (std::size_t i = 0; i < made.size(); ++i) {
    if (i + kAhead < made.size()) table.Prefetch(file.objects[i + kAhead].handle);
    stubs.push_back(table.AddAt(made[i], file.objects[i].handle));
  }
  const std::function<AcDbObjectId(Adesk::UInt64)> resolve = [&table](Adesk::UInt64 handle) {
    AcDbStub* stub = handle ? table.Find(handle) : nullptr;
    return stub ? ObjectAccess::Id(stub) : AcDbObjectId();
  };
  const HostHeap& heap = HostHeap::Instance();
  const std::uint64_t refusals = heap.Refusals();
  // A heap refusal while the objects file themselves in would leave an object as a proxy or with its
  // defaults: the read is undone instead.
  const auto undo = [&] {
    table.Restore(std::move(held));
    ids = before.ids;
    HeaderVariables::Of(&database) = before.header;
    database.setTilemode(before.tilemode);
    return Acad::eOutOfMemory;
  };

  // The header first, then dictionaries and xrecords: an object whose read looks named data up (the
  // drawing's own records under the named objects dictionary) then finds it, as it would in a drawing
  // paged in on demand, whatever the order of the file.
  AcDbMemoryDwgFiler header(AcDb::kFileFiler, &database);
  RecordCodec::Decode(file.header.data(), file.header.size(), resolve, header);
  HeaderVariables::Of(&database).ReadFrom(header);
  for (const FiledId& filed : kFiledIds) {
    AcDbHandle handle;
    header.readAcDbHandle(&handle);
    ids.*filed.member = resolve(handle.value());
  }
  RecordFiler filer(&database, resolve);
  const auto fill = [&](std::size_t i) {
    const MadeForm& form = forms[file.objects[i].classIndex];
    AcDbObject* object = Fill(filer, file, file.objects[i], made[i], form.kept, stubs[i], resolve);
    stubs[i]->object = object;
    ObjectAccess::MakeResidentClosed(*object, stubs[i]);
    ObjectAccess::SetErasedFlag(*object, file.objects[i].erased);
    return heap.Refusals() == refusals;
  };
  const auto named = [&](std::size_t i) { return forms[file.objects[i].classIndex].named; };
  if (heap.Refusals() != refusals) return undo();
  for (std::size_t i = 0; i < made.size(); ++i)
    if (named(i) && !fill(i)) return undo();
  // A record may name its own object (a custom object files the ids its data meets, its own among
  // them), whose slot was filled long before: each is asked for a few objects ahead of its record.
  for (std::size_t i = 0; i < made.size(); ++i) {
    if (i + kAhead < made.size()) table.Prefetch(file.objects[i + kAhead].handle);
    if (!named(i) && !fill(i)) return undo();
  }

  // The current dimension values are not filed: a read drawing starts with its current style's.
  if (!ids.dimstyle.isNull()) database.setDimstyleData(ids.dimstyle);
  if (heap.Refusals() != refusals) return undo();
  ObjectTable::Drop(std::move(held));
  return Acad::eOk;
}

}  // namespace kvs::standin::host
