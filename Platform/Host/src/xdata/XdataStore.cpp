// The extended data of one object, and AcDbObject's xData and setXData on top of it.
#include "xdata/XdataStore.h"

#include "db/ObjectFiling.h"
#include "xdata/RawXdata.h"

#include <Host/AcDb.h>
#include <Host/AcDbXdata.h>

#include <optional>

namespace kvs::standin::host {

// A store owns its chains, so deleting one that Clone, ReadFrom or FromChain has filled only
// halfway also releases the chains it already took in.
XdataStore::~XdataStore() {
  for (Part& part : m_parts) acutRelRb(part.items);
}

// Takes the pointer by reference so that the owner's field is null afterwards; for an object a
// null field means that it has no extended data.
void XdataStore::Free(XdataStore*& store) {
  delete store;
  store = nullptr;
}

XdataStore* XdataStore::Clone(const XdataStore* store) {
  if (!store) return nullptr;
  auto* copy = new XdataStore;
  for (const Part& part : store->m_parts) {
    resbuf* items = kvsCopyRbChain(part.items);
    // Put keeps no part without items, so a null copy here means that the heap refused and not
    // that the part was empty.
    if (!items) {
      delete copy;
      return nullptr;
    }
    // The source's names are already distinct, so the part is appended directly and the order
    // stays the same.
    copy->m_parts.push_back({part.app, items});
  }
  return copy;
}

// Defined with the setter's checks below.
bool IsXdataItem(const resbuf& rb);

// A null store is filed as the count 0, which ReadFrom turns back into a null store.
void XdataStore::WriteTo(AcDbDwgFiler& filer, const XdataStore* store) {
  if (!store) {
    WriteCount(filer, 0);
    return;
  }
  WriteCount(filer, store->m_parts.size());
  for (const Part& part : store->m_parts) {
    filer.writeString(part.app.c_str());
    WriteRbChain(filer, part.items);
  }
}

Acad::ErrorStatus XdataStore::ReadFrom(AcDbDwgFiler& filer, XdataStore*& store) {
  store = nullptr;
  std::size_t count = 0;
  // Each part is at least its name and its chain's count.
  if (Acad::ErrorStatus status = ReadCount(filer, count, 2); status != Acad::eOk) return status;
  if (count == 0) return Acad::eOk;
  auto* read = new XdataStore;
  std::size_t size = 0;  // in kvsXdataSize's bytes, each part with its 1001 item
  for (std::size_t i = 0; i < count; ++i) {
    std::u16string app;
    resbuf* items = nullptr;
    Acad::ErrorStatus status = filer.readString(app);
    if (status == Acad::eOk && app.empty()) status = Unreadable(filer);
    // The filter is the same check setXData uses, so it takes text items of other codes too while
    // a RawXdataScope lives.
    if (status == Acad::eOk) status = ReadRbChain(filer, items, IsXdataItem);
    // A name of 4 characters adds 1 + 2 + 8 = 11 bytes before its items. The sum runs over the
    // parts as filed, so a repeated name counts each time, although Put keeps one part for it.
    size += 1 + 2 + 2 * app.size() + kvsXdataSize(items);
    // More than setXData accepts is damage too.
    if (status == Acad::eOk && size > kXdataMaxBytes) status = Unreadable(filer);
    // The current chain does not belong to the new store yet, so it is released on its own;
    // deleting the store releases the earlier ones.
    if (status != Acad::eOk) {
      acutRelRb(items);
      delete read;
      return status;
    }
    read->Put(std::move(app), items);
  }
  // Parts without items leave nothing behind, so a count above zero can still end in a null store.
  if (read->Empty()) {
    delete read;
    return Acad::eOk;
  }
  store = read;
  return Acad::eOk;
}

// Folds only a to z: "Kvs" equals "KVS", while accented letters must match exactly. The sizes are
// compared first, which keeps b[i] in range.
bool XdataStore::SameApp(const std::u16string& a, const std::u16string& b) {
  if (a.size() != b.size()) return false;
  auto fold = [](char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - u'a' + u'A') : c; };
  for (std::size_t i = 0; i < a.size(); ++i)
    if (fold(a[i]) != fold(b[i])) return false;
  return true;
}

// The pointer leads into the vector, so a later Put that adds or erases a part can make it
// invalid.
XdataStore::Part* XdataStore::Find(const std::u16string& app) {
  for (Part& part : m_parts)
    if (SameApp(part.app, app)) return &part;
  return nullptr;
}

