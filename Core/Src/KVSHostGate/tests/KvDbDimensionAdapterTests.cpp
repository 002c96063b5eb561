// The dimension adapter: its factory, interfaces and lifetime, and reading its host dimension.
#include "KvDbDimensionTestFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace kvs::testing::gate;

TEST_F(DbDimensionTest, FixtureBindsAdapterBothWays) {
  EXPECT_EQ(gIdsManager.getIdByKvsId(m_adapter->m_ID), m_dimId);
  EXPECT_EQ(AcDbObjectId(m_adapter->m_acadId), m_dimId);
  EXPECT_EQ(m_adapter->m_pSink.p, static_cast<IKvEntity*>(m_sink));
  EXPECT_EQ(m_sink->m_owner, static_cast<IKvDbObject*>(m_adapter.p));
  EXPECT_TRUE(IsClosed(m_dimId));
}

}  // namespace
