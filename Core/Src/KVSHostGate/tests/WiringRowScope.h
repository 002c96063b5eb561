// A wiring row replaced for the life of a scope, and recording bodies that journal each call to
// "gate.rows", so a test sees the rows in the order the entry sequence calls them.
#pragma once

#include "KVSHostGate/WiringRow.h"

#include <Windows/Testing/Journal.h>

namespace kvs::testing::gate {

template <class Signature>
class RowScope {
 public:
  using Function = typename WiringRow<Signature>::Function;
  RowScope(WiringRow<Signature>& row, Function body) : m_row(row), m_previous(row.Set(body)) {}
  ~RowScope() { m_row.Set(m_previous); }
  RowScope(const RowScope&) = delete;
  RowScope& operator=(const RowScope&) = delete;

 private:
  WiringRow<Signature>& m_row;
  Function m_previous;
};

inline void RecordRow(const char* name, std::string text = {}) {
  kvs::testing::record("gate.rows", name, std::move(text));
}

}  // namespace kvs::testing::gate
