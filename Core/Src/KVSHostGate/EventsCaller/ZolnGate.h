// The gate object whose answer lets the event bridge offer a just-opened drawing's missing referenced
// files to the platform. None is installed by default, so nothing is offered.
#pragma once

#include <cstdint>

struct IZolnGate {
  // 0: non-zero when missing referenced files are to be offered.
  virtual std::int32_t _slot0() = 0;

 protected:
  ~IZolnGate() = default;
};

// Null until a component installs one; not owned.
extern IZolnGate* gpZolnGate;
