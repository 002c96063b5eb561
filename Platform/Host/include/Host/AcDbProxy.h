// Stand-ins for objects a drawing holds but this host cannot load: zombies (the class is not
// registered) and proxies (the class is registered but its record could not be read).
//
// Implementation notes:
// - readDwgFile makes one of these in place of the object: AcDbZombieObject / AcDbZombieEntity when
//   the class dictionary does not know the class name, AcDbProxyObject / AcDbProxyEntity when the
//   class's dwgInFields answered any failure (301 among them). The entity forms stand for classes the
//   file lists as entities.
// - Each keeps the original class name, its parent as the file listed it, and the record's bytes as
//   read (ids inside are handles); saveAs writes them back under the original class name, byte for
//   byte. They file nothing else: their own dwgOutFields/dwgInFields are the base's.
// - Proxies answer isAProxy() true, zombies false (as every other object).
// - Tests make a proxy without a drawing with kvs::testing::host::makeProxy (Host/Testing/HostTesting.h).
#pragma once

#include <Host/AcDb.h>

#include <string>
#include <vector>

// What a zombie or proxy keeps of the object it stands for.
class KVS_HOST_API AcDbKeptRecord {
 public:
  virtual ~AcDbKeptRecord() = default;

  const ACHAR* originalClassName() const { return m_className.c_str(); }
  const ACHAR* originalParentClassName() const { return m_parentName.c_str(); }
  // The record's bytes in the container's typed encoding, exactly as read.
  const std::vector<unsigned char>& originalRecord() const { return m_record; }

  // Set once by the drawing reader.
  void kvsKeep(std::u16string className, std::u16string parentName, std::vector<unsigned char> record) {
    m_className = std::move(className);
    m_parentName = std::move(parentName);
    m_record = std::move(record);
  }

 private:
  std::u16string m_className;
  std::u16string m_parentName;
  std::vector<unsigned char> m_record;
};

// The object of a class this host does not know.
class KVS_HOST_API AcDbZombieObject : public AcDbObject, public AcDbKeptRecord {
 public:
  ACRX_DECLARE_MEMBERS(AcDbZombieObject)
  const AcDbKeptRecord* kvsKept() const override { return this; }
};

// The entity of a class this host does not know.
class KVS_HOST_API AcDbZombieEntity : public AcDbEntity, public AcDbKeptRecord {
 public:
  ACRX_DECLARE_MEMBERS(AcDbZombieEntity)
  const AcDbKeptRecord* kvsKept() const override { return this; }
};

// An object whose record its class could not read.
class KVS_HOST_API AcDbProxyObject : public AcDbObject, public AcDbKeptRecord {
 public:
  ACRX_DECLARE_MEMBERS(AcDbProxyObject)
  const AcDbKeptRecord* kvsKept() const override { return this; }
  bool isAProxy() const override { return true; }
};

// An entity whose record its class could not read.
class KVS_HOST_API AcDbProxyEntity : public AcDbEntity, public AcDbKeptRecord {
 public:
  ACRX_DECLARE_MEMBERS(AcDbProxyEntity)
  const AcDbKeptRecord* kvsKept() const override { return this; }
  bool isAProxy() const override { return true; }
};

// The kept record of a zombie or proxy; null for any other object.
inline const AcDbKeptRecord* kvsKeptRecord(const AcDbObject* object) {
  return object ? object->kvsKept() : nullptr;
}
