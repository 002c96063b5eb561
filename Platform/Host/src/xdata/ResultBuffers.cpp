// Result-buffer chains on the host heap: making, building, copying, releasing and measuring them.
#include <Host/AcDbXdata.h>

#include <cstdarg>
#include <cstring>

namespace {

// Makes, copies, frees and measures resbuf chains whose nodes, texts and chunks lie on the host
// heap. kvsRbKind maps a code to a kind of value, and copying, freeing, argument reading and
// sizing all switch on that kind, so they must agree on it. acutBuildList and kvsCopyRbChain
// append finished nodes one by one and release the partial chain on failure, so the caller gets a
// whole chain or null. acutRelRb frees a chain together with its payloads.
bool InRange(int code, int low, int high) {
  return code >= low && code <= high;
}

std::size_t TextLength(const ACHAR* text) {
  std::size_t n = 0;
  while (text && text[n]) ++n;
  return n;
}

// Gives rb its own heap copies of the text or chunk it points at; false when the heap refuses (rb then
// holds no pointer of its own).
bool OwnPayload(resbuf* rb, const resbuf& from) {
  switch (kvsRbKind(from.restype)) {
    case KvsRbKind::kText:
      rb->resval.rstring = acutNewString(from.resval.rstring);
      // A null source text is a success with a null copy; only a text that was there and could not
      // be copied counts as failure.
      return !from.resval.rstring || rb->resval.rstring;
    case KvsRbKind::kBinary: {
      // A negative length is treated as 0, which keeps it from turning into a huge size in the
      // cast below.
      const Adesk::Int16 length = from.resval.rbinary.clen > 0 ? from.resval.rbinary.clen : 0;
      rb->resval.rbinary.clen = length;
      // Cleared before the early return and the allocation, so a node without a chunk holds null
      // and not a foreign pointer.
      rb->resval.rbinary.buf = nullptr;
      if (length == 0 || !from.resval.rbinary.buf) return true;
      rb->resval.rbinary.buf = static_cast<char*>(acHeapAlloc(nullptr, static_cast<std::size_t>(length)));
      if (!rb->resval.rbinary.buf) return false;
      std::memcpy(rb->resval.rbinary.buf, from.resval.rbinary.buf, static_cast<std::size_t>(length));
      return true;
    }
    default:
      rb->resval = from.resval;
      return true;
  }
}

void FreePayload(resbuf* rb) {
  // The kind is worked out again from restype, so changing the code of a filled node to another
  // kind would leak its payload or free something that is no pointer.
  switch (kvsRbKind(rb->restype)) {
    case KvsRbKind::kText:
      acHeapFree(nullptr, rb->resval.rstring);
      break;
    case KvsRbKind::kBinary:
      acHeapFree(nullptr, rb->resval.rbinary.buf);
      break;
    default:
      break;
  }
}

// Reads the value of one acutBuildList pair into rb (text and chunks are copied).
bool TakeValue(resbuf* rb, va_list& args) {
  resbuf from{};
  from.restype = rb->restype;
  switch (kvsRbKind(rb->restype)) {
    case KvsRbKind::kText:
      from.resval.rstring = const_cast<ACHAR*>(va_arg(args, const ACHAR*));
      break;
    case KvsRbKind::kBinary:
      // Short integers are promoted to int when passed through "...", so they must be fetched as
      // int and narrowed afterwards.
      from.resval.rbinary.clen = static_cast<Adesk::Int16>(va_arg(args, int));
      from.resval.rbinary.buf = static_cast<char*>(const_cast<void*>(va_arg(args, const void*)));
      break;
    case KvsRbKind::kPoint: {
      // A point takes one argument, a pointer to three doubles; a null pointer gives 0,0,0.
      const double* p = va_arg(args, const double*);
      for (int i = 0; i < 3; ++i) from.resval.rpoint[i] = p ? p[i] : 0.0;
      break;
    }
    case KvsRbKind::kReal:
      from.resval.rreal = va_arg(args, double);
      break;
    case KvsRbKind::kInt16:
      from.resval.rint = static_cast<Adesk::Int16>(va_arg(args, int));
      break;
    case KvsRbKind::kInt32:
      from.resval.rlong = static_cast<Adesk::Int32>(va_arg(args, int));
      break;
    case KvsRbKind::kInt64:
      // The caller must pass a real 64-bit value; a plain int here does not match the type
      // fetched.
      from.resval.mnInt64 = va_arg(args, Adesk::Int64);
      break;
    case KvsRbKind::kNone:
      // With no known kind the type of the argument is unknown too, so it cannot be skipped and
      // the whole list is given up.
      return false;
  }
  return OwnPayload(rb, from);
}

}  // namespace

