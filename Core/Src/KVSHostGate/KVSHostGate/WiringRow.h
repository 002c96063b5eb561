// A wiring row: a call of the module's entry sequence into a component that supplies its body later.
// The row holds a default body; the component installs its own with Set, and tests replace it for a
// while with ScopedRow (tests/).
#pragma once

template <class Signature>
class WiringRow;

template <class R, class... Args>
class WiringRow<R(Args...)> {
 public:
  using Function = R (*)(Args...);

  // Constant-initialised, so a row is usable before any static initialiser of the module has run.
  constexpr explicit WiringRow(Function fallback) : m_default(fallback), m_current(fallback) {}
  WiringRow(const WiringRow&) = delete;
  WiringRow& operator=(const WiringRow&) = delete;

  R operator()(Args... args) const { return m_current(static_cast<Args>(args)...); }

  // Installs a body (null: the default) and answers the one it replaced.
  Function Set(Function body) {
    const Function previous = m_current;
    m_current = body ? body : m_default;
    return previous;
  }
  Function Default() const { return m_default; }
  bool IsDefault() const { return m_current == m_default; }

 private:
  Function m_default;
  Function m_current;
};
