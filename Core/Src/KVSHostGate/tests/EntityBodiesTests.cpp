// Tests of the entity interface bodies the gate's wrappers share (compiled here, as the gate compiles
// them): the default slots with and without an owner, the parts' construction and interface entries,
// the query steps between a wrapper and its owner, and the work id.
#include <CKvDbEntity.h>
#include <IKvEntities.h>
#include <KVSGeometry.h>

#include "GateHostFixture.h"
#include "SlotTable.h"

#include <KVSGeometry.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using namespace kvs::testing::core;
using namespace kvs::testing::gate;

// A wrapper that overrides nothing: every slot is a shared body.
class Wrapper : public IKvCdEntity {};

// Supplies only a fixed insertion point. getCoveringGeometry keeps its inherited body, which the
// parts test below expects to answer E_FAIL rather than E_NOTIMPL.
class AlienWrapper : public IKvAlienEntity {
 public:
  HRESULT getInsertPoint(KvGePoint3d& point) override {
    point.set(1, 2, 3);
    return S_OK;
  }
};

// A block reference whose own slots answer nothing: only the shared bodies are looked at.
class BlockRefWrapper : public IKvBlockRef {
 public:
  // None of these stubs writes its out parameters, so a test must not read a point, list or matrix
  // after calling one.
  HRESULT getInsertPoint(KvGePoint3d&) override { return E_NOTIMPL; }
  HRESULT setInsertPoint(const KvGePoint3d&) override { return E_NOTIMPL; }
  HRESULT getEntities(KvsArray<kvsWorkID>&, bool) override { return E_NOTIMPL; }
  HRESULT setBlockName(const KvsStringW&) override { return E_NOTIMPL; }
  const WCHAR* getBlockName() override { return nullptr; }
  HRESULT setScale(double, double, double) override { return E_NOTIMPL; }
  double getScale(unsigned) override { return 0; }
  HRESULT setRotation(double) override { return E_NOTIMPL; }
  double getRotation() override { return 0; }
  bool isXref() override { return false; }
  bool isDynamic() override { return false; }
  HRESULT getTransform(KvGeMatrix3d&) override { return E_NOTIMPL; }
};

// An owner whose query throws for one id.
class ThrowingOwner : public CKvDbEntity {
 public:
  // Kept distinct from kUnknownId, so a test can ask the same owner for an id that throws and for
  // one that is merely refused.
  static constexpr IID kThrows = KvsPlatformGuid(0x0000BAD1, 0x0099);
  // The throw comes before the base class is reached, so no reference is added and the out pointer
  // is not written. Every other id takes the normal path, which lets one owner serve both the
  // failing and the succeeding queries of a test.
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (riid == kThrows) throw std::runtime_error("owner fails");
    return CKvDbEntity::QueryInterface(riid, ppv);
  }
};

// Stands for an id that no object in these tests answers, with or without an owner attached.
constexpr IID kUnknownId = KvsPlatformGuid(0x0000DEAD, 0x0099);

class EntityBodiesTest : public GateHostTest {};

// What from answers for id (null for a refusal, which must be E_NOINTERFACE with the out pointer
// cleared); the reference an answer added is given back through holder, the object that answered.
const void* Answer(IKvObject* from, REFIID id, IKvObject* holder) {
  // The pointer starts as its own address, which is never null. A refusal that forgets to clear
  // the out pointer therefore fails the nullptr check below.
  void* answer = &answer;
  const HRESULT hr = from->QueryInterface(id, &answer);
  if (FAILED(hr)) {
    EXPECT_EQ(hr, E_NOINTERFACE);
    EXPECT_EQ(answer, nullptr);
    return nullptr;
  }
  EXPECT_EQ(hr, S_OK);
  // A query adds its reference to the object that answered, and that may be the owner although the
  // wrapper was asked. Releasing through holder keeps the counts balanced for callers that compare
  // them later. Callers that expect a refusal pass null, because holder is touched only on
  // success. The pointer returned is meant for comparison and carries no reference.
  holder->Release();
  return answer;
}

