// Dimension associativity container test fixture: the dimension adapter's drawing (a rotated host
// dimension bound to an adapter over a TestDimension), the container and marker classes registered, a
// native gate of the test's own, an association-object double, and what a test needs to attach, open
// and file containers.
#pragma once

#include "AssocObjectDouble.h"
#include "Dimensions/DimAssocContainers.h"
#include "Dimensions/DimAssocIdMaps.h"
#include "Dimensions/KvDbContainer2.h"
#include "Dimensions/KvDbMarker.h"
#include "Documents/CKvDocumentManager.h"
#include "EventsCaller/CEventsCaller.h"
#include "IGate/CKvNativeGate.h"
#include "KvDbDimensionTestFixture.h"

#include <Host/AcDbDictionary.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <Windows/Testing/Faults.h>

#include <gtest/gtest.h>

#include <KvTyp/KvTypStream.h>

#include <functional>
#include <optional>
#include <vector>

namespace kvs::testing::gate {

class DimContainerTest : public DbDimensionTest {
 protected:
  void SetUp() override {
    DbDimensionTest::SetUp();
    KvDbContainer2::rxInit();
    KvDbMarker::rxInit();
    m_assoc = new AssocObjectDouble;
    m_assoc->m_ID = NewWorkId();
  }
  void TearDown() override {
    kvs::testing::faults().clear();
    kvs::testing::kvtyp::objManager().setModeWord(0);
    ClearDimAssocContainers();
    gEventsCaller.m_assocRefreshDbs.Remove(m_db);
    // A container's read makes its drawing's platform document current for the read.
    gKvDocManager.DropDocument(m_db);
    m_assoc = nullptr;
    DbDimensionTest::TearDown();
  }

  IKvObject* Assoc() const { return static_cast<IKvObject*>(static_cast<IKvDbObject*>(m_assoc.p)); }

  // Attaches the association object to the host dimension open in the mode (write by default).
  HRESULT Attach(IKvObject* association, bool create = true, AcDb::OpenMode mode = AcDb::kForWrite,
                 const AcDbObjectId& dimId = AcDbObjectId()) {
    AcDbObject* object = nullptr;
    EXPECT_EQ(acdbOpenObject(object, dimId.isNull() ? m_dimId : dimId, mode), Acad::eOk);
    const HRESULT hr = KvAttachDimAssocContainer(AcDbDimension::cast(object), association, KVS_DIM_ASSOC_ENTRY, create);
    object->close();
    return hr;
  }

  // The object under the entry of the dimension's extension dictionary; null when there is none.
  static AcDbObjectId EntryOf(const AcDbObjectId& dimId) {
    AcDbObject* object = nullptr;
    if (acdbOpenObject(object, dimId, AcDb::kForRead) != Acad::eOk) return {};
    const AcDbObjectId dictionaryId = object->extensionDictionary();
    object->close();
    AcDbDictionary* dictionary = nullptr;
    if (dictionaryId.isNull() || acdbOpenObject(dictionary, dictionaryId, AcDb::kForRead) != Acad::eOk) return {};
    AcDbObjectId id;
    dictionary->getAt(KVS_DIM_ASSOC_ENTRY, id);
    dictionary->close();
    return id;
  }
  static bool HasDictionary(const AcDbObjectId& dimId) {
    AcDbObject* object = nullptr;
    if (acdbOpenObject(object, dimId, AcDb::kForRead) != Acad::eOk) return false;
    const bool has = !object->extensionDictionary().isNull();
    object->close();
    return has;
  }

  // The container of the id opened in the mode and handed to use, then closed.
  template <class Use>
  static void WithContainer(const AcDbObjectId& id, AcDb::OpenMode mode, Use use) {
    AcDbObject* object = nullptr;
    ASSERT_EQ(acdbOpenObject(object, id, mode, true), Acad::eOk);
    KvDbContainer2* container = KvDbContainer2::cast(object);
    EXPECT_NE(container, nullptr);
    if (container) use(container);
    object->close();
  }

  // Both maps' answers for the pair.
  static bool Linked(const AcDbObjectId& containerId, const AcDbObjectId& dimId) {
    AcDbObjectId dimension, container;
    return gContainerToDimIds.Lookup(containerId, dimension) && dimension == dimId &&
           gDimToContainerIds.Lookup(dimId, container) && container == containerId;
  }
  static bool Registered(const AcDbObjectId& containerId, AcDbDatabase* database) {
    return DimAssocContainersOf(database).contains(containerId);
  }

  static std::vector<AcDbObjectId> IdsOf(const AcDbObjectIdArray& ids) {
    return std::vector<AcDbObjectId>(ids.asArrayPtr(), ids.asArrayPtr() + ids.length());
  }
  // The double's own stream bytes.
  static std::vector<BYTE> StreamBytes(AssocObjectDouble& object) {
    KvsStreamPtr stream;
    EXPECT_EQ(kvsCreateStream(stream), S_OK);
    EXPECT_EQ(object.write(stream.p), S_OK);
    const BYTE* data = stream->getStreamData(0);
    return std::vector<BYTE>(data, data + stream->getStreamDataSize(0));
  }
  // A container record: a new container's base fields, the marker, the class id, the byte count (length
  // when given) and, unless it is 0, the bytes, the id count (count when given) and the ids.
  static void WriteRecord(AcDbMemoryDwgFiler& filer, double marker, const GUID& classId, const std::vector<BYTE>& bytes,
                          const std::vector<AcDbObjectId>& ids, std::optional<Adesk::Int32> length = {},
                          std::optional<Adesk::Int32> count = {}) {
    KvDbContainer2 probe;
    static_cast<AcDbObject&>(probe).AcDbObject::dwgOutFields(&filer);
    filer.writeDouble(marker);
    filer.writeBytes(&classId, sizeof classId);
    const Adesk::Int32 n = length.value_or(static_cast<Adesk::Int32>(bytes.size()));
    filer.writeInt32(n);
    if (n != 0) {
      filer.writeBytes(bytes.data(), bytes.size());
      filer.writeInt32(count.value_or(static_cast<Adesk::Int32>(ids.size())));
      for (const AcDbObjectId& id : ids) filer.writeSoftPointerId(id);
    }
    filer.rewind();
  }

  MObjPtr<AssocObjectDouble> m_assoc;
  CKvNativeGate m_gate;
};

}  // namespace kvs::testing::gate
