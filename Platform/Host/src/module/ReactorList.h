// A list of reactors in the order added, notified over a snapshot.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace kvs::standin::host {

// Each reactor is listed at most once. A notification calls every reactor listed when it starts that
// is still listed when its turn comes, so reactors may add and remove reactors while notified.
template <class Reactor>
class ReactorList {
 public:
  void Add(Reactor* reactor) {
    if (reactor && !Contains(reactor)) m_reactors.push_back(reactor);
  }
  void Remove(const Reactor* reactor) {
    m_reactors.erase(std::remove(m_reactors.begin(), m_reactors.end(), reactor), m_reactors.end());
  }
  bool Contains(const Reactor* reactor) const {
    return std::find(m_reactors.begin(), m_reactors.end(), reactor) != m_reactors.end();
  }
  void Clear() { m_reactors.clear(); }

  template <class Call>
  void Notify(Call&& call) const {
    // Every append and change notifies: a short list is copied on the stack rather than the heap.
    const std::size_t count = m_reactors.size();
    if (count == 0) return;
    if (count <= kOnStack) {
      Reactor* snapshot[kOnStack];
      std::copy(m_reactors.begin(), m_reactors.end(), snapshot);
      for (std::size_t i = 0; i < count; ++i)
        if (Contains(snapshot[i])) call(*snapshot[i]);
      return;
    }
    const std::vector<Reactor*> snapshot = m_reactors;
    for (Reactor* reactor : snapshot)
      if (Contains(reactor)) call(*reactor);
  }

 private:
  static constexpr std::size_t kOnStack = 8;
  std::vector<Reactor*> m_reactors;
};

}  // namespace kvs::standin::host
