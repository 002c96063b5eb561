// Named values of a platform object carried as host xdata: one platform stream per host object, split
// into binary chunks under a registered application.
#pragma once

#include <KvTyp/KvTypValues.h>
#include <KvsArray.h>
#include <KvsStrings.h>

#include <cstdint>

class AcDbObject;

// The largest stream the gate stores in one object's xdata, and the bytes of one binary chunk.
inline constexpr std::int32_t KVS_XDATA_STREAM_MAX = 16000;
inline constexpr std::int32_t KVS_XDATA_CHUNK = 127;

// Writes names and values (equal counts, else E_INVALIDARG) as the application's xdata of an object
// open for write. No names removes the application's data. A stream above 16000 bytes answers E_FAIL
// and leaves the previous data; a refusal by the host answers E_FAIL.
HRESULT WriteStreamToXdata(AcDbObject* object, const WCHAR* appName, const KvsArray<KvsStringW>& names,
                           const KvsArray<KVSVariant>& values);
// Reads them back; S_FALSE with both arrays empty when the object has no data of the application. A
// stream that cannot be read (0x8004BA10 for unequal name and value counts) leaves both arrays empty.
HRESULT ReadStreamFromXdata(AcDbObject* object, const WCHAR* appName, KvsArray<KvsStringW>& names,
                            KvsArray<KVSVariant>& values);

// The chain 1001 name, 1071 length, 1004 chunks of at most 127 bytes. No bytes removes the
// application's data (E_FAIL when the host refuses; nothing done when there is none).
HRESULT WriteXdataChunks(AcDbObject* object, const WCHAR* appName, const BYTE* data, std::int32_t length);
// The bytes of the chain; S_FALSE when there is none or its total is 0. A damaged chain (no 1071 after
// the name, a total outside 0..16000, fewer bytes in the chunks than the total) answers E_FAIL with the
// buffer empty. Groups other than 1004 are skipped; bytes beyond the total are ignored.
HRESULT ReadXdataChunks(AcDbObject* object, const WCHAR* appName, KvsArray<BYTE>& bytes);
