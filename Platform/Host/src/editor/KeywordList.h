// A keyword list as the editor's input calls take it: "L1 L2 _ G1 G2".
//
// Implementation notes: the words before "_" are the local keywords, the words after it the global
// keywords in the same order; a list without "_" has its words as both halves. A global half shorter
// than the local one takes the local words for the missing globals; global words beyond the local
// half are keywords of their own (typed only with "_"). The host's abbreviation rules are not
// modelled: only whole words match.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kvs::standin::host {

class KeywordList {
 public:
  KeywordList() = default;
  explicit KeywordList(std::u16string_view list);

  // The index of the keyword the typed word names, ignoring case: a local keyword, or a global one
  // when the word starts with "_"; -1 when it names none. Keyword n of a caller is index n - 1.
  int Match(std::u16string_view typed) const;
  // The global keyword of index i ("" outside the list).
  std::u16string Global(int index) const;
  const std::vector<std::u16string>& Locals() const { return m_locals; }
  const std::vector<std::u16string>& Globals() const { return m_globals; }
  bool Empty() const { return m_globals.empty(); }

 private:
  std::vector<std::u16string> m_locals;
  std::vector<std::u16string> m_globals;
};

}  // namespace kvs::standin::host
