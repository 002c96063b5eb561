// XML documents over the layer's reader: parsing, XPath selection and attribute reads. Every reader
// call is kept inside a catch, so no reader exception leaves the layer.
#include <KvTyp/KvTypXml.h>

#include <Windows/Kernel.h>
#include <Windows/Strings.h>

#include <pugixml.hpp>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <new>
#include <string>

using kvs::standin::FromUtf8;
using kvs::standin::ToPosixPath;
using kvs::standin::ToUtf8;

// Wraps a pugixml document behind an opaque pointer and turns reader failures into HRESULTs. A
// caller loads text or a file, selects elements by XPath, then passes those elements to
// xmlReadAttribute. Elements are bare pointers to the document's nodes, not copies, so they are
// usable only until the next load or the destruction of the KvXmlSettings they came from.
struct KvXmlSettings::Impl {
  pugi::xml_document document;
};

namespace {

std::string Utf8(const WCHAR* text) { return ToUtf8(std::u16string_view(text)); }

// Undoes ElementOf. The const_cast is needed because pugixml's node handle is built from a
// non-const pointer, even for reading.
pugi::xml_node NodeOf(KvXmlElement element) {
  return pugi::xml_node(reinterpret_cast<pugi::xml_node_struct*>(const_cast<KvXmlNode*>(element)));
}

KvXmlElement ElementOf(const pugi::xml_node& node) {
  return reinterpret_cast<KvXmlElement>(node.internal_object());
}

// The whole text as a 32-bit decimal integer (an optional sign, then digits only).
bool ParseInt32(const char* text, std::int32_t& value) {
  const char* digits = (*text == '+' || *text == '-') ? text + 1 : text;
  // strtoll would skip leading white space, so the first character is checked by hand.
  if (*digits < '0' || *digits > '9') return false;
  for (const char* p = digits; *p; ++p)
    if (*p < '0' || *p > '9') return false;
  // strtoll sets errno only on failure, so an old ERANGE has to be cleared first.
  errno = 0;
  char* end = nullptr;
  const long long parsed = std::strtoll(text, &end, 10);
  // Parsing in 64 bits lets values just outside the range be seen: "2147483648" is read correctly
  // and then refused.
  if (errno == ERANGE || *end != '\0' || parsed < INT32_MIN || parsed > INT32_MAX) return false;
  value = static_cast<std::int32_t>(parsed);
  return true;
}

HRESULT Loaded(const pugi::xml_parse_result& result, pugi::xml_document& document) {
  if (result) return S_OK;
  // pugixml can keep the part it parsed before an error; the reset makes a failed load leave an
  // empty document.
  document.reset();
  return result.status == pugi::status_out_of_memory ? E_OUTOFMEMORY : E_FAIL;
}

}  // namespace

KvXmlSettings::KvXmlSettings() : m_pImpl(new Impl) {}

KvXmlSettings::~KvXmlSettings() { delete m_pImpl; }

HRESULT KvXmlSettings::LoadText(const WCHAR* text) {
  // A null text returns before the document is touched, so the previous content stays loaded,
  // unlike after a failed parse.
  if (!text) return E_POINTER;
  try {
    const std::string utf8 = Utf8(text);
    // load_buffer works on its own copy, so the local string may go out of scope. The encoding is
    // fixed because the text was just converted to UTF-8.
    return Loaded(m_pImpl->document.load_buffer(utf8.data(), utf8.size(), pugi::parse_default, pugi::encoding_utf8),
                  m_pImpl->document);
  } catch (const std::bad_alloc&) {
    m_pImpl->document.reset();
    return E_OUTOFMEMORY;
  } catch (...) {
    m_pImpl->document.reset();
    return E_FAIL;
  }
}

HRESULT KvXmlSettings::LoadFile(const WCHAR* path) {
  if (!path) return E_POINTER;
  try {
    const auto file = ToPosixPath(path);
    if (!file) {
      m_pImpl->document.reset();
      return E_FAIL;
    }
    return Loaded(m_pImpl->document.load_file(file->c_str(), pugi::parse_default, pugi::encoding_auto),
                  m_pImpl->document);
  } catch (const std::bad_alloc&) {
    m_pImpl->document.reset();
    return E_OUTOFMEMORY;
  } catch (...) {
    m_pImpl->document.reset();
    return E_FAIL;
  }
}

bool KvXmlSettings::IsEmpty() const { return !m_pImpl->document.first_child(); }

HRESULT KvXmlSettings::SelectElements(const WCHAR* xpath, KvsArray<KvXmlElement>& elements) const {
  elements.RemoveAll();
  if (!xpath) return E_POINTER;
  try {
    const pugi::xpath_query query(Utf8(xpath).c_str());
    // Expressions that yield a number, string or boolean, such as count(//a), are refused.
    if (query.return_type() != pugi::xpath_type_node_set) return E_INVALIDARG;
    pugi::xpath_node_set nodes = query.evaluate_node_set(m_pImpl->document);
    // pugixml does not promise an order for the result, so it is sorted into document order.
    nodes.sort();
    for (const pugi::xpath_node& node : nodes)
      if (node.node().type() == pugi::node_element) elements.Add(ElementOf(node.node()));
    return S_OK;
  } catch (const pugi::xpath_exception&) {
    elements.RemoveAll();
    return E_INVALIDARG;
  } catch (const std::bad_alloc&) {
    elements.RemoveAll();
    return E_OUTOFMEMORY;
  } catch (...) {
    elements.RemoveAll();
    return E_FAIL;
  }
}

// A missing attribute gives the default with S_FALSE. One that is present but not a 32-bit integer
// gives E_FAIL and leaves value alone, so the default does not hide bad data.
HRESULT xmlReadAttribute(KvXmlElement element, const WCHAR* name, std::int32_t& value, std::int32_t defaultValue) {
  if (!element || !name) return E_POINTER;
  try {
    const pugi::xml_attribute attribute = NodeOf(element).attribute(Utf8(name).c_str());
    if (!attribute) {
      value = defaultValue;
      return S_FALSE;
    }
    return ParseInt32(attribute.value(), value) ? S_OK : E_FAIL;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_FAIL;
  }
}

HRESULT xmlReadAttribute(KvXmlElement element, const WCHAR* name, KvsStringW& value, const WCHAR* defaultValue) {
  if (!element || !name) return E_POINTER;
  try {
    const pugi::xml_attribute attribute = NodeOf(element).attribute(Utf8(name).c_str());
    if (!attribute) {
      // A null default is treated as empty text.
      value = KvsStringW(defaultValue ? defaultValue : u"");
      return S_FALSE;
    }
    value = KvsStringW(FromUtf8(attribute.value()).c_str());
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_FAIL;
  }
}
