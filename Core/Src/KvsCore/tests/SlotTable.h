// Test harness for interface default bodies: one row per slot (the call, its answer and out values as
// text, the monitor line it must send or none), run against a capturing monitor window.
#pragma once

#include "MonitorWindow.h"

#include <KT/KT.h>
#include <KvGeL/KvGe.h>
#include <Windows/Types.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace kvs::testing::core {

struct SlotRow {
  int slot;
  // Makes the call and answers its result (and any out values) as text, e.g. Hr(hr) + " out=" + ...
  std::function<std::string()> call;
  std::string expected;
  // The exact text of the one monitor line the slot sends, or nullptr when it sends none.
  const char* monitorLine = nullptr;
};

// Runs each row: compares the answer, the monitor line (text, category 0x8040000 | 0x100, colour 80,
// the header as file) and checks that no error or warning was counted.
void RunSlotTable(const std::vector<SlotRow>& rows);

// One query of an interface-id table: the part that must answer, or null when the query is refused.
struct QueryRow {
  const char* name;
  IID id;
  const void* expected;
};

// Queries the object for each row's id: an answer must be the expected part with one more reference
// (released again); a refusal E_NOINTERFACE with the out pointer cleared and no reference added.
void RunQueryTable(IKvObject* object, const std::vector<QueryRow>& rows);

// Live KT blocks of kind 0 and this size, accounted to file (a base name) and line.
std::ptrdiff_t CountBlocksAt(const char* file, int line, std::size_t size);
// Live KT blocks of platform objects of this size (made through KvsNew, accounted to KVSTypes.h).
std::ptrdiff_t CountObjectBlocks(std::size_t size);

// Text forms of answers.
std::string Hr(HRESULT hr);            // "0x80004001"
std::string Real(double value);        // "%.9g"
std::string Flag(bool value);          // "true" / "false"
std::string Ptr(const void* pointer);  // "null" / "set"
std::string Point(const KvGePoint3d& p);  // "x,y,z", each as Real

// A matrix with every element 7, so that a default that writes the matrix shows.
KvGeMatrix3d Filled();

// Holds the first reference of a new object and releases it at the end of the scope.
template <class T>
class HeldRef {
 public:
  template <class... Args>
  explicit HeldRef(Args&&... args) : m_object(new T(std::forward<Args>(args)...)) {
    m_object->AddRef();
  }
  ~HeldRef() { m_object->Release(); }
  HeldRef(const HeldRef&) = delete;
  HeldRef& operator=(const HeldRef&) = delete;
  T* operator->() const { return m_object; }
  T* get() const { return m_object; }

 private:
  T* m_object;
};

}  // namespace kvs::testing::core
