// Saving a drawing database to a file in the container format and reading it back.
#include "container/DrawingContainer.h"

#include "container/RecordCodec.h"
#include "db/DatabaseRegistry.h"
#include "db/HeaderVariables.h"
#include "db/ObjectAccess.h"
#include "editor/EditorEvents.h"
#include "tables/DefaultDrawing.h"
#include "tables/HostNames.h"

#include <Host/AcDbDictionary.h>
#include <Host/AcDbProxy.h>
#include <Host/AcDbSymbolTables.h>
#include <Windows/Kernel.h>
#include <Windows/Testing/Faults.h>

#include <unistd.h>

#include <fstream>
#include <iterator>

namespace kvs::standin::host {

namespace {

// The drawing ids filed in the header record, in this order.
AcDbObjectId DrawingIds::*const kFiledIds[] = {
    &DrawingIds::layerTable, &DrawingIds::linetypeTable, &DrawingIds::textStyleTable, &DrawingIds::regAppTable,
    &DrawingIds::blockTable, &DrawingIds::namedObjects,  &DrawingIds::layerZero,      &DrawingIds::byBlock,
    &DrawingIds::byLayer,    &DrawingIds::continuous,    &DrawingIds::standardStyle,  &DrawingIds::modelSpace,
    &DrawingIds::paperSpace, &DrawingIds::clayer,        &DrawingIds::celtype,        &DrawingIds::textstyle,
    &DrawingIds::dimStyleTable, &DrawingIds::standardDimStyle, &DrawingIds::dimstyle,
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

bool ReadWholeFile(const std::filesystem::path& path, std::vector<unsigned char>& bytes) {
  std::ifstream stream(path, std::ios::binary);
  if (!stream) return false;
  bytes.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
  return !stream.bad();
}

// A zombie or proxy of the form the file's class asks for.
template <class ObjectForm, class EntityForm>
AcDbObject* MakeKept(const DrawingFile::Class& fileClass, const DrawingFile::Object& entry) {
  AcDbObject* object = fileClass.entity ? static_cast<AcDbObject*>(new EntityForm) : new ObjectForm;
  if (object) dynamic_cast<AcDbKeptRecord*>(object)->kvsKeep(fileClass.name, fileClass.parent, entry.record);
  return object;
}

// The object of an entry: made by its class, a zombie for an unknown class, a proxy for a class that
// makes no database object. Null when the host heap fails.
AcDbObject* Make(const DrawingFile::Class& fileClass, const DrawingFile::Object& entry) {
  const AcRxClass* aClass = acrxFindAcRxClass(fileClass.name.c_str());
  if (!aClass) return MakeKept<AcDbZombieObject, AcDbZombieEntity>(fileClass, entry);
  AcRxObject* made = aClass->create();
  if (AcDbObject* object = AcDbObject::cast(made)) {
    // A file naming a zombie or proxy class itself: its record is kept as read, like any other's.
    if (auto* kept = dynamic_cast<AcDbKeptRecord*>(object))
      kept->kvsKeep(fileClass.name, fileClass.parent, entry.record);
    return object;
  }
  if (!made && aClass->constructor()) return nullptr;  // the constructor's heap refused
  delete made;
  return MakeKept<AcDbProxyObject, AcDbProxyEntity>(fileClass, entry);
}

// Fills a made object from its record; answers the object to keep: itself, or a proxy when its class
// could not read the record (the failed object is deleted). The proxy is not made when the host heap
// fails; the object is then kept as far as it was read.
AcDbObject* Fill(AcDbDatabase& database, const DrawingFile& file, const DrawingFile::Object& entry, AcDbObject* object,
                 const std::function<AcDbObjectId(Adesk::UInt64)>& resolve) {
  object->setOwnerId(resolve(entry.owner));
  if (kvsKeptRecord(object)) return object;
  AcDbMemoryDwgFiler filer(AcDb::kFileFiler, &database);
  RecordCodec::Decode(entry.record.data(), entry.record.size(), resolve, filer);
  const Acad::ErrorStatus status = object->dwgInFields(&filer);
  if (status == Acad::eOk && filer.filerStatus() == Acad::eOk) return object;
  AcDbObject* proxy = MakeKept<AcDbProxyObject, AcDbProxyEntity>(file.classes[entry.classIndex], entry);
  if (!proxy) return object;
  delete object;
  proxy->setOwnerId(resolve(entry.owner));
  return proxy;
}

}  // namespace

Acad::ErrorStatus DrawingContainer::Save(AcDbDatabase& database, const ACHAR* fileName, bool backup, int format) {
  const std::optional<std::filesystem::path> path = PathOf(fileName);
  if (!path) return Acad::eInvalidInput;
  if (format != AcDbDatabase::kDrawingFormat) return Acad::eBadDrawingVersion;
  const std::string target = Utf8(View(fileName));
  EditorEvents::Fire("beginSave", DbName(database) + " " + target,
                     [&](AcEditorReactor& r) { r.beginSave(&database, fileName); });
  Acad::ErrorStatus status = Acad::eOk;
  if (auto injected = kvs::testing::faults().check("host.saveAs", target)) status = FaultStatus(*injected);
  DrawingFile file;
  if (status == Acad::eOk) status = Collect(database, file);
  if (status == Acad::eOk) status = WriteAtomically(*path, file.Serialise(), backup);
  if (status != Acad::eOk) {
    EditorEvents::Fire("abortSave", DbName(database), [&](AcEditorReactor& r) { r.abortSave(&database); });
    return status;
  }
  database.m_fileName = fileName;
  database.m_lastSavedAsVersion = AcDbDatabase::kDrawingFormat;
  EditorEvents::Fire("saveComplete", DbName(database) + " " + target,
                     [&](AcEditorReactor& r) { r.saveComplete(&database, fileName); });
  HeaderVariables::Of(&database).SetTitled(true);
  return Acad::eOk;
}

Acad::ErrorStatus DrawingContainer::Collect(AcDbDatabase& database, DrawingFile& file) {
  file.format = AcDbDatabase::kDrawingFormat;
  const DrawingIds ids = DefaultDrawing::Of(database);
  AcDbMemoryDwgFiler header(AcDb::kFileFiler, &database);
  HeaderVariables::Of(&database).WriteTo(header);
  for (AcDbObjectId DrawingIds::*member : kFiledIds)
    header.writeAcDbHandle(RecordCodec::HandleOf(ids.*member, &database));
  if (header.filerStatus() != Acad::eOk) return header.filerStatus();
  RecordCodec::Encode(header, &database, file.header);

  std::unordered_map<std::u16string, std::size_t> classIndex;
  // By the table's stubs, not by handle number: a drawing read may leave wide gaps between handles.
  for (const AcDbStub* stub : ObjectAccess::Table(database).StubsInOrder()) {
    if (!stub->object || stub->permanentlyErased) continue;
    if (Acad::ErrorStatus status = CollectObject(database, *stub->object, file, classIndex); status != Acad::eOk)
      return status;
  }
  return Acad::eOk;
}

Acad::ErrorStatus DrawingContainer::CollectObject(AcDbDatabase& database, AcDbObject& object, DrawingFile& file,
                                                  std::unordered_map<std::u16string, std::size_t>& classIndex) {
  DrawingFile::Object& entry = file.objects.emplace_back();
  AcDbHandle handle;
  object.getAcDbHandle(handle);
  entry.handle = handle.value();
  entry.owner = RecordCodec::HandleOf(object.ownerId(), &database);
  entry.erased = object.isErased();

  DrawingFile::Class fileClass;
  fileClass.entity = AcDbEntity::cast(&object) != nullptr;
  if (const AcDbKeptRecord* kept = kvsKeptRecord(&object)) {
    fileClass.name = kept->originalClassName();
    fileClass.parent = kept->originalParentClassName();
    entry.record = kept->originalRecord();
  } else {
    fileClass.name = ClassName(object.isA());
    fileClass.parent = ClassName(object.isA()->myParent());
    // An object nobody has open is opened for read around its filing.
    AcDbObject* opened = nullptr;
    if (!object.isReadEnabled()) {
      const Acad::ErrorStatus status = ObjectAccess::Open(opened, object.objectId(), AcDb::kForRead, true);
      if (status != Acad::eOk) return status;
    }
    AcDbMemoryDwgFiler filer(AcDb::kFileFiler, &database);
    Acad::ErrorStatus status = object.dwgOutFields(&filer);
    if (opened) ObjectAccess::Close(*opened);
    if (status == Acad::eOk) status = filer.filerStatus();
    if (status != Acad::eOk) return status;
    RecordCodec::Encode(filer, &database, entry.record);
  }
  entry.className = fileClass.name;
  if (classIndex.emplace(fileClass.name, file.classes.size()).second) file.classes.push_back(std::move(fileClass));
  return Acad::eOk;
}

Acad::ErrorStatus DrawingContainer::WriteAtomically(const std::filesystem::path& path,
                                                    const std::vector<unsigned char>& bytes, bool backup) {
  std::filesystem::path temporary = path;
  temporary += ".saving-" + std::to_string(getpid());
  {
    std::ofstream stream(temporary, std::ios::binary | std::ios::trunc);
    if (stream) stream.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    stream.close();
    if (!stream) {
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      return Acad::eFileAccessErr;
    }
  }
  std::error_code error;
  if (backup && std::filesystem::exists(path, error))
    std::filesystem::rename(path, std::filesystem::path(path).replace_extension(".bak"), error);
  if (!error) std::filesystem::rename(temporary, path, error);
  if (!error) return Acad::eOk;
  std::filesystem::remove(temporary, error);
  return Acad::eFileAccessErr;
}

Acad::ErrorStatus DrawingContainer::Read(AcDbDatabase& database, const ACHAR* fileName) {
  const std::optional<std::filesystem::path> path = PathOf(fileName);
  if (!path) return Acad::eInvalidInput;
  if (auto injected = kvs::testing::faults().check("host.readDwgFile", Utf8(View(fileName))))
    return FaultStatus(*injected);
  if (!Replaceable(database)) return Acad::eDatabaseNotEmpty;
  std::vector<unsigned char> bytes;
  if (!ReadWholeFile(*path, bytes)) return Acad::eFileAccessErr;
  DrawingFile file;
  if (Acad::ErrorStatus status = DrawingFile::Parse(bytes, AcDbDatabase::kDrawingFormat, file); status != Acad::eOk)
    return status;
  if (Acad::ErrorStatus status = CheckHeader(database, file); status != Acad::eOk) return status;
  if (Acad::ErrorStatus status = Load(database, file); status != Acad::eOk) return status;
  database.m_fileName = fileName;
  database.m_originalFileVersion = static_cast<int>(file.format);
  database.m_lastSavedAsVersion = static_cast<int>(file.format);
  return Acad::eOk;
}

bool DrawingContainer::Replaceable(AcDbDatabase& database) {
  ObjectTable& table = ObjectAccess::Table(database);
  if (table.Transactions()->numActiveTransactions() > 0 || table.OpenCount() > 0) return false;
  for (const AcDbStub* stub : table.StubsInOrder()) {
    const AcDbObject* object = stub->object;
    if (!object || stub->permanentlyErased) continue;
    if (!AcDbSymbolTable::cast(object) && !AcDbSymbolTableRecord::cast(object) && !AcDbDictionary::cast(object))
      return false;
  }
  return true;
}

// The header record read into a database-less scratch copy: the whole record must read.
Acad::ErrorStatus DrawingContainer::CheckHeader(AcDbDatabase& database, const DrawingFile& file) {
  AcDbMemoryDwgFiler filer(AcDb::kFileFiler, &database);
  RecordCodec::Decode(file.header.data(), file.header.size(), [](Adesk::UInt64) { return AcDbObjectId(); }, filer);
  HeaderVariables scratch(nullptr);
  if (scratch.ReadFrom(filer) != Acad::eOk) return Acad::eDamagedDrawing;
  AcDbHandle handle;
  for (std::size_t i = 0; i < std::size(kFiledIds); ++i) filer.readAcDbHandle(&handle);
  return filer.filerStatus() == Acad::eOk && filer.tell() == static_cast<Adesk::Int64>(filer.itemCount())
             ? Acad::eOk
             : Acad::eDamagedDrawing;
}

Acad::ErrorStatus DrawingContainer::Load(AcDbDatabase& database, const DrawingFile& file) {
  std::vector<AcDbObject*> made;
  made.reserve(file.objects.size());
  for (const DrawingFile::Object& entry : file.objects) {
    made.push_back(Make(file.classes[entry.classIndex], entry));
    if (made.back()) continue;
    for (AcDbObject* object : made) delete object;
    return Acad::eOutOfMemory;
  }

  // The drawing's ids entry is taken before the old objects go, so it is overwritten, never rebuilt.
  DrawingIds& ids = DefaultDrawing::Of(database);
  ObjectTable& table = ObjectAccess::Table(database);
  table.Clear();
  std::vector<AcDbStub*> stubs;
  stubs.reserve(made.size());
  for (std::size_t i = 0; i < made.size(); ++i) stubs.push_back(table.AddAt(made[i], file.objects[i].handle));
  const std::function<AcDbObjectId(Adesk::UInt64)> resolve = [&table](Adesk::UInt64 handle) {
    AcDbStub* stub = handle ? table.Find(handle) : nullptr;
    return stub ? ObjectAccess::Id(stub) : AcDbObjectId();
  };

  for (std::size_t i = 0; i < made.size(); ++i) {
    AcDbObject* object = Fill(database, file, file.objects[i], made[i], resolve);
    stubs[i]->object = object;
    ObjectAccess::MakeResident(*object, stubs[i]);
    ObjectAccess::SetErasedFlag(*object, file.objects[i].erased);
    ObjectAccess::SetModified(*object, false);
    ObjectAccess::Close(*object);
  }

  AcDbMemoryDwgFiler header(AcDb::kFileFiler, &database);
  RecordCodec::Decode(file.header.data(), file.header.size(), resolve, header);
  HeaderVariables::Of(&database).ReadFrom(header);
  for (AcDbObjectId DrawingIds::*member : kFiledIds) {
    AcDbHandle handle;
    header.readAcDbHandle(&handle);
    ids.*member = resolve(handle.value());
  }
  return Acad::eOk;
}

}  // namespace kvs::standin::host
