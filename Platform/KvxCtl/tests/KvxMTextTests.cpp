// The split of a multiline text into simply decorated chunks.
#include <KvxCtl/KvxMText.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

// A chunk as "ULK|text" with "-" for a decoration not in force.
std::vector<std::string> Describe(const KvsArray<KvSimpleChunk>& chunks) {
  std::vector<std::string> out;
  for (int i = 0; i < chunks.GetSize(); ++i) {
    const KvSimpleChunk& c = chunks[i];
    std::string line;
    line += c.underline ? 'U' : '-';
    line += c.overline ? 'O' : '-';
    line += c.strikeThrough ? 'K' : '-';
    line += '|';
    for (const WCHAR* p = c.text.GetString(); *p; ++p) line += static_cast<char>(*p);
    out.push_back(line);
  }
  return out;
}

TEST(KvxMText, ConvertRawMTextToSimpleChunks) {
  struct Case {
    const char16_t* text;
    std::vector<std::string> chunks;
  } cases[] = {
      {u"plain", {"---|plain"}},
      {u"", {}},
      {u"a\\Lb\\lc", {"---|a", "U--|b", "---|c"}},
      {u"\\L\\Oboth\\l\\o", {"UO-|both"}},
      {u"\\Kx\\Oy\\ky\\o", {"--K|x", "-OK|y", "-O-|y"}},
      // Other codes stay; an escaped backslash is no toggle; a trailing backslash is kept.
      {u"\\H2x;\\S1^2;\\Lu", {"---|\\H2x;\\S1^2;", "U--|u"}},
      {u"\\\\Lx\\", {"---|\\\\Lx\\"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
    KvsArray<KvSimpleChunk> chunks;
    chunks.Add(KvSimpleChunk{KvsStringW(u"stale")});
    ASSERT_EQ(ConvertRawMTextToSimpleChunks(c.text, chunks), S_OK);
    EXPECT_EQ(Describe(chunks), c.chunks);
  }
  KvsArray<KvSimpleChunk> chunks;
  EXPECT_EQ(ConvertRawMTextToSimpleChunks(nullptr, chunks), E_POINTER);
}

}  // namespace KVS_UNITY_ID
}  // namespace
