// The snapshot rule over the host's reactor registries: a reactor added during an event misses it, one
// removed during it is not called, one that removes itself is called once.
#include "HostTestObjects.h"

#include <Host/AcAp.h>
#include <Host/AcDb.h>
#include <Host/AcEd.h>
#include <Host/AcEdReactor.h>
#include <Host/Testing/HostTesting.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace {
namespace KVS_UNITY_ID {

// One reactor of every registry: each registry's event below counts as one hit.
struct Probe : AcEditorReactor, AcApDocManagerReactor, AcDbDatabaseReactor, AcTransactionReactor {
  int hits = 0;
  std::function<void()> hook;  // runs once, at the first hit after it is set
  void Hit() {
    ++hits;
    if (auto run = std::exchange(hook, nullptr)) run();
  }
  void sysVarChanged(const ACHAR*, bool) override { Hit(); }
  void documentActivated(AcApDocument*) override { Hit(); }
  void headerSysVarChanged(const AcDbDatabase*, const ACHAR*, bool) override { Hit(); }
  void transactionStarted(int&, AcTransactionManager*) override { Hit(); }
};

// A persistent reactor standing for a probe: the erase notifications it hears are the probe's hits.
class ProbeObject : public AcDbObject {
 public:
  explicit ProbeObject(Probe* probe) : m_probe(probe) {}
  void erased(const AcDbObject*, Adesk::Boolean) override { m_probe->Hit(); }

 private:
  Probe* m_probe;
};

struct Registry {
  const char* name;
  std::function<void(Probe*)> add, remove;
  std::function<void()> fire;  // one event to every reactor listed
};

TEST(ReactorSnapshot, AddedMissRemovedSkipSelfRemovedOnceInEveryRegistry) {
  AcApDocument* first = kvs::testing::host::openDocument();
  AcApDocument* second = kvs::testing::host::openDocument();
  AcDbDatabase* db = second->database();
  bool toFirst = true;
  // The persistent row: reactors of one object, each a database object standing for its probe; the
  // event is the object's erase or unerase, during which it is open for write.
  kvs::testing::host::setDocumentWriteLocks(second, 1);
  const AcDbObjectId followed = kvs::testing::host::AddClosed(db, new kvs::testing::host::ValueObject);
  AcDbObject* followedOpen = nullptr;  // while its event runs
  std::map<Probe*, AcDbObjectId> probeObjects;
  const auto withFollowed = [&](Probe* p, Acad::ErrorStatus (AcDbObject::*change)(AcDbObjectId)) {
    AcDbObjectId& id = probeObjects[p];
    if (id.isNull()) id = kvs::testing::host::AddClosed(db, new ProbeObject(p));
    AcDbObject* object = followedOpen;
    if (!object) {
      ASSERT_EQ(acdbOpenObject(object, followed, AcDb::kForWrite, true), Acad::eOk);
    }
    EXPECT_EQ((object->*change)(id), Acad::eOk);
    if (object != followedOpen) object->close();
  };
  const Registry registries[] = {
      {"editor", [](Probe* p) { acedEditor->addReactor(p); }, [](Probe* p) { acedEditor->removeReactor(p); },
       [] {
         resbuf value{};
         value.restype = RTSHORT;
         value.resval.rint = 0;
         acedSetVar(u"CMDECHO", &value);
       }},
      {"document manager", [](Probe* p) { acDocManager->addReactor(p); },
       [](Probe* p) { acDocManager->removeReactor(p); },
       [&] {
         acDocManager->activateDocument(toFirst ? first : second);
         toFirst = !toFirst;
       }},
      {"database", [&](Probe* p) { db->addReactor(p); }, [&](Probe* p) { db->removeReactor(p); },
       [&] { db->setLtscale(2.0); }},
      {"transaction", [&](Probe* p) { db->transactionManager()->addReactor(p); },
       [&](Probe* p) { db->transactionManager()->removeReactor(p); },
       [&] {
         db->transactionManager()->startTransaction();
         db->transactionManager()->endTransaction();
       }},
      {"persistent", [&](Probe* p) { withFollowed(p, &AcDbObject::addPersistentReactor); },
       [&](Probe* p) { withFollowed(p, &AcDbObject::removePersistentReactor); },
       [&] {
         ASSERT_EQ(acdbOpenObject(followedOpen, followed, AcDb::kForWrite, true), Acad::eOk);
         EXPECT_EQ(followedOpen->erase(!followedOpen->isErased()), Acad::eOk);
         std::exchange(followedOpen, nullptr)->close();
       }},
  };
  for (const Registry& registry : registries) {
    SCOPED_TRACE(registry.name);
    Probe a, b, late;
    registry.add(&a);
    registry.add(&b);

    a.hook = [&] { registry.add(&late); };  // added during the event: misses it
    registry.fire();
    EXPECT_EQ(late.hits, 0);
    registry.fire();
    EXPECT_EQ(late.hits, 1);

    a.hook = [&] { registry.remove(&b); };  // removed during the event before its turn: not called
    const int bBefore = b.hits;
    registry.fire();
    EXPECT_EQ(b.hits, bBefore);

    a.hook = [&] { registry.remove(&a); };  // removes itself: called this once
    const int aBefore = a.hits;
    registry.fire();
    registry.fire();
    EXPECT_EQ(a.hits, aBefore + 1);
    registry.remove(&late);
  }
}

}  // namespace KVS_UNITY_ID
}  // namespace
