// Test control of OLE drag and drop: the scripted drag a COleDataSource::DoDragDrop takes.
#pragma once

#include <MFC/Afx.h>
#include <Windows/Testing/Script.h>

#include <utility>
#include <vector>

namespace kvs::testing {

// One step of a drag: the cursor moved to a screen point, Escape pressed, or the button released.
struct DragStep {
  enum class Kind { Move, Escape, Drop };
  Kind kind = Kind::Move;
  POINT point{0, 0};
  static DragStep move(int x, int y) { return DragStep{Kind::Move, POINT{x, y}}; }
  static DragStep escape() { return DragStep{Kind::Escape, POINT{0, 0}}; }
  static DragStep drop() { return DragStep{Kind::Drop, POINT{0, 0}}; }
};

// The next drag: its steps in order; it ends with a drop or Escape.
struct KVS_MFC_API DragScript : ScriptEvent {
  std::vector<DragStep> steps;
  DragScript() = default;
  explicit DragScript(std::vector<DragStep> s) : steps(std::move(s)) {}
  const char* kind() const override { return "DragScript"; }
};

// Drop targets registered now.
KVS_MFC_API int registeredDropTargets();

}  // namespace kvs::testing