// Rows of every slot with a shared body; an owner changes only 31, 33 and 37 to 40.
std::vector<SlotRow> DefaultRows(IKvEntity* e, CKvDbEntity* owner) {
  // This is the text of E_NOTIMPL as Hr gives it; the rows compare strings, not codes.
  const std::string notImpl = "0x80004001";
  std::vector<SlotRow> rows;
// Pastes the number into the method name: KVS_PLACEHOLDER_ROW(16) adds a row for slot 16 that
// calls e->_entSlot16() and expects "0x80004001". The lambdas capture the bare pointer e, so the
// entity must live until the table has been run.
#define KVS_PLACEHOLDER_ROW(n) rows.push_back({n, [e] { return Hr(e->_entSlot##n()); }, notImpl});
  KVS_PLACEHOLDER_ROW(2)
  KVS_PLACEHOLDER_ROW(16) KVS_PLACEHOLDER_ROW(18) KVS_PLACEHOLDER_ROW(19)
  KVS_PLACEHOLDER_ROW(20) KVS_PLACEHOLDER_ROW(21) KVS_PLACEHOLDER_ROW(22) KVS_PLACEHOLDER_ROW(23)
  KVS_PLACEHOLDER_ROW(24) KVS_PLACEHOLDER_ROW(25) KVS_PLACEHOLDER_ROW(26) KVS_PLACEHOLDER_ROW(36)
  KVS_PLACEHOLDER_ROW(41) KVS_PLACEHOLDER_ROW(42) KVS_PLACEHOLDER_ROW(45)
  KVS_PLACEHOLDER_ROW(46) KVS_PLACEHOLDER_ROW(50)
#undef KVS_PLACEHOLDER_ROW
  rows.push_back({15, [e] { return Hr(e->updateData()); }, notImpl});
  // The grip and curve slots answer E_NOTIMPL and give nothing.
  rows.push_back({6, [e] {
                    // The count is reported together with the code, so a body that adds points and
                    // then refuses still fails the row.
                    KvsArray<KvGePoint3d> points;
                    const HRESULT hr = e->getEntityGripPoints(points, false);
                    return Hr(hr) + " " + std::to_string(points.GetSize());
                  },
                  notImpl + " 0"});
  rows.push_back({7, [e] { return Hr(e->moveEntityGripPoints(KvsArray<std::int32_t>(), KvGeVector3d(1, 0, 0), true)); },
                  notImpl});
  rows.push_back({61, [e] {
                    KvsEntityGeometry item;
                    return Hr(e->getCurveItem(item, nullptr));
                  },
                  notImpl});
  rows.push_back({62, [e] { return Hr(e->setCurveItem(KvsEntityGeometry(), nullptr)); }, notImpl});
  // The named slots the custom entity's drawing and explode call answer E_NOTIMPL and give nothing.
  rows.push_back({3, [e] {
                    KvViewportDrawRecord record;
                    const HRESULT hr = e->getViewportGeometry(record);
                    return Hr(hr) + " " + std::to_string(record.geometry.GetSize());
                  },
                  notImpl + " 0"});
  rows.push_back({9, [e] { return Hr(e->matchProperties(nullptr, 1)); }, notImpl});
  rows.push_back({17, [e] {
                    KvsParamList params;
                    return Hr(e->setParameters(params, 0x4000));
                  },
                  notImpl});
  rows.push_back({13, [e] {
                    KvsArray<IKvDbObject*> objects;
                    const HRESULT hr = e->explodeToObjects(objects);
                    return Hr(hr) + " " + std::to_string(objects.GetSize());
                  },
                  notImpl + " 0"});
  rows.push_back({44, [e] {
                    kvsGeomEntArray list;
                    const HRESULT hr = e->getSecondGeometry(list);
                    return Hr(hr) + " " + std::to_string(list.GetSize());
                  },
                  notImpl + " 0"});
  rows.push_back({59, [e] { return Hr(e->takeExtraGeometry(nullptr)); }, notImpl});
  rows.push_back({14, [e] { return Hr(e->onHostClosed(true)); }, notImpl});
  rows.push_back({0, [e] { return Flag(*e->getDbClassID() == IID_IKvDbEntity); }, "true"});
  rows.push_back({4, [e] { return Hr(e->write(nullptr)); }, notImpl});
  rows.push_back({5, [e] { return Hr(e->read(nullptr)); }, notImpl});
  rows.push_back({8, [e] { return Hr(e->transformBy(KvGeMatrix3d())); }, notImpl});
  rows.push_back({11, [e] {
                    // The slot refuses the call and still has to leave an identity matrix behind.
                    // Filled() provides the starting value it must overwrite.
                    KvGeMatrix3d matrix = Filled();
                    const HRESULT hr = e->getMatrix(matrix);
                    return Hr(hr) + " " + Flag(matrix.isIdentity());
                  },
                  notImpl + " true"});
  rows.push_back({27, [e] {
                    KvsArray<KvsStringW> names;
                    // One name goes in beforehand, so the expected count of 0 proves that the slot
                    // empties the list and does not merely leave it alone.
                    names.Add(KvsStringW(u"x"));
                    const HRESULT hr = e->getProperties(names, 0);
                    return Hr(hr) + " " + std::to_string(names.GetSize());
                  },
                  notImpl + " 0"});
  rows.push_back({28, [e] {
                    // The variant enters holding the real 2.0; the expected type number 0 shows
                    // that the refusal also resets it.
                    KVSVariant value(2.0);
                    const HRESULT hr = e->getProperty(KvsStringW(u"x"), 0, value);
                    return Hr(hr) + " " + std::to_string(value.GetType());
                  },
                  notImpl + " 0"});
  rows.push_back({29, [e] { return Hr(e->setProperty(KvsStringW(u"x"), 0, KVSVariant(1.0))); }, notImpl});
  rows.push_back({32, [e] {
                    KvsArray<std::int32_t> ids;
                    // As with the names of slot 27, the element 5 is there to be removed: the row
                    // expects "0x80004001 0".
                    ids.Add(5);
                    const HRESULT hr = e->_entSlot32(ids);
                    return Hr(hr) + " " + std::to_string(ids.GetSize());
                  },
                  notImpl + " 0"});
  rows.push_back({34, [e] {
                    // The 9 must come back as 0, so the slot writes its out value even though it
                    // refuses.
                    std::int32_t value = 9;
                    const HRESULT hr = e->_entSlot34(1, 2, &value);
                    return Hr(hr) + " " + std::to_string(value);
                  },
                  notImpl + " 0"});
  // A second row for slot 34: a null out pointer has to be tolerated and must give the same code.
  rows.push_back({34, [e] { return Hr(e->_entSlot34(1, 2, nullptr)); }, notImpl});
  rows.push_back({35, [e] { return Flag(e->_entSlot35()); }, "false"});
  // Unlike the placeholder slots above, this one reports success, so its expected text is that of
  // S_OK.
  rows.push_back({43, [e] { return Hr(e->_entSlot43()); }, "0x00000000"});
  rows.push_back({48, [e] { return Flag(e->_entSlot48()); }, "true"});
  rows.push_back({49, [e] { return Flag(e->_entSlot49()); }, "false"});
  rows.push_back({60, [e] { return Flag(e->_entSlot60()); }, "true"});
  rows.push_back({47, [e] {
                    // First the 3D bit alone is set, which must read true; then every bit except
                    // that one, which must read false. Together they show that is3d looks at this
                    // single bit. The last assignment restores KVS_ENTITY_CD, the value the
                    // constructor sets, so that later rows see the wrapper as it started.
                    e->entityFlags() = KVS_ENTITY_3D;
                    const std::string on = Flag(e->is3d());
                    e->entityFlags() = ~KVS_ENTITY_3D;
                    const std::string off = Flag(e->is3d());
                    e->entityFlags() = KVS_ENTITY_CD;
                    return on + " " + off;
                  },
                  "true false"});
  // 31 and 33 reach the owner; 37 to 40 its "Scale" and "DimScale".
  IKvParameterRedefinition* const redefinition = owner ? owner->PR() : nullptr;
  // The expected pointer is read from the owner while the table is being built. Without an owner
  // it is null, so the same row then checks that the wrapper answers null.
  rows.push_back({31, [e, redefinition] { return Flag(e->PR() == redefinition); }, "true"});
  // The 7 is the m_styleNumber the calling test gives its owner; a different number there needs a
  // change here. Without an owner the slot falls back to 1.
  rows.push_back({33, [e] { return std::to_string(e->styleNumber()); }, owner ? "7" : "1"});
  // The value is written and read back through the wrapper. With an owner 2.5 returns; without one
  // there is nowhere to keep it, so the getter still answers 1. The dimension scale row below
  // works the same way with 0.25.
  rows.push_back({37, [e] {
                    e->setScale(2.5);
                    return Real(e->getScale());
                  },
                  owner ? "2.5" : "1"});
  rows.push_back({39, [e] {
                    e->setDimScale(0.25);
                    return Real(e->getDimScale());
                  },
                  owner ? "0.25" : "1"});
  // These rows ask the owner directly and find what rows 37 and 39 stored through the wrapper.
  // They depend on those rows having run first, so they must stay behind them.
  if (owner) {
    rows.push_back({38, [owner] { return Real(owner->getScale()); }, "2.5"});
    rows.push_back({40, [owner] { return Real(owner->getDimScale()); }, "0.25"});
  }
  return rows;
}

