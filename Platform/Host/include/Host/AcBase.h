// The host's base: text and integer types, status codes, result buffers and the host heap.
//
// Implementation notes: the host's character is char16_t, as everywhere on this platform. Status codes
// and result-buffer type codes are the numbers the system's code compares against; the host layer's
// other headers add the codes their areas need, and this header holds the ones every area shares.
#pragma once

#include <cstddef>
#include <cstdint>

#define KVS_HOST_API __attribute__((visibility("default")))

using ACHAR = char16_t;

namespace Adesk {
using Int8 = std::int8_t;
using UInt8 = std::uint8_t;
using Int16 = std::int16_t;
using UInt16 = std::uint16_t;
using Int32 = std::int32_t;
using UInt32 = std::uint32_t;
using Int64 = std::int64_t;
using UInt64 = std::uint64_t;
using IntPtr = std::intptr_t;
using UIntPtr = std::uintptr_t;
// A graphics selection marker: what a drawn piece of an entity is picked by.
using GsMarker = IntPtr;
using LongPtr = std::intptr_t;
using ULongPtr = std::uintptr_t;
using Boolean = bool;
inline constexpr Boolean kFalse = false;
inline constexpr Boolean kTrue = true;
}  // namespace Adesk

namespace Acad {
// Status of a host operation. Only the codes the host layer answers so far are named.
enum ErrorStatus : int {
  eOk = 0,
  eNotImplementedYet = 1,  // the caller uses its fallback form
  eNotApplicable = 2,
  eInvalidInput = 3,  // also: no database given
  eOutOfMemory = 5,
  eNoTransactionStarted = 16,  // a transaction the operation needs could not start
  eNullEntityPointer = 20,  // no entity where one is needed
  eKeyNotFound = 22,
  eDuplicateRecordName = 23,  // a symbol table holds the name already
  eWrongObjectType = 25,
  eAlreadyInDb = 28,
  eInvalidExtents = 30,  // an entity without geometric extents
  eObjectToBeDeleted = 36,  // a hand-over done: the caller deletes the old object
  eMissingSubclass = 52,  // a DXF subclass marker a reader needs is not next
  eContainerNotEmpty = 67,
  eWasErased = 80,
  ePermanentlyErased = 81,  // creation undone, or purged
  eWasOpenForRead = 82,
  eWasOpenForWrite = 83,
  eWasOpenForNotify = 86,
  eNoDatabase = 124,
  eWrongSubentityType = 230,
  eCannotScaleNonUniformly = 136,  // a matrix the entity cannot take (not uniformly scaled and orthogonal)
  eRecordNotReadable = 301,  // a filed record that cannot be read (the loader keeps it as a proxy)
  eLockViolation = 320,  // write in a document that is not locked for write
  eNoDocument = 330,
  eGeneralModelingFailure = 9016,  // a geometric computation found no answer for valid input
  // The stand-in's own statuses.
  eNullObjectId = 9001,
  eNotThatKindOfClass = 9002,
  eOnLockedLayer = 9003,
  eNotOpenForWrite = 9004,
  eFilerError = 9005,
  eRegappIdNotFound = 9006,   // xdata of an application the database has not registered
  eXdataSizeExceeded = 9007,  // the object's xdata would exceed 16 384 bytes
  // Drawing files (saveAs/readDwgFile).
  eFileAccessErr = 9010,     // the file cannot be opened, read, written or renamed into place
  eNotADrawingFile = 9011,   // the file does not start with the drawing magic
  eBadDrawingVersion = 9012, // a format number this host does not read
  eDamagedDrawing = 9013,    // a length, count or record that does not fit what the file holds
  eDatabaseNotEmpty = 9014,
  // DXF filing: the end of an object's groups (AcDbDxfFiler::readItem).
  eEndOfFile = 9017,
  eFileNotFound = 9015,      // findFile found the file nowhere it looks  // readDwgFile into a database that holds more than an untouched default drawing
};
}  // namespace Acad

// ---- Result buffers --------------------------------------------------------------------------
// A linked list of typed values: the form of system variables, and later of xdata and input.
using ads_real = double;
using ads_point = ads_real[3];

// A binary chunk: clen bytes at buf (xdata group 1004 holds at most 127).
struct ads_binary {
  Adesk::Int16 clen;
  char* buf;
};

union ads_u_val {
  ads_real rreal;
  ads_real rpoint[3];
  Adesk::Int16 rint;  // RTSHORT
  ACHAR* rstring;     // RTSTR
  Adesk::Int32 rlong;  // RTLONG
  ads_binary rbinary;  // binary chunks
  Adesk::IntPtr rlname[2];  // an object id: its asOldId in rlname[0] (DXF id groups)
  Adesk::Int64 mnInt64;
};

struct resbuf {
  resbuf* rbnext;
  Adesk::Int16 restype;
  ads_u_val resval;
};

// Result statuses of the host's functions and type codes of result buffers. RTNORM and RTSHORT are
// fixed by the callers; the other values are this layer's own and are used by name only.
inline constexpr int RTNORM = 5100;
inline constexpr int RTERROR = -5001;
inline constexpr int RTCAN = -5002;  // the user cancelled the input
inline constexpr int RTKWORD = -5005;  // the input ended with a keyword (acedGetInput gives it)
inline constexpr Adesk::Int16 RTNONE = 5000;
inline constexpr Adesk::Int16 RTREAL = 5001;
inline constexpr Adesk::Int16 RTPOINT = 5002;
inline constexpr Adesk::Int16 RTSHORT = 5003;
inline constexpr Adesk::Int16 RTSTR = 5005;
inline constexpr Adesk::Int16 RTENAME = 5006;  // an entity name in resval.rlname
inline constexpr Adesk::Int16 RT3DPOINT = 5009;
inline constexpr Adesk::Int16 RTLONG = 5010;

// ---- Host heap -------------------------------------------------------------------------------
// Only the default heap exists; every caller passes null. Objects of classes derived from host
// classes are allocated and freed here.
struct AcHeap;

// A block of size bytes (a size of 0 still gives a distinct block); null when the heap is exhausted,
// for a request above 0x7FFFFFFF bytes, or when the fault point "host.heap" fires. Every block is
// counted until it is freed. A non-null heap is misuse in tests.
KVS_HOST_API void* acHeapAlloc(AcHeap* heap, std::size_t size);
// Gives a block back; a null block does nothing. A block this heap did not give is misuse in tests and
// ignored in programs.
KVS_HOST_API void acHeapFree(AcHeap* heap, void* block);
