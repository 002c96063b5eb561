// Test control of the fake raster vectorizer: the items its next run reports to the sink.
#pragma once

#include <Windows/Testing/Script.h>

#include <string>
#include <utility>
#include <vector>

namespace kvs::testing {

// One report through the sink. Line: points a (start) and b (end). Arc: c (centre), radius, a (start),
// b (end). Circle: c, radius. Text: a (point), angle, text. Slot: a report through that table slot with
// no arguments (the unused slots 3, 4, 5, 10, 13 to 16, or the bodies 7, 11, 17).
struct PixlineItem {
  enum Kind { kLine, kArc, kCircle, kText, kSlot } kind = kLine;
  double a[2] = {0.0, 0.0};
  double b[2] = {0.0, 0.0};
  double c[2] = {0.0, 0.0};
  double radius = 0.0;
  double width = 0.0;
  double angle = 0.0;
  std::string text;
  int colour = 0;
  int slot = 0;
};

// The items the next RunVectorizer call reports, in order, before it answers from its ModuleAnswer
// ("pixlinegate!RunVectorizer"). The sink's answers are journaled to "modules.pixlinegate" as
// "report" entries ("<slot> <answer>").
struct PixlineItems : ScriptEvent {
  std::vector<PixlineItem> items;
  PixlineItems() = default;
  explicit PixlineItems(std::vector<PixlineItem> i) : items(std::move(i)) {}
  const char* kind() const override { return "PixlineItems"; }
};

}  // namespace kvs::testing
