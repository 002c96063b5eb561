// The kind drawers' module-wide buffers: the triangle drawer's three points, the boundary-edge table
// and the host display colours read last. Made on first use, freed by KvReleaseDrawerState.
#pragma once

#include <Host/AcGe.h>
#include <Host/AcGs.h>
#include <Windows/Types.h>

#include <cstdint>
#include <vector>

struct KvDrawerState {
  // The triangle drawer's vertices.
  AcGePoint3d triangle[3];

  // The boundary-edge counters: one per ordered vertex pair (smaller index × n + larger index), valid
  // only while its stamp equals the generation of the call.
  struct EdgeCounter {
    std::uint8_t count = 0;
    std::uint8_t stamp = 0;
  };
  std::vector<EdgeCounter> edgeCounters;
  std::uint8_t generation = 0;

  // The host's display colours and the object manager's refresh stamp they were read at.
  bool coloursRead = false;
  LONG coloursStamp = 0;
  AcColorSettings colours;
};

// The state, made on first use.
KvDrawerState& KvTheDrawerState();
