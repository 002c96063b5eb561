// XML documents: parsing text and files, XPath selection in document order, the attribute reads and the
// damage walk of a small document.
#include <KvTyp/KvTypXml.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

// Loads small XML documents from memory or from scratch files, selects elements with XPath and
// reads their attributes as text or as 32-bit integers. The steps depend on each other: a load
// must succeed before SelectElements can fill an array, and xmlReadAttribute then works on an
// element of that array. A missing attribute answers S_FALSE with the caller's default, which
// keeps it apart from one that is present but malformed.
std::u16string Text(const KvsStringW& text) { return std::u16string(static_cast<const WCHAR*>(text)); }

// The loose text after the first prop of Standard gives the union query a node to leave out, and
// the mixed case of DIMDEC and dimscale shows that values come back as written.
const char16_t kSettings[] =
    u"<?xml version=\"1.0\"?>\n"
    u"<dimstyles>\n"
    u"  <dimstyle name=\"Other\"><prop name=\"DIMDEC\" value=\"1\"/></dimstyle>\n"
    u"  <dimstyle name=\"Standard\">\n"
    u"    <prop name=\"DIMDEC\" value=\"4\"/>text\n"
    u"    <prop name=\"dimscale\" value=\"x\"/>\n"
    u"    <prop name=\"dimadec\" value=\"-2\"/>\n"
    u"  </dimstyle>\n"
    u"</dimstyles>\n";

std::vector<std::u16string> Names(const KvsArray<KvXmlElement>& elements) {
  std::vector<std::u16string> names;
  for (int i = 0; i < elements.GetSize(); ++i) {
    KvsStringW name;
    // An element without a name fails here and also shows up as "?" in the list that the caller
    // compares.
    EXPECT_EQ(xmlReadAttribute(elements[i], u"name", name, u"?"), S_OK);
    names.push_back(Text(name));
  }
  return names;
}

TEST(KvTypXml, SelectsElementsInDocumentOrder) {
  KvXmlSettings settings;
  EXPECT_TRUE(settings.IsEmpty());
  ASSERT_EQ(settings.LoadText(kSettings), S_OK);
  EXPECT_FALSE(settings.IsEmpty());
  KvsArray<KvXmlElement> props;
  // The path has no leading slash and is resolved from the document, so its first step is the root
  // element itself.
  ASSERT_EQ(settings.SelectElements(u"dimstyles/dimstyle[@name=\"Standard\"]/prop", props), S_OK);
  EXPECT_EQ(Names(props), (std::vector<std::u16string>{u"DIMDEC", u"dimscale", u"dimadec"}));
  // A union gives document order, not the order of its parts; text nodes are left out.
  ASSERT_EQ(settings.SelectElements(u"//dimstyle[@name='Standard']/prop | //dimstyle | //text()", props), S_OK);
  EXPECT_EQ(Names(props), (std::vector<std::u16string>{u"Other", u"Standard", u"DIMDEC", u"dimscale", u"dimadec"}));
  // A query without a match is still S_OK. It replaces the five elements of the previous selection
  // with none.
  ASSERT_EQ(settings.SelectElements(u"dimstyles/dimstyle[@name=\"Missing\"]/prop", props), S_OK);
  EXPECT_EQ(props.GetSize(), 0);

  // Queries that do not parse, or give no node set, are refused with nothing selected.
  for (const char16_t* bad :
       {u"dimstyles/[", u"count(//prop)", u"//prop[@name=", u"", u"dimstyles/dimstyle[@n = $x]"}) {
    // Refilling the array with the four props first makes the zero size below prove that a refused
    // query clears it.
    ASSERT_EQ(settings.SelectElements(u"//prop", props), S_OK);
    EXPECT_EQ(settings.SelectElements(bad, props), E_INVALIDARG) << kvs::testing::text(bad);
    EXPECT_EQ(props.GetSize(), 0);
  }
  EXPECT_EQ(settings.SelectElements(nullptr, props), E_POINTER);
}

TEST(KvTypXml, AttributeReadsAnswerByForm) {
  KvXmlSettings settings;
  ASSERT_EQ(settings.LoadText(u"<p a=\"4\" b=\"-12\" c=\"4x\" d=\"\" e=\" 4\" f=\"2147483648\" g=\"+7\" "
                              u"h=\"-2147483648\" t=\"caf\u00e9\"/>"),
            S_OK);
  KvsArray<KvXmlElement> elements;
  ASSERT_EQ(settings.SelectElements(u"p", elements), S_OK);
  ASSERT_EQ(elements.GetSize(), 1);
  const KvXmlElement p = elements[0];
  // The whole attribute has to be a decimal 32-bit number. A sign is fine, as in +7, but "4x", an
  // empty value and a leading blank fail, and so does 2147483648, one more than the largest value.
  struct IntCase {
    const char16_t* name;
    HRESULT result;
    std::int32_t value;  // the value afterwards; starts at 99, default 5
  } cases[] = {
      {u"a", S_OK, 4},     {u"b", S_OK, -12},     {u"g", S_OK, 7},         {u"h", S_OK, INT32_MIN},
      {u"z", S_FALSE, 5},  {u"c", E_FAIL, 99},    {u"d", E_FAIL, 99},      {u"e", E_FAIL, 99},
      {u"f", E_FAIL, 99},  {u"t", E_FAIL, 99},
  };
  for (const IntCase& c : cases) {
    // The start value keeps the outcomes apart: a good read stores the number, the missing z
    // stores the default 5, and a failure leaves 99.
    std::int32_t value = 99;
    EXPECT_EQ(xmlReadAttribute(p, c.name, value, 5), c.result) << char(c.name[0]);
    EXPECT_EQ(value, c.value) << char(c.name[0]);
  }
  std::int32_t number = 99;
  EXPECT_EQ(xmlReadAttribute(nullptr, u"a", number, 5), E_POINTER);
  EXPECT_EQ(xmlReadAttribute(p, nullptr, number, 5), E_POINTER);
  EXPECT_EQ(number, 99);

  KvsStringW text(u"before");
  EXPECT_EQ(xmlReadAttribute(p, u"t", text, u"dflt"), S_OK);
  EXPECT_EQ(Text(text), u"caf\u00e9");
  // An empty attribute counts as present, so the default is not used; a null default further down
  // acts as empty text.
  EXPECT_EQ(xmlReadAttribute(p, u"d", text, u"dflt"), S_OK);
  EXPECT_EQ(Text(text), u"");
  EXPECT_EQ(xmlReadAttribute(p, u"z", text, u"dflt"), S_FALSE);
  EXPECT_EQ(Text(text), u"dflt");
  EXPECT_EQ(xmlReadAttribute(p, u"z", text, nullptr), S_FALSE);
  EXPECT_EQ(Text(text), u"");
  EXPECT_EQ(xmlReadAttribute(nullptr, u"t", text, u"dflt"), E_POINTER);
}

