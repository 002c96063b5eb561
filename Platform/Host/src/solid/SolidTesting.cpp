// Test controls of the host's solids: the modeler's plain cut, the anchor of the boolean benchmark.
#include <Host/Testing/SolidTesting.h>

#include "solid/SolidShape.h"

#include <BRepAlgoAPI_Cut.hxx>

namespace kvs::testing::host {

int plainCutSequence(const AcDb3dSolid& plate, const std::vector<const AcDb3dSolid*>& tools) {
  namespace solid = kvs::standin::host::solid;
  if (!plate.kvsBody()) return -1;
  TopoDS_Shape result = plate.kvsBody()->value;
  int faces = -1;
  solid::Guarded([&] {
    for (const AcDb3dSolid* tool : tools) {
      if (!tool || !tool->kvsBody()) return Acad::eInvalidInput;
      BRepAlgoAPI_Cut cut(result, tool->kvsBody()->value);
      if (cut.HasErrors()) return Acad::eGeneralModelingFailure;
      result = cut.Shape();
    }
    faces = static_cast<int>(solid::Numbered(result, true).size()) - 1;
    return Acad::eOk;
  });
  return faces;
}

}  // namespace kvs::testing::host
