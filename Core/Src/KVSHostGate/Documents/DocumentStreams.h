// A top document's named streams in the drawing: the xrecord form of a stream (group 300 the name,
// group 90 the length in bytes, then groups 310 with the bytes, 127 per chunk, no chunk for an empty
// stream) and the dictionary "KVS_STREAM_DICT" that holds the records and the named blobs.
#pragma once

#include <KvsArray.h>

#include <Host/AcBase.h>
#include <Host/AcDbDictionary.h>

#include <Windows/Types.h>

#include <cstdint>

class IKvsStream;
struct resbuf;

// Where a top document keeps its named streams and blobs: this dictionary of the named-objects
// dictionary. The document's identity is the stream KVS_DOCUMENT_ID in it.
inline constexpr const WCHAR* KVS_STREAM_DICT = u"KVS_STREAM_DICT";
inline constexpr const WCHAR* KVS_DOCUMENT_ID = u"KVS_DOCUMENT_ID";
// The application of the named values a sub-document keeps in its block table record's xdata.
inline constexpr const WCHAR* kKvsXdataApp = u"KvsXdata5";
// The named data is not there.
inline constexpr HRESULT KVS_E_DATA_NOT_FOUND = static_cast<HRESULT>(0x8004BA0C);

inline constexpr std::int32_t KVS_STREAM_RECORD_CHUNK = 127;
// The largest stream length a stored record may claim (bytes).
inline constexpr std::int32_t KVS_STREAM_RECORD_MAX = 0x4000000;

// A new chain holding the stream (freed with acutRelRb); null for a negative length, a null data with
// a length, or when the host heap refuses.
resbuf* BuildStreamRecord(const WCHAR* name, const BYTE* data, std::int32_t length);
// The stream's bytes from a stored chain. E_FAIL, with bytes empty and nothing allocated, when the
// first item is not a 300, the second not a 90, the length is negative or above KVS_STREAM_RECORD_MAX,
// or the 310 chunks after it hold fewer bytes than the length (items of other groups are skipped;
// bytes beyond the length are ignored).
HRESULT ReadStreamRecord(const resbuf* chain, KvsArray<BYTE>& bytes);

// True for a dictionary lookup that found no live entry (missing, erased or permanently erased).
bool IsMissingEntry(Acad::ErrorStatus status);
// Registers the name as an application in the database's registered-application table (nothing when it
// is registered already); false when the table refuses.
bool RegisterAppName(AcDbDatabase* database, const WCHAR* name);

// ---- The stream dictionary of a top document ----
// The entry of name (the stream dictionary opened in dictionaryMode) open for read: S_OK with the entry
// open, or KVS_E_DATA_NOT_FOUND / E_FAIL with nothing open.
HRESULT OpenStoredEntry(AcDbDatabase* database, const WCHAR* name, AcDb::OpenMode dictionaryMode,
                        AcDbObject*& entry);
// The stream dictionary open for write, made when missing and create is set; S_FALSE (nothing open)
// when it is missing and not to be made; E_FAIL when it cannot be opened or made.
HRESULT OpenStreamDictionaryForWrite(AcDbDatabase* database, bool create, AcDbDictionary*& streams);
// Takes the entry out of the dictionary (open for write) and erases it; nothing when it is not there.
void RemoveEntry(AcDbDictionary* dictionary, const WCHAR* name);
// Stores the stream's data as the xrecord of name (a null stream removes the entry; S_OK when there is
// no stream dictionary to remove it from). The caller holds the document lock.
HRESULT WriteStreamRecord(AcDbDatabase* database, const WCHAR* name, IKvsStream* stream);
// Reads the xrecord of name into the stream: KVS_E_DATA_NOT_FOUND when it is not stored, E_FAIL for a
// damaged record (the stream is then left as it was), else the stream's answer.
HRESULT ReadStreamRecordInto(AcDbDatabase* database, const WCHAR* name, IKvsStream* stream);

// The entry of name of a dictionary open for write, opened for write as an object of the class; an entry of another class is erased
// first, a missing or erased one replaced by a new object. Null when it cannot be made, or when the
// entry is there but does not open (it is then left as it is).
template <class T>
T* OpenOrAddEntry(AcDbDictionary* dictionary, const WCHAR* name) {
  AcDbObject* object = nullptr;
  const Acad::ErrorStatus es = dictionary->getAt(name, object, AcDb::kForWrite);
  if (es == Acad::eOk) {
    if (T* typed = T::cast(object)) return typed;
    object->erase();
    object->close();
  } else if (!IsMissingEntry(es)) {
    return nullptr;
  }
  auto* made = new T;
  AcDbObjectId id;
  if (dictionary->setAt(name, made, id) == Acad::eOk) return made;
  delete made;
  return nullptr;
}

