// The property palette as gate tests play it: the host's inspector, plus what the host cannot see of
// the gate (the event bridge's pick-first list and running command's name) and a check of the
// platform objects' reference counts.
#pragma once

#include <Host/Testing/OpmTesting.h>
#include <KvTyp/KvTyp.h>

#include <string>
#include <utility>
#include <vector>

namespace kvs::testing::gate {

// Implementation notes: select() records the reference count of each selected object's platform object;
// clear() fails the test (EXPECT) when one is not back at it. During set() and preview() the bridge's
// command name is the palette command's name, and empty again after it.
class GateInspector {
 public:
  GateInspector();
  ~GateInspector();
  GateInspector(const GateInspector&) = delete;
  GateInspector& operator=(const GateInspector&) = delete;

  // The host's pick-first set and the bridge's pick-first list (the linked objects' work ids, in order).
  void select(const std::vector<AcDbObjectId>& ids);
  std::vector<kvs::testing::host::InspectorRow> rows() { return m_host.rows(); }
  std::vector<HRESULT> set(const std::u16string& name, const VARIANT& value) {
    return m_host.set(name, value);
  }
  std::vector<HRESULT> preview(const std::u16string& name, const VARIANT& value) {
    return m_host.preview(name, value);
  }
  // The host's opening of a property's dialog (its dialog procedure's answer).
  BOOL openDialog(const std::u16string& name) { return m_host.openDialog(name); }
  // The host inspector's clear, then the reference counts checked.
  void clear();

  // A platform object's reference count now (null: 0).
  static ULONG ReferenceCount(IUnknown* object);

 private:
  kvs::testing::host::Inspector m_host;
  std::vector<std::pair<kvsWorkID, ULONG>> m_counts;  // per selected platform object
};

}  // namespace kvs::testing::gate
