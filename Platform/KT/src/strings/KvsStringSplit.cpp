// Splitting a KT string into words at separators, keeping quoted runs whole.
#include <KT/KT.h>

#include <string>

namespace {

template <class Char>
bool IsSeparator(Char ch, const Char* separators) {
  // Without separators nothing splits, and a non-empty text comes back as one word.
  if (!separators) return false;
  for (const Char* s = separators; *s; ++s)
    if (*s == ch) return true;
  return false;
}

}  // namespace

// Quote units stay in the words: a "b c" d, split at spaces, gives a, "b c" and d. An unclosed
// quote runs to the end, and a zero quote turns quoting off.
template <class Char>
std::vector<KvsStringT<Char>> KvsStringT<Char>::Split(const Char* separators, Char quote) const {
  std::vector<KvsStringT> words;
  const Char* text = m_pchData;
  const int length = GetLength();
  int index = 0;
  while (index < length) {
    while (index < length && IsSeparator(text[index], separators)) ++index;
    // Only separators were left, so no empty word is added.
    if (index == length) break;
    const int start = index;
    bool quoted = false;
    for (; index < length; ++index) {
      const Char ch = text[index];
      if (quote && ch == quote)
        quoted = !quoted;
      else if (!quoted && IsSeparator(ch, separators))
        break;
    }
    words.emplace_back(text + start, index - start);
  }
  return words;
}

// Split is defined here, so it needs instantiating here for both types.
template std::vector<KvsStringW> KvsStringW::Split(const WCHAR*, WCHAR) const;
template std::vector<KvsStringA> KvsStringA::Split(const char*, char) const;
