// The id map of a deep clone: which object (key) became which (value) in the destination database.
//
// Implementation notes:
// - Pairs keep the order they were assigned in; a key is held once (assigning it again replaces its
//   pair).
// - A pair is cloned when its value is a new copy of the key's object, and not cloned when the key
//   was mapped onto an object the destination holds already (its tables, spaces, a record of the same
//   name). Primary pairs are the objects asked for; owned and referenced objects are not primary.
//   isOwnerXlated turns true once the clone's ids were translated.
#pragma once

#include <Host/AcDb.h>

#include <cstddef>
#include <unordered_map>
#include <vector>

namespace AcDb {
// Why objects are cloned (the host's numbers).
enum DeepCloneType : int {
  kDcCopy = 0,
  kDcExplode = 1,
  kDcBlock = 2,
  kDcXrefBind = 3,
  kDcSymTableMerge = 4,
  kDcInsert = 6,
  kDcWblock = 7,
  kDcObjects = 8,
  kDcXrefInsert = 9,
  kDcInsertCopy = 10,
  kDcWblkObjects = 11,
};
}  // namespace AcDb

class KVS_HOST_API AcDbIdPair {
 public:
  AcDbIdPair() = default;
  AcDbIdPair(AcDbObjectId key, AcDbObjectId value, bool isCloned, bool isPrimary = false,
             bool isOwnerXlated = false)
      : m_key(key), m_value(value), m_cloned(isCloned), m_primary(isPrimary), m_translated(isOwnerXlated) {}

  AcDbObjectId key() const { return m_key; }
  AcDbObjectId value() const { return m_value; }
  bool isCloned() const { return m_cloned; }
  bool isPrimary() const { return m_primary; }
  bool isOwnerXlated() const { return m_translated; }
  void setKey(AcDbObjectId key) { m_key = key; }
  void setValue(AcDbObjectId value) { m_value = value; }
  void setIsCloned(bool cloned) { m_cloned = cloned; }
  void setIsPrimary(bool primary) { m_primary = primary; }
  void setIsOwnerXlated(bool translated) { m_translated = translated; }

 private:
  AcDbObjectId m_key, m_value;
  bool m_cloned = false, m_primary = false, m_translated = false;
};

class KVS_HOST_API AcDbIdMapping {
 public:
  AcDbIdMapping() = default;

  // Adds the pair, or replaces the pair of its key.
  Acad::ErrorStatus assign(const AcDbIdPair& pair);
  // Fills the pair of pair.key(); false (pair unchanged) when the key is not mapped.
  bool compute(AcDbIdPair& pair) const;
  // Replaces the pair of the key; false when the key is not mapped.
  bool change(const AcDbIdPair& pair);
  // Removes the key's pair; false when the key is not mapped.
  bool del(AcDbObjectId key);

  AcDb::DeepCloneType deepCloneContext() const { return m_context; }
  Acad::ErrorStatus destDb(AcDbDatabase*& database) const;
  [[nodiscard]] Acad::ErrorStatus setDestDb(AcDbDatabase* database);
  Acad::ErrorStatus origDb(AcDbDatabase*& database) const;

  std::size_t kvsCount() const { return m_pairs.size(); }
  const AcDbIdPair& kvsPairAt(std::size_t index) const { return m_pairs[index]; }
  // The stand-in's clone sets the context and the source database.
  void kvsSetContext(AcDb::DeepCloneType context) { m_context = context; }
  void kvsSetOrigDb(AcDbDatabase* database) { m_origDb = database; }

 private:
  std::vector<AcDbIdPair> m_pairs;
  std::unordered_map<AcDbObjectId, std::size_t> m_index;
  AcDb::DeepCloneType m_context = AcDb::kDcCopy;
  AcDbDatabase* m_origDb = nullptr;
  AcDbDatabase* m_destDb = nullptr;
};

// Walks a map's pairs in the order they were assigned (pairs assigned meanwhile are walked too).
class KVS_HOST_API AcDbIdMappingIter {
 public:
  explicit AcDbIdMappingIter(const AcDbIdMapping& map) : m_map(map) {}
  void start() { m_index = 0; }
  bool done() const { return m_index >= m_map.kvsCount(); }
  bool next() {
    ++m_index;
    return !done();
  }
  // false once done.
  bool getMap(AcDbIdPair& pair) const {
    if (done()) return false;
    pair = m_map.kvsPairAt(m_index);
    return true;
  }

 private:
  const AcDbIdMapping& m_map;
  std::size_t m_index = 0;
};
