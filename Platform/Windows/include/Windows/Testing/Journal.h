// Journal channels: ordered (kind, canonical text) entries that tests read back.
#pragma once

#include <Windows/Types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kvs::testing {

struct JournalEntry {
  std::uint64_t sequence;  // process-wide, so channels merge in order
  std::string channel;
  std::string kind;
  std::string text;
};

class KVS_WINDOWS_API Journal {
 public:
  explicit Journal(std::string channel) : m_channel(std::move(channel)) {}
  void add(std::string kind, std::string text);
  const std::vector<JournalEntry>& entries() const { return m_entries; }
  // "kind text" of each entry, in order ("kind" alone when the text is empty).
  std::vector<std::string> lines() const;
  bool empty() const { return m_entries.empty(); }
  std::size_t size() const { return m_entries.size(); }
  void clear() { m_entries.clear(); }

 private:
  std::string m_channel;
  std::vector<JournalEntry> m_entries;
};

// The channel "<layer>.<area>", made on first use; emptied by the Windows reset.
KVS_WINDOWS_API Journal& journal(std::string_view channel);
// Adds an entry when test mode is on; does nothing in programs.
KVS_WINDOWS_API void record(std::string_view channel, std::string kind, std::string text);
// Every entry of the given channels (all channels when empty), in sequence order.
KVS_WINDOWS_API std::vector<JournalEntry> merged(const std::vector<std::string>& channels = {});
// A number in canonical form ("%.6g").
KVS_WINDOWS_API std::string num(double value);
// UTF-16 text in canonical (UTF-8) form.
KVS_WINDOWS_API std::string text(std::u16string_view value);

}  // namespace kvs::testing