TEST(KvTypXml, LoadsFilesAndRefusesWhatIsNotXml) {
  const std::filesystem::path file = kvs::testing::scratch() / "settings.xml";
  {
    // The stream lives in its own block so that it is flushed and closed before LoadFile opens the
    // file.
    std::ofstream out(file, std::ios::binary);
    out << "<dimstyles><dimstyle name=\"Standard\"><prop name=\"dimdec\" value=\"3\"/></dimstyle></dimstyles>";
  }
  KvXmlSettings settings;
  ASSERT_EQ(settings.LoadFile(file.u16string().c_str()), S_OK);
  KvsArray<KvXmlElement> props;
  ASSERT_EQ(settings.SelectElements(u"//prop", props), S_OK);
  EXPECT_EQ(props.GetSize(), 1);

  // A failed load leaves the document empty.
  EXPECT_EQ(settings.LoadFile((kvs::testing::scratch() / "missing.xml").u16string().c_str()), E_FAIL);
  EXPECT_TRUE(settings.IsEmpty());
  // A good document has to be in place before each bad load, or the IsEmpty check after it would
  // prove nothing.
  ASSERT_EQ(settings.LoadText(u"<a/>"), S_OK);
  for (const char16_t* bad : {u"<a>", u"<a></b>", u"text only", u"<a x=1/>"}) {
    EXPECT_EQ(settings.LoadText(bad), E_FAIL);
    EXPECT_TRUE(settings.IsEmpty());
    ASSERT_EQ(settings.LoadText(u"<a/>"), S_OK);
  }
  // A null pointer is turned away before the document is touched, unlike a failed parse, so the
  // last good load stays.
  EXPECT_EQ(settings.LoadText(nullptr), E_POINTER);
  EXPECT_FALSE(settings.IsEmpty());
  EXPECT_EQ(settings.LoadFile(nullptr), E_POINTER);
}

// Every truncation and byte flip of a small document: refused, or a document whose selection and
// attribute reads still answer.
TEST(KvTypXml, DamagedDocumentsAreRefusedOrRead) {
  const std::string good =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><dimstyles><dimstyle name=\"S\"><prop name=\"dimdec\" "
      "value=\"4\"/><!-- c --><prop name=\"x\" value=\"&amp;\"/></dimstyle></dimstyles>";
  const std::filesystem::path file = kvs::testing::scratch() / "damaged.xml";
  std::size_t refused = 0, read = 0;
  // ASSERT_TRUE returns from this lambda alone, so the sweeps go on after a failure; it also
  // requires the lambda to return void.
  auto check = [&](const std::string& bytes) {
    {
      std::ofstream out(file, std::ios::binary | std::ios::trunc);
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    KvXmlSettings settings;
    const HRESULT loaded = settings.LoadFile(file.u16string().c_str());
    ASSERT_TRUE(loaded == S_OK || loaded == E_FAIL);
    if (loaded != S_OK) {
      EXPECT_TRUE(settings.IsEmpty());
      ++refused;
      return;
    }
    ++read;
    KvsArray<KvXmlElement> props;
    EXPECT_EQ(settings.SelectElements(u"dimstyles/dimstyle[@name=\"S\"]/prop", props), S_OK);
    for (int i = 0; i < props.GetSize(); ++i) {
      KvsStringW name;
      std::int32_t value = 0;
      // Damage may have hit the attribute's name, so both found and missing are accepted here.
      EXPECT_NE(xmlReadAttribute(props[i], u"name", name, u""), E_POINTER);
      const HRESULT number = xmlReadAttribute(props[i], u"value", value, 0);
      EXPECT_TRUE(number == S_OK || number == S_FALSE || number == E_FAIL);
    }
  };
  for (std::size_t cut = 0; cut < good.size(); ++cut) check(good.substr(0, cut));
  for (std::size_t at = 0; at < good.size(); ++at) {
    std::string flipped = good;
    // Inverting all eight bits moves an ASCII byte above 0x7F; 'd', 0x64, becomes 0x9B.
    flipped[at] = static_cast<char>(flipped[at] ^ 0xFF);
    check(flipped);
  }
  // Both counters must have moved, otherwise one of the two branches in check was never run.
  EXPECT_GT(refused, 0u);
  EXPECT_GT(read, 0u);
}

}  // namespace KVS_UNITY_ID
}  // namespace
