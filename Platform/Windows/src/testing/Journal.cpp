// Journal channels: entries stamped with one process-wide sequence, read back per channel or merged.
#include <Windows/Testing/Journal.h>

#include "TestingSupport.h"

#include <Windows/Strings.h>
#include <Windows/Testing/Testing.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>

namespace kvs::testing {
namespace {

// Channels are held by pointer so a reference from journal() stays valid as channels are added.
using Channels = std::map<std::string, std::unique_ptr<Journal>, std::less<>>;

Channels& channels() {
  static auto* const c = new Channels();  // never destroyed: stand-ins may record while the process ends
  return *c;
}

std::uint64_t& lastSequence() {
  static std::uint64_t s = 0;
  return s;
}

bool selected(const std::vector<std::string>& wanted, const std::string& channel) {
  return wanted.empty() || std::find(wanted.begin(), wanted.end(), channel) != wanted.end();
}

}  // namespace

void Journal::add(std::string kind, std::string text) {
  m_entries.push_back({++lastSequence(), m_channel, std::move(kind), std::move(text)});
}

std::vector<std::string> Journal::lines() const {
  std::vector<std::string> out;
  out.reserve(m_entries.size());
  for (const JournalEntry& e : m_entries) out.push_back(e.text.empty() ? e.kind : e.kind + " " + e.text);
  return out;
}

Journal& journal(std::string_view channel) {
  Channels& all = channels();
  auto it = all.find(channel);
  if (it != all.end()) return *it->second;
  std::string name(channel);
  return *all.emplace(name, std::make_unique<Journal>(name)).first->second;
}

void record(std::string_view channel, std::string kind, std::string text) {
  if (!active()) return;
  journal(channel).add(std::move(kind), std::move(text));
}

std::vector<JournalEntry> merged(const std::vector<std::string>& wanted) {
  std::vector<JournalEntry> out;
  for (const auto& [name, channel] : channels()) {
    if (!selected(wanted, name)) continue;
    out.insert(out.end(), channel->entries().begin(), channel->entries().end());
  }
  std::sort(out.begin(), out.end(),
            [](const JournalEntry& a, const JournalEntry& b) { return a.sequence < b.sequence; });
  return out;
}

std::string num(double value) {
  if (value == 0) value = 0;  // one zero: "-0" would make equal results differ
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.6g", value);
  return buffer;
}

std::string text(std::u16string_view value) { return standin::ToUtf8(value); }

}  // namespace kvs::testing

namespace kvs::standin {

void clearJournals() {
  for (auto& [name, channel] : testing::channels()) channel->clear();
}

}  // namespace kvs::standin
