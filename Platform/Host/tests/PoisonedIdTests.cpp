// Damaged ids: a poisoned id throws at every use; the readable-stub query never does.
#include <Host/AcDbStubCheck.h>
#include <Host/Testing/StubTesting.h>
#include <gtest/gtest.h>

#include "HostTestObjects.h"

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::host::AddClosed;
using kvs::testing::host::PlainEntity;

// Two ids are made in the same database so that poisoning one can be shown to leave its neighbour
// usable.
TEST(PoisonedIdTest, EveryUseThrowsUntilCleared) {
  AcDbDatabase database(true, true);
  const AcDbObjectId id = AddClosed(&database, new PlainEntity);
  const AcDbObjectId other = AddClosed(&database, new PlainEntity);
  kvs::testing::host::poison(id);
  EXPECT_THROW(id.isValid(), AcDbBadStub);
  EXPECT_THROW(id.isErased(), AcDbBadStub);
  EXPECT_THROW(id.database(), AcDbBadStub);
  // Starts null and must still be null after the throw, so a failed open hands back no pointer.
  AcDbObject* object = nullptr;
  EXPECT_THROW(acdbOpenObject(object, id, AcDb::kForRead), AcDbBadStub);
  EXPECT_EQ(object, nullptr);
  EXPECT_TRUE(kvsIsReadableStub(id)) << "the stub is the host's, only damaged";
  EXPECT_TRUE(other.isValid()) << "other ids are untouched";
  kvs::testing::host::clearPoison();
  EXPECT_TRUE(id.isValid());
}

TEST(PoisonedIdTest, ReadableStubsAreTheHostsOwn) {
  AcDbObjectId stale;
  {
    AcDbDatabase database(true, true);
    stale = AddClosed(&database, new PlainEntity);
    EXPECT_TRUE(kvsIsReadableStub(stale));
  }
  EXPECT_TRUE(kvsIsReadableStub(stale)) << "a stale id stays safe to ask";
  EXPECT_FALSE(stale.isValid());
  EXPECT_FALSE(kvsIsReadableStub(AcDbObjectId()));
  // A non-null address of ordinary readable memory: the query must answer by whether the host owns
  // the stub, not by whether the address can be read.
  static const int notAStub = 0;
  AcDbObjectId forged;
  // Writes the raw address straight into the id, so no database ever handed it out.
  forged.setFromOldId(reinterpret_cast<Adesk::IntPtr>(&notAStub));
  EXPECT_FALSE(kvsIsReadableStub(forged));
}

}  // namespace KVS_UNITY_ID
}  // namespace
