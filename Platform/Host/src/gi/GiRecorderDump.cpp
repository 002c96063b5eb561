// The recorder's queries and its canonical dump.
#include <Host/Testing/GiRecorder.h>

#include "gi/GiFormat.h"

namespace kvs::testing::host {

using namespace kvs::standin::host::gi;

// Answers questions about a recording by walking records() in order on every call, and renders it
// as text. The queries build on one another: markers() reads from primitives(), traitCalls()
// counts traitValues(), and dump() joins lines(). An empty name selects every primitive, and the
// returned pointers do not own their records.
std::vector<const GiRecord*> GiRecorder::primitives(std::string_view name) const {
  std::vector<const GiRecord*> found;
  for (const GiRecord& record : records())
    if (record.kind == GiRecord::Kind::Primitive && (name.empty() || record.name == name)) found.push_back(&record);
  return found;
}

std::vector<Adesk::LongPtr> GiRecorder::markers() const {
  std::vector<Adesk::LongPtr> found;
  for (const GiRecord* record : primitives()) found.push_back(record->traits.marker);
  return found;
}

std::size_t GiRecorder::traitCalls(std::string_view trait) const { return traitValues(trait).size(); }

std::vector<std::string> GiRecorder::traitValues(std::string_view trait) const {
  std::vector<std::string> values;
  for (const GiRecord& record : records())
    if (record.kind == GiRecord::Kind::Trait && record.name == trait) values.push_back(record.args);
  return values;
}

// Order matters as well as totals: push, pop, pop, push ends at 0 but fails at the second pop,
// where the count reaches -1.
bool GiRecorder::transformsBalanced() const {
  long pushed = 0;
  for (const GiRecord& record : records()) {
    // The size test comes first because size() - 7 would wrap around on shorter arguments.
    const bool refused = record.args.size() >= 7 && record.args.compare(record.args.size() - 7, 7, "refused") == 0;
    if (refused) {
      // A refused push opened nothing and is skipped, but a refused pop fails the whole recording.
      if (record.kind == GiRecord::Kind::Pop) return false;
      continue;
    }
    if (record.kind == GiRecord::Kind::Push) ++pushed;
    if (record.kind == GiRecord::Kind::Pop && --pushed < 0) return false;
  }
  return pushed == 0;
}

std::vector<std::string> GiRecorder::lines() const {
  std::vector<std::string> lines;
  for (const GiRecord& record : records()) {
    // Two spaces per level, so depth 3 indents by six.
    std::string line(static_cast<std::size_t>(record.depth) * 2, ' ');
    if (record.kind == GiRecord::Kind::End) line += "end ";
    line += record.name;
    if (!record.args.empty()) line += " " + record.args;
    if (record.kind == GiRecord::Kind::Primitive)
      line += " | " + Traits(record.traits) + " | model=" + Matrix(record.model);
    lines.push_back(std::move(line));
  }
  return lines;
}

std::string GiRecorder::dump() const {
  std::string text;
  for (const std::string& line : lines()) text += line + "\n";
  return text;
}

}  // namespace kvs::testing::host
