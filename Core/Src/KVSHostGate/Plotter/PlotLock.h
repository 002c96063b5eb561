// PlotLock: holds the module's plot lock for its scope, so every way out of a plotter operation (an
// exception included) leaves it. Re-entrant on one thread; while the module has no lock (before its
// start or after its stop) the guard touches nothing.
#pragma once

#include "Graphics/ModelingRows.h"

class PlotLock {
 public:
  PlotLock() : m_entered(EnterPlotLock()) {}
  ~PlotLock() {
    if (m_entered) LeavePlotLock();
  }
  PlotLock(const PlotLock&) = delete;
  PlotLock& operator=(const PlotLock&) = delete;

 private:
  bool m_entered;
};
