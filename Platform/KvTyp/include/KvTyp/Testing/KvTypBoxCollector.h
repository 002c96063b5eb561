// Test control of KvTyp: a box collector that records what an enumeration hands it.
#pragma once

#include <KvTyp/KvTypFilter.h>
#include <KvsPtr.h>

#include <vector>

namespace kvs::testing::kvtyp {

// Marked used by MarkUsed; keeps every unit it receives with one reference of its own, in the order
// they came, and releases them when it is destroyed or cleared.
class RecordingBoxCollector final : public IKvBoxCollector {
 public:
  RecordingBoxCollector() = default;
  RecordingBoxCollector(const RecordingBoxCollector&) = delete;
  RecordingBoxCollector& operator=(const RecordingBoxCollector&) = delete;
  ~RecordingBoxCollector() = default;

  void MarkUsed() override { m_used = true; }
  void AddUnit(IKvObject* unit) override { m_units.emplace_back(unit); }

  bool used() const { return m_used; }
  const std::vector<MObjPtr<IKvObject>>& units() const { return m_units; }
  // Releases the units and forgets the mark.
  void clear() {
    m_units.clear();
    m_used = false;
  }

 private:
  bool m_used = false;
  std::vector<MObjPtr<IKvObject>> m_units;
};

}  // namespace kvs::testing::kvtyp
