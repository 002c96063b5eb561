// Base types of the platform objects: the operator new and delete they are allocated with, and the
// work id.
#pragma once

#include <KvsMem.h>
#include <Windows/Com.h>
#include <Windows/Types.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

// The line every KvsNew and KvsDelete block is accounted with (file: this header).
inline constexpr int KVS_TYPES_NEW_LINE = 2137;

// The operator new of platform objects: a KT block of kind 0 accounted with this header's name and
// KVS_TYPES_NEW_LINE. The allocator's result goes back unexamined (null when it fails).
inline void* KvsNew(std::size_t size) {
  return GetKtAllocator()->Alloc(size, __FILE__, KVS_TYPES_NEW_LINE, 0);
}

// The matching operator delete; the block is passed on even when null.
inline void KvsDelete(void* block) {
  GetKtAllocator()->Free(block, __FILE__, KVS_TYPES_NEW_LINE, 0);
}

// Class-specific operator new of the core classes: one that can answer null (as KvsNew does) is
// declared noexcept, so that a new-expression tests the result before it runs the constructor:
//   static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
//   static void operator delete(void* block) noexcept { KvsDelete(block); }
// A class accounted with its own header and line uses KVS_KT_CLASS_ALLOCATION (KvsMem.h).

// ---- Work ids ----------------------------------------------------------------------------------------
// The platform's object id (layout shared with the platform libraries: 20 bytes). Ids compare and test
// for null by their GUID alone; the index is a sub-index that takes no part.
struct kvsWorkID {
  GUID guid;           // all zero for the null id
  std::int32_t index;  // -1 when unset

  // The null id: zero GUID, index -1.
  kvsWorkID() : guid(GUID_NULL), index(-1) {}
  // The GUID's 16 bytes, index -1.
  kvsWorkID(const GUID& id) : guid(id), index(-1) {}
  kvsWorkID(const kvsWorkID&) = default;
  kvsWorkID& operator=(const kvsWorkID&) = default;

  bool operator==(const kvsWorkID& other) const { return std::memcmp(&guid, &other.guid, sizeof(GUID)) == 0; }
  bool operator!=(const kvsWorkID& other) const { return !(*this == other); }

  // The GUID is the null id's (all zero), whatever the index.
  bool isNull() const { return std::memcmp(&guid, &GUID_NULL, sizeof(GUID)) == 0; }
  bool isValid() const { return !isNull(); }
  void setNull() {
    guid = GUID_NULL;
    index = -1;
  }
  // A new GUID from the system's generator (CoCreateGuid), index -1; answers the generator's code (the
  // id is left unchanged when it fails).
  HRESULT Generate() {
    GUID fresh;
    const HRESULT hr = CoCreateGuid(&fresh);
    if (FAILED(hr)) return hr;
    guid = fresh;
    index = -1;
    return hr;
  }
};
static_assert(sizeof(kvsWorkID) == 20 && alignof(kvsWorkID) == 4);
static_assert(offsetof(kvsWorkID, guid) == 0 && offsetof(kvsWorkID, index) == 16);
static_assert(std::is_trivially_copyable_v<kvsWorkID>);

// A list of work ids (KvsArray.h).
template <class TYPE, class ARG_TYPE>
class KvsArray;
using kvsWorkIDArray = KvsArray<kvsWorkID, const kvsWorkID&>;

// The null id of this compilation unit, built when the module loads; answered by reference where an
// object has no id.
namespace {
[[maybe_unused]] const kvsWorkID kvsNullWorkID;
}  // namespace

// ---- Command records ---------------------------------------------------------------------------------
// The handler of a platform command; it receives the argument its caller passes to Run.
using kvsCmdHandler = void (*)(void* argument);

// The line the KT blocks of command records are accounted with (file: this header).
inline constexpr int KVS_TYPES_CMD_NEW_LINE = 1298;

// One platform command as the platform hands it to the native gate's registry: names, flags and the
// handler. The layout is shared with the platform libraries: a virtual table (deleting destructor, Run,
// two boolean queries), then the fields in this order.
struct kvsCmd {
  KvsStringW m_strBitmap;      // bitmap resource of the command's 16 x 16 icon; may be empty
  KvsStringW m_strLocalName;   // the local name (the global name unless set otherwise)
  KvsStringW m_strGlobalName;  // the global name; a record without one is not registered
  KvsStringW m_strHelp;        // help reference "<file>::/<topic>.<ext>"; may be empty
  KvsStringW m_strText;        // a further text, kept and copied with the record
  DWORD m_dwFlags;             // the command's flags (0x100000: names without prefixes, ...)
  std::int32_t m_nNumber;      // -1 when not set
  kvsCmdHandler m_pHandler;    // null: the command is not implemented

  // Flags 4, no handler, number -1, every text empty.
  kvsCmd() : m_dwFlags(4), m_nNumber(-1), m_pHandler(nullptr) {}
  // Global and local name set to name (null gives empty names), number -1, the other texts empty.
  kvsCmd(kvsCmdHandler handler, const WCHAR* name, DWORD flags)
      : m_strLocalName(name), m_strGlobalName(name), m_dwFlags(flags), m_nNumber(-1), m_pHandler(handler) {}
  // Copies the five texts, the flags, the number and the handler.
  kvsCmd(const kvsCmd&) = default;
  kvsCmd& operator=(const kvsCmd&) = default;

  // Slot 0.
  virtual ~kvsCmd() = default;
  // Slot 1: calls the handler with the argument and answers S_OK; E_NOTIMPL without a handler.
  virtual HRESULT Run(void* argument) {
    if (!m_pHandler) return E_NOTIMPL;
    m_pHandler(argument);
    return S_OK;
  }
  // Slots 2 and 3: queries of the platform, answering false and true.
  virtual bool _slot2() { return false; }
  virtual bool _slot3() { return true; }

  // Records are KT blocks of kind 0 accounted with this header's name and KVS_TYPES_CMD_NEW_LINE; null
  // when the allocator fails (the new-expression then builds nothing).
  KVS_KT_CLASS_ALLOCATION(__FILE__, KVS_TYPES_CMD_NEW_LINE)
};
static_assert(sizeof(kvsCmd) == 64);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(kvsCmd, m_strBitmap) == 8 && offsetof(kvsCmd, m_strText) == 40);
static_assert(offsetof(kvsCmd, m_dwFlags) == 48 && offsetof(kvsCmd, m_nNumber) == 52);
static_assert(offsetof(kvsCmd, m_pHandler) == 56);
#pragma GCC diagnostic pop