TEST_F(EntityBodiesTest, DefaultSlotsWithAndWithoutAnOwner) {
  {
    SCOPED_TRACE("no owner");
    HeldRef<Wrapper> wrapper;
    RunSlotTable(DefaultRows(wrapper.get(), nullptr));
  }
  SCOPED_TRACE("a database entity as owner");
  MObjPtr<CKvDbEntity> owner(new CKvDbEntity);
  // Set to something other than 1, the answer without an owner, so the row for slot 33 can tell
  // the two cases apart.
  owner->m_styleNumber = 7;
  HeldRef<Wrapper> wrapper;
  wrapper->attachTo(static_cast<IKvDbObject*>(owner.p));
  RunSlotTable(DefaultRows(wrapper.get(), owner.p));
  // Wrapper and owner are unlinked on both sides before their holders are destroyed, so neither is
  // left pointing at an object that has gone.
  wrapper->attachTo(nullptr);
  owner->m_pSink = nullptr;
}

// Each part's constructor: IKvCdEntity's values, and the four parts' interface entries and type ids.
TEST_F(EntityBodiesTest, PartsEnterTheirIdsAndStartEmpty) {
  HeldRef<Wrapper> cd;
  EXPECT_EQ(cd->entityFlags(), KVS_ENTITY_CD);
  // Sizes are not negative, so a sum of 0 proves that each of the five lists is empty.
  EXPECT_EQ(cd->m_2dOriginalCache.GetSize() + cd->m_coveringItems.GetSize() + cd->m_coveredIds.GetSize() +
                cd->m_outlines.GetSize() + cd->m_cdValues.GetSize(),
            0);
  EXPECT_EQ(cd->m_cdFlags, 0u);
  EXPECT_EQ(cd->m_cdReal, 0.0);
  EXPECT_EQ(cd->m_cdValue, 0);
  EXPECT_EQ(*cd->getTypeID(), IID_IKvCdEntity);
  EXPECT_TRUE(cd->isKindOf(IID_IKvCdEntity) && cd->isKindOf(IID_IKvEntity));
  // Each row gives a label, an id and the pointer the query must return; null marks an id that
  // must be refused. The expected pointers are cast to the interface in question because, with
  // several bases, the address can differ from one interface to another.
  RunQueryTable(cd.get(), {{"IKvCdEntity", IID_IKvCdEntity, static_cast<IKvCdEntity*>(cd.get())},
                           {"IKvEntity", IID_IKvEntity, static_cast<IKvEntity*>(cd.get())},
                           {"IKvObject", IID_IKvObject, static_cast<IKvObject*>(cd.get())},
                           {"IKvAlienEntity", IID_IKvAlienEntity, nullptr},
                           {"unknown, no owner", kUnknownId, nullptr}});

  HeldRef<AlienWrapper> alien;
  EXPECT_EQ(*alien->getTypeID(), IID_IKvAlienEntity);
  EXPECT_TRUE(alien->isKindOf(IID_IKvAlienEntity));
  kvsGeomEntArray covering;
  EXPECT_EQ(alien->getCoveringGeometry(covering), E_FAIL);
  RunQueryTable(alien.get(), {{"IKvAlienEntity", IID_IKvAlienEntity, static_cast<IKvAlienEntity*>(alien.get())},
                              {"IKvEntity", IID_IKvEntity, static_cast<IKvEntity*>(alien.get())},
                              {"IKvBlockRef", IID_IKvBlockRef, nullptr}});

  HeldRef<BlockRefWrapper> block;
  EXPECT_EQ(*block->getTypeID(), IID_IKvBlockRef);
  EXPECT_EQ(block->entityFlags(), KVS_ENTITY_CD);
  EXPECT_TRUE(block->isKindOf(IID_IKvBlockRef) && block->isKindOf(IID_IKv3dConstraintCompatible));
  EXPECT_FALSE(block->canBeConstrainted());
  KvsArray<kvsWorkID> constraints;
  // The list starts with one id, so S_OK with a size of 0 means the body clears what the caller
  // passed in.
  constraints.Add(NewWorkId());
  EXPECT_EQ(block->getAttached3dConstraints(constraints), S_OK);
  EXPECT_EQ(constraints.GetSize(), 0);
  // The IUnknown row casts by way of IKvObject to name the one base subobject whose address the
  // query must return. The last row shows that a block reference does not pass for an alien
  // entity.
  RunQueryTable(block.get(),
                {{"IKvBlockRef", IID_IKvBlockRef, static_cast<IKvBlockRef*>(block.get())},
                 {"IKvCdEntity", IID_IKvCdEntity, static_cast<IKvCdEntity*>(block.get())},
                 {"IKv3dConstraintCompatible", IID_IKv3dConstraintCompatible,
                  static_cast<IKv3dConstraintCompatible*>(block.get())},
                 {"IUnknown", IID_IUnknown, static_cast<IUnknown*>(static_cast<IKvObject*>(block.get()))},
                 {"IKvAlienEntity", IID_IKvAlienEntity, nullptr}});
}

