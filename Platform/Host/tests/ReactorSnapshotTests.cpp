// The snapshot rule over the host's reactor registries: a reactor added during an event misses it, one
// removed during it is not called, one that removes itself is called once.
#include <Host/AcAp.h>
#include <Host/AcDb.h>
#include <Host/AcEd.h>
#include <Host/AcEdReactor.h>
#include <Host/Testing/HostTesting.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace {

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

}  // namespace
