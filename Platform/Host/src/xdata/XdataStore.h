// The extended data of one object: each application's items, in the order the applications came.
#pragma once

#include <Host/AcBase.h>

class AcDbDwgFiler;

#include <string>
#include <vector>

namespace kvs::standin::host {

// Implementation notes: each part owns a heap chain of its items (without the 1001); names keep the
// spelling first given and compare without case.
class XdataStore {
 public:
  struct Part {
    std::u16string app;
    resbuf* items = nullptr;
  };

  XdataStore() = default;
  ~XdataStore();
  XdataStore(const XdataStore&) = delete;
  XdataStore& operator=(const XdataStore&) = delete;

  static void Free(XdataStore*& store);
  // A copy of the store (null for null, or when the heap refuses).
  static XdataStore* Clone(const XdataStore* store);
  // Files the parts (a null store has none): a count, then each part's name and item chain.
  static void WriteTo(AcDbDwgFiler& filer, const XdataStore* store);
  // A new store of the filed parts (null when there are none). A part with an empty name or an item
  // that is not xdata answers eRecordNotReadable; nothing is kept on any failure.
  static Acad::ErrorStatus ReadFrom(AcDbDwgFiler& filer, XdataStore*& store);
  // A new store of a whole chain as xData gives it (1001 first), without the registered-application
  // check (null for null). A chain setXData refuses for its shape or its size answers
  // eRecordNotReadable, eOutOfMemory when the heap refuses; nothing is kept on a failure.
  static Acad::ErrorStatus FromChain(const resbuf* chain, XdataStore*& store);
  static bool SameApp(const std::u16string& a, const std::u16string& b);

  Part* Find(const std::u16string& app);
  const std::vector<Part>& Parts() const { return m_parts; }
  // Takes the chain (null removes the part).
  void Put(std::u16string app, resbuf* items);
  bool Empty() const { return m_parts.empty(); }

 private:
  std::vector<Part> m_parts;
};

}  // namespace kvs::standin::host