// The wrapper hands what it does not answer to its owner and the owner to its wrapper; an id neither
// answers ends with E_NOINTERFACE on both sides, and neither keeps its guard bit. An owner that throws
// counts as no answer.
TEST_F(EntityBodiesTest, WrapperAndOwnerHandIdsToEachOther) {
  MObjPtr<ThrowingOwner> owner(new ThrowingOwner);
  HeldRef<Wrapper> wrapper;
  wrapper->attachTo(static_cast<IKvDbObject*>(owner.p));
  IKvObject* const ownerObject = static_cast<IKvDbObject*>(owner.p);
  IKvObject* const wrapperObject = wrapper.get();
  // The counts are taken after attaching, so whatever the link itself holds is part of the
  // baseline. The comparison further down then shows only references leaked by the queries.
  const LONG ownerRefs = ownerObject->GetKtRefCount(), wrapperRefs = wrapperObject->GetKtRefCount();
  const void* const ownerEntity = static_cast<IKvDbEntity*>(owner.p);
  // The wrapper has no IKvDbEntity of its own. The owner answers, so the reference to give back is
  // the owner's.
  EXPECT_EQ(Answer(wrapperObject, IID_IKvDbEntity, ownerObject), ownerEntity);
  // Neither side knows this id, and each would pass it to the other without end if the guard bit
  // did not stop the second round.
  EXPECT_EQ(Answer(wrapperObject, kUnknownId, nullptr), nullptr);
  // The exception must not leave the wrapper's query. The repeated IKvDbEntity query that follows
  // proves that the guard was also taken off on this path, since a bit left behind would block it.
  EXPECT_EQ(Answer(wrapperObject, ThrowingOwner::kThrows, nullptr), nullptr) << "the owner threw";
  EXPECT_EQ(Answer(wrapperObject, IID_IKvDbEntity, ownerObject), ownerEntity) << "still handed on";
  // The opposite direction: the database entity is asked, the wrapper answers, and so the
  // wrapper's reference is released.
  EXPECT_EQ(Answer(ownerObject, IID_IKvCdEntity, wrapperObject), static_cast<IKvCdEntity*>(wrapper.get()));
  EXPECT_EQ(Answer(ownerObject, kUnknownId, nullptr), nullptr);
  EXPECT_EQ(wrapperObject->GetKtStatus() & KT_STATUS_REENTRY_GUARD, 0u);
  EXPECT_EQ(ownerObject->GetKtStatus() & KT_STATUS_REENTRY_GUARD, 0u);
  EXPECT_EQ(ownerObject->GetKtRefCount(), ownerRefs);
  EXPECT_EQ(wrapperObject->GetKtRefCount(), wrapperRefs);
  // A wrapper that is already inside a hand-on passes nothing on, nor does one whose owner is.
  for (IKvObject* guarded : {wrapperObject, ownerObject}) {
    // The bit is set by hand on one object at a time, and the query that succeeded above must now
    // be refused. It has to be cleared before the next pass, or the owner's case would be tested
    // with the wrapper still guarded.
    guarded->SetKtStatusBits(KT_STATUS_REENTRY_GUARD);
    EXPECT_EQ(Answer(wrapperObject, IID_IKvDbEntity, nullptr), nullptr);
    guarded->ClearKtStatusBits(KT_STATUS_REENTRY_GUARD);
  }

  // The work id is the owner's; without an owner the null id.
  EXPECT_EQ(&wrapper->getWorkID(), &owner->getWorkID());
  wrapper->attachTo(nullptr);
  owner->m_pSink = nullptr;
  EXPECT_TRUE(wrapper->getWorkID().isNull());
  // The same query was answered while the owner was attached, so this refusal confirms that the
  // answer came from the owner alone.
  EXPECT_EQ(Answer(wrapperObject, IID_IKvDbEntity, nullptr), nullptr) << "no owner";
}

}  // namespace KVS_UNITY_ID
}  // namespace