// Takes over the chain. For a name already held, the new items replace the old ones in the same
// position and under the first spelling, and null erases the part. An unknown name is appended, or
// ignored when there are no items.
void XdataStore::Put(std::u16string app, resbuf* items) {
  for (auto it = m_parts.begin(); it != m_parts.end(); ++it) {
    if (!SameApp(it->app, app)) continue;
    acutRelRb(it->items);
    if (items) {
      it->items = items;
    } else {
      // The erase invalidates the iterator, so the loop must not go on; names are unique, so there
      // is no second match to look for.
      m_parts.erase(it);
    }
    return;
  }
  if (items) m_parts.push_back({std::move(app), items});
}

}  // namespace kvs::standin::host

using kvs::standin::host::XdataStore;

namespace {

// One application's part of a chain given to setXData: its name and first item (null when empty).
struct Group {
  std::u16string app;
  // Both pointers lead into the caller's chain and own nothing. The range includes last, because
  // the chain may run on into the next application's 1001.
  const resbuf* first = nullptr;
  const resbuf* last = nullptr;
};

// Set while a RawXdataScope lives: text items of any code are taken as well.
bool gRawTextItems = false;

bool ValidItem(const resbuf& rb) {
  // The 1001 stays excluded even in raw mode, since it starts a new group and cannot be an item.
  if (gRawTextItems && rb.restype != kXdRegAppName && kvsRbKind(rb.restype) == KvsRbKind::kText)
    return rb.resval.rstring != nullptr;
  if (rb.restype < kXdAsciiString || rb.restype > kXdInteger32 || rb.restype == kXdRegAppName) return false;
  const KvsRbKind kind = kvsRbKind(rb.restype);
  if (kind == KvsRbKind::kNone) return false;
  if (kind == KvsRbKind::kText) return rb.resval.rstring != nullptr;
  // An empty chunk may have a null buffer; a longer one needs a buffer and must not exceed
  // kXdMaxChunk.
  if (kind == KvsRbKind::kBinary)
    return rb.resval.rbinary.clen >= 0 && rb.resval.rbinary.clen <= kXdMaxChunk &&
           (rb.resval.rbinary.clen == 0 || rb.resval.rbinary.buf);
  return true;
}

// Splits the chain into groups; nothing when it is malformed.
std::optional<std::vector<Group>> Split(const resbuf* chain) {
  // A null chain counts as malformed, so setXData refuses it, while FromChain answers null before
  // it gets here.
  if (!chain || chain->restype != kXdRegAppName) return std::nullopt;
  std::vector<Group> groups;
  for (const resbuf* rb = chain; rb; rb = rb->rbnext) {
    if (rb->restype == kXdRegAppName) {
      if (!rb->resval.rstring || !*rb->resval.rstring) return std::nullopt;
      // A repeated name makes a second group; merging is left to the callers. The chain 1001 A,
      // 1000 x, 1001 B gives A with x as first and last, and B with neither.
      groups.push_back({rb->resval.rstring});
      continue;
    }
    if (!ValidItem(*rb)) return std::nullopt;
    // There is a group to refer to, because the head was checked to be a 1001.
    if (!groups.back().first) groups.back().first = rb;
    groups.back().last = rb;
  }
  return groups;
}

// Size of one part: its 1001 and its items first..last (to the chain's end when last is null).
std::size_t PartSize(const std::u16string& app, const resbuf* first, const resbuf* last) {
  std::size_t size = 1 + 2 + 2 * app.size();
  for (const resbuf* rb = first; rb; rb = rb->rbnext) {
    // A shallow copy with its link cut lets one item be measured without changing the chain. It
    // shares its string or buffer with the original, so it must not be released.
    resbuf single = *rb;
    single.rbnext = nullptr;
    size += kvsXdataSize(&single);
    if (rb == last) break;
  }
  return size;
}

// A heap copy of the items first..last.
resbuf* CopyItems(const Group& group) {
  // Null also comes back for a group without items, so callers look at group.first to tell that
  // from a refusing heap.
  resbuf* head = nullptr;
  resbuf** tail = &head;
  for (const resbuf* rb = group.first; rb; rb = rb->rbnext) {
    resbuf single = *rb;
    single.rbnext = nullptr;
    resbuf* copy = kvsCopyRbChain(&single);
    if (!copy) {
      acutRelRb(head);
      return nullptr;
    }
    *tail = copy;
    tail = &copy->rbnext;
    if (rb == group.last) break;
  }
  return head;
}

}  // namespace

bool kvs::standin::host::IsXdataItem(const resbuf& rb) { return ValidItem(rb); }

// The earlier value is remembered so that scopes can nest: when an inner one ends, the flag stays
// true until the outer one ends.
kvs::standin::host::RawXdataScope::RawXdataScope() : m_previous(gRawTextItems) { gRawTextItems = true; }

kvs::standin::host::RawXdataScope::~RawXdataScope() { gRawTextItems = m_previous; }

