// XML documents for the platform's settings: a document parsed from text or a file, the elements an
// XPath 1.0 expression selects, and the attribute reads (xmlReadAttribute).
//
// Implementation notes: the reader is the layer's own; no exception leaves these calls (an allocation
// that fails answers E_OUTOFMEMORY). Texts are UTF-16 here and UTF-8 in the reader.
#pragma once

#include <KvTyp/KvTyp.h>
#include <KvsArray.h>
#include <KvsStrings.h>
#include <Windows/Types.h>

#include <cstdint>

#ifndef KVS_KVTYP_API
#define KVS_KVTYP_API __attribute__((visibility("default")))
#endif

// An element of a document: a handle valid while its document lives and keeps its content.
struct KvXmlNode;
using KvXmlElement = const KvXmlNode*;

// A parsed XML document (the style manager's XML settings document is one). Empty until loaded.
struct KVS_KVTYP_API KvXmlSettings {
  KvXmlSettings();
  ~KvXmlSettings();
  KvXmlSettings(const KvXmlSettings&) = delete;
  KvXmlSettings& operator=(const KvXmlSettings&) = delete;

  // Replaces the content with the parsed text (S_OK). Text that is not well-formed XML answers E_FAIL
  // and leaves the document empty; a null text E_POINTER, nothing changed.
  HRESULT LoadText(const WCHAR* text);
  // The same with the content of a file: E_FAIL also for a file that cannot be read.
  HRESULT LoadFile(const WCHAR* path);
  bool IsEmpty() const;

  // Clears elements, then adds the elements the expression selects, evaluated from the document node,
  // in document order (selected nodes that are not elements are left out). S_OK, also when none is
  // selected; E_POINTER for a null expression; E_INVALIDARG for an expression that does not parse or
  // does not give a node set (elements then empty).
  HRESULT SelectElements(const WCHAR* xpath, KvsArray<KvXmlElement>& elements) const;

 private:
  struct Impl;
  Impl* m_pImpl;
};

// Reads an attribute of an element as an integer: S_OK with the value (decimal, an optional sign, no
// other character, within 32 bits); S_FALSE with value = defaultValue when the element has no such
// attribute; E_FAIL, value unchanged, when the attribute's text is not such an integer; E_POINTER for a
// null element or name, value unchanged.
KVS_KVTYP_API HRESULT xmlReadAttribute(KvXmlElement element, const WCHAR* name, std::int32_t& value,
                                       std::int32_t defaultValue);
// The same as text: S_OK with the attribute's text; S_FALSE with value = defaultValue (null: empty) when
// absent; E_POINTER for a null element or name.
KVS_KVTYP_API HRESULT xmlReadAttribute(KvXmlElement element, const WCHAR* name, KvsStringW& value,
                                       const WCHAR* defaultValue);
