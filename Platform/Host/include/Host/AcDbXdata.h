// Result-buffer chains (acutNewRb, acutBuildList, acutRelRb) and the rules of objects' extended data.
//
// Implementation notes:
// - Chains, their strings and binary chunks live on the host heap (so "host.heap" faults reach them):
//   acutNewRb answers null when that fails. acutRelRb frees a whole chain, strings and chunks included.
// - A group code's value kind: text for RTSTR, 0-9, 100-109, 300-309, 1000-1003 and 1005 (a handle as
//   hexadecimal text); binary for 310-319 and 1004; a point for RTPOINT, 10-18 and 1010-1013; a real for
//   RTREAL, 38-59 and 1040-1042; a 16-bit integer for RTSHORT, 60-79, 270-289 and 1070; a 32-bit
//   integer for RTLONG, 90-99 and 1071; a 64-bit integer for 160-169. Anything else has no value.
// - Xdata of an object is a chain of applications, each a 1001 (the registered name) followed by its
//   items (1000-1071). AcDbObject::xData(app) answers a copy of that application's part (null when the
//   object has none); xData(nullptr) answers every application's part.
// - AcDbObject::setXData(chain) replaces, for each 1001 in the chain, that application's part; a 1001
//   with no items after it removes that application's part. It is refused, with nothing changed:
//   eNotOpenForWrite without write access, eInvalidInput for a chain that does not start with 1001, an
//   item whose code is not an xdata code or a 1004 chunk of more than 127 bytes (or a negative length),
//   eRegappIdNotFound for an application the object's database has not registered (an object that is
//   not resident accepts every name), and eXdataSizeExceeded when the object's xdata would exceed
//   16 384 bytes.
// - Size of xdata (our own rule, see kvsXdataSize): each item costs 1 byte for its code plus its
//   payload: text 2 + 2 bytes per UTF-16 unit (a 1001's name counted the same), binary 1 + length, 1070
//   2, 1071 4, reals 8, points 24. So a 16 000-byte stream in 126 chunks with its 1001 and 1071
//   fits.
#pragma once

#include <Host/AcBase.h>

#include <cstddef>

class AcDbDatabase;

// Xdata group codes.
inline constexpr Adesk::Int16 kXdAsciiString = 1000;
inline constexpr Adesk::Int16 kXdRegAppName = 1001;
inline constexpr Adesk::Int16 kXdControlString = 1002;
inline constexpr Adesk::Int16 kXdLayerName = 1003;
inline constexpr Adesk::Int16 kXdBinaryChunk = 1004;
inline constexpr Adesk::Int16 kXdHandle = 1005;
inline constexpr Adesk::Int16 kXdXCoord = 1010;
inline constexpr Adesk::Int16 kXdWorldXCoord = 1011;
inline constexpr Adesk::Int16 kXdWorldXDisp = 1012;
inline constexpr Adesk::Int16 kXdWorldXDir = 1013;
inline constexpr Adesk::Int16 kXdReal = 1040;
inline constexpr Adesk::Int16 kXdDist = 1041;
inline constexpr Adesk::Int16 kXdScale = 1042;
inline constexpr Adesk::Int16 kXdInteger16 = 1070;
inline constexpr Adesk::Int16 kXdInteger32 = 1071;

// Largest xdata of one object, in bytes of kvsXdataSize; largest 1004 chunk.
inline constexpr std::size_t kXdataMaxBytes = 16384;
inline constexpr int kXdMaxChunk = 127;

// The value kind of a group code (see the notes).
enum class KvsRbKind { kNone, kText, kBinary, kPoint, kReal, kInt16, kInt32, kInt64 };
KVS_HOST_API KvsRbKind kvsRbKind(int restype);

// A new zeroed result buffer of the type (rbnext null, no value); null when the heap refuses.
KVS_HOST_API resbuf* acutNewRb(int restype);
// Frees the chain, strings and binary chunks included; null does nothing. Answers RTNORM.
KVS_HOST_API int acutRelRb(resbuf* chain);
// A chain from (type, value) pairs ended by 0 (or RTNONE): text as const ACHAR*, binary as
// (int length, const void* bytes), a point as const double*, a real as double, integers as int
// (64-bit: Adesk::Int64). Null for a type with no value kind, or when the heap refuses (nothing left).
KVS_HOST_API resbuf* acutBuildList(int restype, ...);
// Copies of heap text: null for null; freed with acutDelString.
KVS_HOST_API ACHAR* acutNewString(const ACHAR* text);
KVS_HOST_API void acutDelString(ACHAR*& text);
// A deep copy of the chain (null for null, or when the heap refuses: nothing left).
KVS_HOST_API resbuf* kvsCopyRbChain(const resbuf* chain);

// Bytes the chain costs as xdata (our own rule, see the notes).
KVS_HOST_API std::size_t kvsXdataSize(const resbuf* chain);

// Whether the database has registered the application (names compare without case): its
// registered-application table holds it (read without opening the table) or kvsAddRegApp named it.
// Null database: false. "ACAD" is registered in every database.
KVS_HOST_API bool kvsIsRegApp(const AcDbDatabase* db, const ACHAR* name);
// Registers the name for xdata in the database without a table record (no effect when it is already);
// false for a null database or an empty name. A stand-in shortcut for tests; the system adds records
// to the registered-application table.
KVS_HOST_API bool kvsAddRegApp(AcDbDatabase* db, const ACHAR* name);
