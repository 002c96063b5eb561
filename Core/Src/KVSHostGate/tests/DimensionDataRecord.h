// A dimension data record for tests: the record's own operations are journaled, in order.
#pragma once

#include <KvDimensionData.h>

#include <string>
#include <vector>

namespace kvs::testing::gate {

class TestDimensionData final : public KvDimensionData {
 public:
  void updateMeasurement() override { calls.push_back("updateMeasurement"); }
  void exchangeSides() override { calls.push_back("exchangeSides"); }

  std::vector<std::string> calls;
};

}  // namespace kvs::testing::gate
