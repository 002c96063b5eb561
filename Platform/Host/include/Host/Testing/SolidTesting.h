// Test controls of the host's solids. Never included by the system's own code.
#pragma once

#include <Host/AcDb3dSolid.h>

#include <vector>

namespace kvs::testing::host {

// The modeler's own cut of each tool's body from the plate's, one after another, without merging faces
// or renumbering: what a subtraction costs the modeler alone. The plate and the tools are unchanged;
// answers the result's face count, -1 when a cut fails or a body is empty.
KVS_HOST_API int plainCutSequence(const AcDb3dSolid& plate, const std::vector<const AcDb3dSolid*>& tools);

}  // namespace kvs::testing::host
