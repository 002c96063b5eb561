// Keyword lists: splitting "L1 L2 _ G1 G2" and matching typed words.
#include "editor/KeywordList.h"

#include <Windows/Strings.h>

namespace kvs::standin::host {

namespace {

// Splits on spaces alone; runs of them, or spaces at either end, produce no empty words.
std::vector<std::u16string> Words(std::u16string_view text) {
  std::vector<std::u16string> words;
  std::size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && text[at] == u' ') ++at;
    std::size_t end = at;
    while (end < text.size() && text[end] != u' ') ++end;
    if (end > at) words.emplace_back(text.substr(at, end - at));
    at = end;
  }
  return words;
}

bool SameNoCase(std::u16string_view a, std::u16string_view b) {
  return CompareNoCase(a, b) == 0;
}

}  // namespace

KeywordList::KeywordList(std::u16string_view list) {
  bool global = false;
  for (std::u16string& word : Words(list)) {
    if (word == u"_") {
      global = true;
      continue;
    }
    (global ? m_globals : m_locals).push_back(std::move(word));
  }
  if (!global) m_globals = m_locals;
  // Pads by position so that an index found in the local half is also valid in the global one:
  // "Oui Non _ Yes" gives the globals Yes and Non.
  for (std::size_t i = m_globals.size(); i < m_locals.size(); ++i) m_globals.push_back(m_locals[i]);
}

int KeywordList::Match(std::u16string_view typed) const {
  if (typed.empty()) return -1;
  // The underscore selects the half to search and is then stripped. "_Yes" finds Yes among the
  // globals, while "_" alone leaves an empty word, which matches nothing because Words yields no
  // empty ones.
  const bool global = typed.front() == u'_';
  const std::vector<std::u16string>& half = global ? m_globals : m_locals;
  if (global) typed.remove_prefix(1);
  for (std::size_t i = 0; i < half.size(); ++i)
    if (SameNoCase(half[i], typed)) return static_cast<int>(i);
  return -1;
}

std::u16string KeywordList::Global(int index) const {
  // Also takes the -1 that Match returns for no match.
  if (index < 0 || static_cast<std::size_t>(index) >= m_globals.size()) return {};
  return m_globals[static_cast<std::size_t>(index)];
}

}  // namespace kvs::standin::host