Acad::ErrorStatus XdataStore::FromChain(const resbuf* chain, XdataStore*& store) {
  store = nullptr;
  if (!chain) return Acad::eOk;
  const std::optional<std::vector<Group>> groups = Split(chain);
  if (!groups) return Acad::eRecordNotReadable;
  auto* read = new XdataStore;
  for (const Group& group : *groups) {
    resbuf* items = group.first ? CopyItems(group) : nullptr;
    if (group.first && !items) {
      delete read;
      return Acad::eOutOfMemory;
    }
    // A later group of the same name wins, and one without items removes the earlier: A with x, B
    // with y, then a bare "a" leaves B alone.
    read->Put(group.app, items);
  }
  // Measured after merging, so groups that were replaced do not count.
  std::size_t size = 0;
  for (const Part& part : read->Parts()) size += 1 + 2 + 2 * part.app.size() + kvsXdataSize(part.items);
  if (size > kXdataMaxBytes || read->Empty()) {
    // Must be read before the delete. An empty store has size 0, so it gets here only for being
    // empty, which is a success with a null store.
    const bool tooLarge = !read->Empty();
    delete read;
    return tooLarge ? Acad::eRecordNotReadable : Acad::eOk;
  }
  store = read;
  return Acad::eOk;
}

// Builds a new chain from heap copies, which the caller must release. Null can mean no data, no
// such application or a refusing heap.
resbuf* AcDbObject::xData(const ACHAR* regappName) const {
  if (!m_pXdata) return nullptr;
  resbuf* head = nullptr;
  resbuf** tail = &head;
  for (const XdataStore::Part& part : m_pXdata->Parts()) {
    if (regappName && !XdataStore::SameApp(part.app, regappName)) continue;
    // Parts are held without their 1001, so it is made anew in front of the items.
    resbuf* name = acutNewRb(kXdRegAppName);
    if (name) name->resval.rstring = acutNewString(part.app.c_str());
    resbuf* items = kvsCopyRbChain(part.items);
    if (!name || !name->resval.rstring || !items) {
      acutRelRb(name);
      acutRelRb(items);
      acutRelRb(head);
      return nullptr;
    }
    name->rbnext = items;
    *tail = name;
    while (*tail) tail = &(*tail)->rbnext;
  }
  return head;
}

Acad::ErrorStatus AcDbObject::setXData(const resbuf* xdata) {
  // An object without a stub needs no open for write.
  if (m_pStub && !isWriteEnabled()) return Acad::eNotOpenForWrite;
  const std::optional<std::vector<Group>> groups = Split(xdata);
  if (!groups) return Acad::eInvalidInput;
  // Without a database there is no list of registered applications to ask, so the names go
  // unchecked.
  AcDbDatabase* db = database();
  for (const Group& group : *groups)
    if (db && !kvsIsRegApp(db, group.app.c_str())) return Acad::eRegappIdNotFound;

  // The size after the change: parts kept, then the new ones (a later group of an app wins).
  auto lastGroupOf = [&](const std::u16string& app) -> const Group* {
    const Group* found = nullptr;
    for (const Group& group : *groups)
      if (XdataStore::SameApp(group.app, app)) found = &group;
    return found;
  };
  // With A at 100 bytes and B at 50 held, a chain giving A 30 bytes makes 50 + 30 = 80. A group
  // without items adds nothing, as it removes its part.
  std::size_t total = 0;
  if (m_pXdata)
    for (const XdataStore::Part& part : m_pXdata->Parts())
      if (!lastGroupOf(part.app)) total += PartSize(part.app, part.items, nullptr);
  for (const Group& group : *groups)
    if (lastGroupOf(group.app) == &group && group.first)
      total += PartSize(group.app, group.first, group.last);
  if (total > kXdataMaxBytes) return Acad::eXdataSizeExceeded;

  // Copies are made before the first change, so a refusing heap leaves the object as it was. The
  // list runs parallel to the groups, with null where a part is to be removed.
  std::vector<resbuf*> copies;
  for (const Group& group : *groups) {
    resbuf* copy = group.first ? CopyItems(group) : nullptr;
    if (group.first && !copy) {
      for (resbuf* c : copies) acutRelRb(c);
      return Acad::eInvalidInput;  // the heap refused: nothing changes
    }
    copies.push_back(copy);
  }
  // Comes after the refusals above, so a call that is turned down does not reach it.
  assertWriteEnabled();
  if (!m_pXdata) m_pXdata = new XdataStore;
  // Applied in chain order, so the last group of a name wins, just as the size was reckoned.
  for (std::size_t i = 0; i < groups->size(); ++i) m_pXdata->Put((*groups)[i].app, copies[i]);
  if (m_pXdata->Empty()) XdataStore::Free(m_pXdata);
  return Acad::eOk;
}
