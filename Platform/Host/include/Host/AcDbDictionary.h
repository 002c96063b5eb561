// The host's dictionaries (the named-objects dictionary, extension dictionaries) and xrecords.
//
// Implementation notes:
// - Keys compare without case and keep their first spelling; entries keep the order they were set.
// - getAt answers eKeyNotFound (22) for a missing key; it is the fault point "host.dict.getAt" (keyed by
//   the key in UTF-8). setAt is the fault point "host.dict.setAt" (same key); it needs the dictionary
//   open for write (eNotOpenForWrite), makes a new object resident (left open for write by the caller),
//   sets its owner to the dictionary, and replaces an entry of the same key (the old object is erased
//   when it can be opened for write).
// - An object's extension dictionary: createExtensionDictionary needs the object open for write and
//   resident (eNotOpenForWrite); it answers eAlreadyInDb when the object has one already.
// - An xrecord keeps a copy of its chain (kvsCopyRbChain, Host/AcDbXdata.h). rbChain hands out a new
//   copy on the host heap, to be freed with acutRelRb.
#pragma once

#include <Host/AcDb.h>

#include <string>
#include <vector>

class AcDbDictionary;
namespace kvs::standin::host {
class DefaultDrawing;
}

// An iterator over a dictionary's entries in their order; a snapshot taken when made.
class KVS_HOST_API AcDbDictionaryIterator {
 public:
  virtual ~AcDbDictionaryIterator() = default;
  const ACHAR* name() const;
  AcDbObjectId objectId() const;
  Acad::ErrorStatus getObject(AcDbObject*& object, AcDb::OpenMode mode) const;
  bool done() const;
  bool next();

 private:
  friend class AcDbDictionary;
  struct Entry {
    std::u16string key;
    AcDbObjectId id;
  };
  explicit AcDbDictionaryIterator(std::vector<Entry> entries) : m_entries(std::move(entries)) {}
  std::vector<Entry> m_entries;
  std::size_t m_pos = 0;
};

class KVS_HOST_API AcDbDictionary : public AcDbObject {
 public:
  ACRX_DECLARE_MEMBERS(AcDbDictionary)
  Acad::ErrorStatus getAt(const ACHAR* key, AcDbObject*& object, AcDb::OpenMode mode) const;
  Acad::ErrorStatus getAt(const ACHAR* key, AcDbObjectId& id) const;
  // The key of an entry's id; eKeyNotFound when the id is not in the dictionary. The text is valid
  // while the dictionary is open and unchanged.
  Acad::ErrorStatus nameAt(AcDbObjectId id, const ACHAR*& key) const;
  bool has(const ACHAR* key) const;
  bool has(AcDbObjectId id) const;
  Adesk::UInt32 numEntries() const;
  // eInvalidInput for a null object or an empty key.
  [[nodiscard]] Acad::ErrorStatus setAt(const ACHAR* key, AcDbObject* object, AcDbObjectId& id);
  // Takes the entry out (the object stays in the database); needs write access; 22 when missing.
  Acad::ErrorStatus remove(const ACHAR* key);
  Acad::ErrorStatus remove(const ACHAR* key, AcDbObjectId& id);
  Acad::ErrorStatus remove(AcDbObjectId id);
  // The caller deletes the iterator.
  AcDbDictionaryIterator* newIterator() const;

  std::function<void()> kvsSnapshot() override;
  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
  // DXF: "100 AcDbDictionary", 280 0, 281 1, then each entry as 3 its key and 350 its id. Reading
  // replaces the entries (the objects are not touched); a key without its id is unreadable.
  Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
  Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;

 private:
  friend class kvs::standin::host::DefaultDrawing;
  std::ptrdiff_t Find(const ACHAR* key) const;
  std::vector<AcDbDictionaryIterator::Entry> m_entries;
};

// A record of typed values (a result-buffer chain) kept in a dictionary.
class KVS_HOST_API AcDbXrecord : public AcDbObject {
 public:
  ACRX_DECLARE_MEMBERS(AcDbXrecord)
  AcDbXrecord();
  ~AcDbXrecord() override;
  // A copy of the chain (null for an empty record); see the notes at the top.
  Acad::ErrorStatus rbChain(resbuf** chain, AcDbDatabase* database = nullptr) const;
  // Replaces the data with a copy of the chain; needs write access once resident. A 310 (binary)
  // chunk over 127 bytes answers eInvalidInput and changes nothing.
  [[nodiscard]] Acad::ErrorStatus setFromRbChain(const resbuf& chain, AcDbDatabase* database = nullptr);
  bool isXlateReferences() const { return true; }

  std::function<void()> kvsSnapshot() override;
  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
  // DXF: "100 AcDbXrecord", 280 1, then the chain's groups. Reading takes every group up to the end of
  // the object's groups as the new chain; a chain setFromRbChain refuses is unreadable.
  Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
  Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;

 private:
  resbuf* m_pChain = nullptr;  // owned copy
};

// The extension dictionary of an object and the named-objects dictionary are declared on AcDbObject
// and AcDbDatabase (Host/AcDb.h): createExtensionDictionary, extensionDictionary,
// releaseExtensionDictionary, getNamedObjectsDictionary, namedObjectsDictionaryId.