KvsRbKind kvsRbKind(int code) {
  switch (code) {
    case RTSTR:
      return KvsRbKind::kText;
    case RTPOINT:
      return KvsRbKind::kPoint;
    case RTREAL:
      return KvsRbKind::kReal;
    case RTSHORT:
      return KvsRbKind::kInt16;
    case RTLONG:
      return KvsRbKind::kInt32;
    default:
      break;
  }
  // 1004 lies among the text codes but carries a chunk, so the text range stops at 1003 and 1005
  // is added by itself.
  if (InRange(code, 0, 9) || InRange(code, 100, 109) || InRange(code, 300, 309) ||
      InRange(code, 1000, 1003) || code == 1005)
    return KvsRbKind::kText;
  if (InRange(code, 310, 319) || code == 1004) return KvsRbKind::kBinary;
  if (InRange(code, 10, 18) || InRange(code, 1010, 1013)) return KvsRbKind::kPoint;
  if (InRange(code, 38, 59) || InRange(code, 1040, 1042)) return KvsRbKind::kReal;
  if (InRange(code, 60, 79) || InRange(code, 270, 289) || code == 1070) return KvsRbKind::kInt16;
  if (InRange(code, 90, 99) || code == 1071) return KvsRbKind::kInt32;
  if (InRange(code, 160, 169)) return KvsRbKind::kInt64;
  return KvsRbKind::kNone;
}

resbuf* acutNewRb(int restype) {
  auto* rb = static_cast<resbuf*>(acHeapAlloc(nullptr, sizeof(resbuf)));
  if (!rb) return nullptr;
  // Zeroing sets rbnext and the payload to null, so a new node already ends its chain.
  std::memset(rb, 0, sizeof(resbuf));
  rb->restype = static_cast<Adesk::Int16>(restype);
  return rb;
}

int acutRelRb(resbuf* chain) {
  while (chain) {
    // The link is read before the node is freed, as it is gone afterwards.
    resbuf* next = chain->rbnext;
    FreePayload(chain);
    acHeapFree(nullptr, chain);
    chain = next;
  }
  return RTNORM;
}

resbuf* acutBuildList(int restype, ...) {
  va_list args;
  va_start(args, restype);
  resbuf* head = nullptr;
  // Points at the link to fill next: head at first, then the last node's rbnext, so the first node
  // needs no special case.
  resbuf** tail = &head;
  // A code of 0 ends the list, although kvsRbKind counts 0 as text; such an item can therefore not
  // be built here, while kvsCopyRbChain does copy one.
  for (int type = restype; type != 0 && type != RTNONE; type = va_arg(args, int)) {
    resbuf* rb = acutNewRb(type);
    if (!rb || !TakeValue(rb, args)) {
      // The failed node is not linked yet, so acutRelRb would miss it; it has no payload of its
      // own at this point.
      acHeapFree(nullptr, rb);
      acutRelRb(head);
      head = nullptr;
      break;
    }
    *tail = rb;
    tail = &rb->rbnext;
  }
  va_end(args);
  return head;
}

ACHAR* acutNewString(const ACHAR* text) {
  if (!text) return nullptr;
  const std::size_t length = TextLength(text);
  // One unit more for the terminator, which the copy takes along: a text of two units needs three.
  auto* copy = static_cast<ACHAR*>(acHeapAlloc(nullptr, (length + 1) * sizeof(ACHAR)));
  if (copy) std::memcpy(copy, text, (length + 1) * sizeof(ACHAR));
  return copy;
}

void acutDelString(ACHAR*& text) {
  acHeapFree(nullptr, text);
  text = nullptr;
}

resbuf* kvsCopyRbChain(const resbuf* chain) {
  resbuf* head = nullptr;
  resbuf** tail = &head;
  for (const resbuf* from = chain; from; from = from->rbnext) {
    resbuf* rb = acutNewRb(from->restype);
    if (!rb || !OwnPayload(rb, *from)) {
      acHeapFree(nullptr, rb);
      acutRelRb(head);
      return nullptr;
    }
    *tail = rb;
    tail = &rb->rbnext;
  }
  return head;
}

std::size_t kvsXdataSize(const resbuf* chain) {
  std::size_t total = 0;
  for (const resbuf* rb = chain; rb; rb = rb->rbnext) {
    // One byte for each item's code, then its value: a text of two units adds 1 + 2 + 4 = 7, a
    // real 9, a point 25, so the three together give 41.
    total += 1;
    switch (kvsRbKind(rb->restype)) {
      case KvsRbKind::kText:
        total += 2 + 2 * TextLength(rb->resval.rstring);
        break;
      case KvsRbKind::kBinary:
        // A chunk has one length byte before its data: 5 bytes of data add 1 + 1 + 5 = 7.
        total += 1 + static_cast<std::size_t>(rb->resval.rbinary.clen > 0 ? rb->resval.rbinary.clen : 0);
        break;
      case KvsRbKind::kPoint:
        total += 24;
        break;
      case KvsRbKind::kReal:
        total += 8;
        break;
      case KvsRbKind::kInt16:
        total += 2;
        break;
      case KvsRbKind::kInt32:
        total += 4;
        break;
      case KvsRbKind::kInt64:
        total += 8;
        break;
      case KvsRbKind::kNone:
        break;
    }
  }
  return total;
}
