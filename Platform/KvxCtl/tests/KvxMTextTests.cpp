// The split of a multiline text into simply decorated chunks.
#include <KvTyp/Testing/KvTypFormattedTextTesting.h>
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

// The form that reads the text's look: each code sets the values of the chunks after it and leaves the
// text; what the text does not set comes from the text-format object.
TEST(KvxMText, ConvertRawMTextToSimpleChunksReadsTheLookWithTheFormatsDefaults) {
  kvs::testing::kvtyp::setFormattedTextDefaults(0x00FF00, 25, 3.5, u"Simplex");
  auto* format = new kvs::testing::kvtyp::RecordingFormattedText;
  format->AddRef();
  // A chunk as "text height width oblique colour-or-#index font".
  const auto describe = [](const KvsArray<KvSimpleChunk>& chunks) {
    std::vector<std::string> out;
    for (int i = 0; i < chunks.GetSize(); ++i) {
      const KvSimpleChunk& c = chunks[i];
      std::string line;
      for (const WCHAR* p = c.text.GetString(); *p; ++p) line += static_cast<char>(*p);
      line += " " + std::to_string(c.height).substr(0, 4) + " " + std::to_string(c.widthFactor).substr(0, 4) + " " +
              std::to_string(c.oblique).substr(0, 4) + " " +
              (c.colorIndex >= 0 ? "#" + std::to_string(c.colorIndex) : std::to_string(c.color)) + " ";
      for (const WCHAR* p = c.font.GetString(); *p; ++p) line += static_cast<char>(*p);
      out.push_back(line);
    }
    return out;
  };
  struct Case {
    const char16_t* text;
    std::vector<std::string> chunks;
  } cases[] = {
      {u"none", {"none 3.50 1.00 0.00 65280 Simplex"}},
      {u"\\H5;big", {"big 5.00 1.00 0.00 65280 Simplex"}},
      {u"a\\H2x;b", {"a 3.50 1.00 0.00 65280 Simplex", "b 7.00 1.00 0.00 65280 Simplex"}},
      {u"\\W0.5;w", {"w 3.50 0.50 0.00 65280 Simplex"}},
      {u"\\Q12;q", {"q 3.50 1.00 12.0 65280 Simplex"}},
      {u"\\C1;c", {"c 3.50 1.00 0.00 #1 Simplex"}},
      {u"{\\FArial|b1|i0;f}", {"f 3.50 1.00 0.00 65280 Arial"}},
      // A value that does not read is dropped without effect; other codes stay.
      {u"\\Hbad;x\\S1^2;", {"x\\S1^2; 3.50 1.00 0.00 65280 Simplex"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
    KvsArray<KvSimpleChunk> chunks;
    ASSERT_EQ(ConvertRawMTextToSimpleChunks(c.text, chunks, format), S_OK);
    EXPECT_EQ(describe(chunks), c.chunks);
  }
  KvsArray<KvSimpleChunk> chunks;
  EXPECT_EQ(ConvertRawMTextToSimpleChunks(u"x", chunks, nullptr), E_POINTER);
  format->Release();
}

}  // namespace KVS_UNITY_ID
}  // namespace
