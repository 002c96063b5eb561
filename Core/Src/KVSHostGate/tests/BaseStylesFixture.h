// The platform's base style manager installed as gpKvStyleManager for a fixture's life (a member built
// after the gate's module objects, so it lies over the manager they install).
#pragma once

#include <KvTyp/KvTyp.h>
#include <KvxCtl/KvStyleManagerPrototype.h>

namespace kvs::testing::gate {

class ScopedBaseStyles {
 public:
  ScopedBaseStyles() : m_previous(gpKvStyleManager) { gpKvStyleManager = &m_styles; }
  ~ScopedBaseStyles() { gpKvStyleManager = m_previous; }
  ScopedBaseStyles(const ScopedBaseStyles&) = delete;
  ScopedBaseStyles& operator=(const ScopedBaseStyles&) = delete;

 private:
  class Styles final : public KvStyleManagerPrototype {};
  Styles m_styles;
  IKvStyleManager* m_previous;
};

}  // namespace kvs::testing::gate
