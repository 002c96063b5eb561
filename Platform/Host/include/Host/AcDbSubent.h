// The host's arrays of object ids, sub-entity ids and full sub-entity paths.
//
// Implementation notes: AcDbObjectIdArray keeps a logical length (the ids in use) inside a physical
// length (the room allocated). Appending to a full array grows it by the larger of the grow length and
// the logical length (the latter capped at 4096 ids), so long arrays grow geometrically. Indexing
// outside the logical length is misuse in tests (the first element answers in programs, or a null id
// when the array is empty).
#pragma once

#include <Host/AcDb.h>

#include <cstddef>

// An array of object ids with value semantics.
class KVS_HOST_API AcDbObjectIdArray {
 public:
  explicit AcDbObjectIdArray(int physicalLength = 0, int growLength = 8);
  AcDbObjectIdArray(const AcDbObjectIdArray& other);
  AcDbObjectIdArray& operator=(const AcDbObjectIdArray& other);
  ~AcDbObjectIdArray();

  int length() const { return m_logicalLength; }
  int logicalLength() const { return m_logicalLength; }
  int physicalLength() const { return m_physicalLength; }
  int growLength() const { return m_growLength; }
  bool isEmpty() const { return m_logicalLength == 0; }

  // Index of the appended id.
  int append(const AcDbObjectId& id);
  const AcDbObjectId& at(int index) const;
  AcDbObjectId& at(int index);
  const AcDbObjectId& operator[](int index) const { return at(index); }
  AcDbObjectId& operator[](int index) { return at(index); }
  const AcDbObjectId& first() const { return at(0); }
  const AcDbObjectId& last() const { return at(m_logicalLength - 1); }

  bool contains(const AcDbObjectId& id, int start = 0) const;
  // The index of the first occurrence at or after start; false when there is none.
  bool find(const AcDbObjectId& id, int& index, int start = 0) const;
  // Removes the element at the index, keeping the order of the others.
  AcDbObjectIdArray& removeAt(int index);
  // Removes the first occurrence at or after start; false when there is none.
  bool remove(const AcDbObjectId& id, int start = 0);
  AcDbObjectIdArray& removeAll() {
    m_logicalLength = 0;
    return *this;
  }

  // A physical length below the logical length cuts the array to it.
  AcDbObjectIdArray& setPhysicalLength(int length);
  // New elements are null ids; grows the physical length when needed.
  AcDbObjectIdArray& setLogicalLength(int length);
  // Values below 1 count as 1.
  AcDbObjectIdArray& setGrowLength(int length);

  const AcDbObjectId* asArrayPtr() const { return m_pItems; }

  bool operator==(const AcDbObjectIdArray& other) const;
  bool operator!=(const AcDbObjectIdArray& other) const { return !(*this == other); }

 private:
  AcDbObjectId* m_pItems = nullptr;
  int m_logicalLength = 0;
  int m_physicalLength = 0;
  int m_growLength = 8;
};

namespace AcDb {
// The kinds of sub-entity.
enum SubentType : int {
  kNullSubentType = 0,
  kFaceSubentType = 1,
  kEdgeSubentType = 2,
  kVertexSubentType = 3,
  kMlineSubentCache = 4,
  kClassSubentType = 5,
};
}  // namespace AcDb

// A sub-entity of one entity: its kind and an index (a graphics marker).
class KVS_HOST_API AcDbSubentId {
 public:
  AcDbSubentId() = default;
  AcDbSubentId(AcDb::SubentType type, Adesk::IntPtr index) : m_type(type), m_index(index) {}

  AcDb::SubentType type() const { return m_type; }
  void setType(AcDb::SubentType type) { m_type = type; }
  Adesk::IntPtr index() const { return m_index; }
  void setIndex(Adesk::IntPtr index) { m_index = index; }

  bool operator==(const AcDbSubentId& other) const { return m_type == other.m_type && m_index == other.m_index; }
  bool operator!=(const AcDbSubentId& other) const { return !(*this == other); }

 private:
  AcDb::SubentType m_type = AcDb::kNullSubentType;
  Adesk::IntPtr m_index = 0;
};

// A sub-entity reached through a path of object ids (the top object first, the entity that owns the
// sub-entity last).
class KVS_HOST_API AcDbFullSubentPath {
 public:
  AcDbFullSubentPath() = default;
  AcDbFullSubentPath(AcDb::SubentType type, Adesk::IntPtr index) : m_subentId(type, index) {}
  AcDbFullSubentPath(const AcDbObjectId& entity, AcDb::SubentType type, Adesk::IntPtr index);
  AcDbFullSubentPath(const AcDbObjectId& entity, const AcDbSubentId& subentId);
  AcDbFullSubentPath(const AcDbObjectIdArray& objectIds, const AcDbSubentId& subentId)
      : m_objectIds(objectIds), m_subentId(subentId) {}

  // Arrays of paths live on the host heap (the host hands them out; the receiver frees them with delete[]).
  static void* operator new[](std::size_t size) noexcept;
  static void operator delete[](void* block) noexcept;

  AcDbObjectIdArray& objectIds() { return m_objectIds; }
  const AcDbObjectIdArray& objectIds() const { return m_objectIds; }
  void objectIds(AcDbObjectIdArray& ids) const { ids = m_objectIds; }
  AcDbSubentId& subentId() { return m_subentId; }
  const AcDbSubentId& subentId() const { return m_subentId; }

  bool operator==(const AcDbFullSubentPath& other) const;
  bool operator!=(const AcDbFullSubentPath& other) const { return !(*this == other); }

 private:
  AcDbObjectIdArray m_objectIds;
  AcDbSubentId m_subentId;
};
