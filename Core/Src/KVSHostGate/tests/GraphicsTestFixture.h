// Transient graphics test fixture: the event bridge fixture with a host document open and the graphics
// container class registered, and helpers over the current container and the transient journal.
#pragma once

#include "BridgeHostFixture.h"
#include "GraphicsManager/KvDbGraphicsContainer3.h"
#include "GraphicsManager/KvGraphicsContainerManager.h"

#include <Host/AcEd.h>
#include <Host/Testing/HostTesting.h>
#include <Windows/Testing/Journal.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kvs::testing::gate {

// A list of count points along X from x0.
inline kvsGeomEntArray Points(int count, double x0 = 0.0) {
  kvsGeomEntArray list;
  for (int i = 0; i < count; ++i) list.Add(KvsEntityGeometry(KvGePoint3d(x0 + i, 0.0, 0.0)));
  return list;
}

// A displayed object with a fixed display list: entry i draws one point at x = 100 + entry id.
class ShownObject : public IKvDisplayedObject {
 public:
  explicit ShownObject(std::vector<KvsDisplayEntry> entries) : m_entries(std::move(entries)) {}
  HRESULT GetDisplayList(KvsArray<KvsDisplayEntry>& entries) override {
    entries.RemoveAll();
    for (const KvsDisplayEntry& entry : m_entries) entries.Add(entry);
    return S_OK;
  }
  HRESULT GetEntryGeometry(std::int32_t entryId, kvsGeomEntArray& list) override {
    list.Append(Points(1, 100.0 + entryId));
    return S_OK;
  }

 private:
  std::vector<KvsDisplayEntry> m_entries;
};

class GraphicsTest : public BridgeTest {
 protected:
  void SetUp() override {
    BridgeTest::SetUp();
    m_document = kvs::testing::host::openDocument();
    ASSERT_NE(m_document, nullptr);
    KvDbGraphicsContainer3::rxInit();  // the transient journal names the container by its class
    kvs::testing::journal("host.transient").clear();
  }
  void TearDown() override {
    Manager().DropAllContainers();
    KvDbGraphicsContainer3::rxUninit();
    if (m_document) kvs::testing::host::closeDocument(m_document);
    BridgeTest::TearDown();
  }

  static KvGraphicsContainerManager& Manager() { return *gpKvGraphicsContainerManager; }
  static KvDbGraphicsContainer3* Container() { return Manager().GetContainer(false); }
  // The ids of the current container's items in order; empty without a container.
  static std::vector<std::uint32_t> ItemIds() {
    std::vector<std::uint32_t> ids;
    if (KvDbGraphicsContainer3* container = Container())
      for (const KvGraphicsItem& item : container->Items()) ids.push_back(item.id);
    return ids;
  }
  static std::vector<std::string> Transients() { return kvs::testing::journal("host.transient").lines(); }
  static void SetVariable(const ACHAR* name, int value) {
    resbuf buffer{};
    buffer.restype = RTSHORT;
    buffer.resval.rint = static_cast<Adesk::Int16>(value);
    ASSERT_EQ(acedSetVar(name, &buffer), RTNORM);
  }

  AcApDocument* m_document = nullptr;
};

}  // namespace kvs::testing::gate
