// The xrecord form of a document's named stream: building the chain and reading it back.
#include "Documents/DocumentStreams.h"

#include <KvTyp/KvTypStream.h>

#include <Host/AcDb.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbXdata.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr Adesk::Int16 kNameGroup = 300;
constexpr Adesk::Int16 kLengthGroup = 90;
constexpr Adesk::Int16 kChunkGroup = 310;

// Appends a 310 chunk holding a copy of size bytes after tail; null when the heap refuses.
resbuf* AppendChunk(resbuf* tail, const BYTE* data, std::int32_t size) {
  resbuf* chunk = acutNewRb(kChunkGroup);
  if (!chunk) return nullptr;
  tail->rbnext = chunk;
  chunk->resval.rbinary.buf = static_cast<char*>(acHeapAlloc(nullptr, static_cast<std::size_t>(size)));
  if (!chunk->resval.rbinary.buf) return nullptr;
  std::memcpy(chunk->resval.rbinary.buf, data, static_cast<std::size_t>(size));
  chunk->resval.rbinary.clen = static_cast<Adesk::Int16>(size);
  return chunk;
}

// The bytes the 310 chunks after item hold, or -1 for a chunk with a negative length.
std::int64_t ChunkBytes(const resbuf* item) {
  std::int64_t total = 0;
  for (; item; item = item->rbnext) {
    if (item->restype != kChunkGroup) continue;
    if (item->resval.rbinary.clen < 0) return -1;
    total += item->resval.rbinary.clen;
  }
  return total;
}

}  // namespace

resbuf* BuildStreamRecord(const WCHAR* name, const BYTE* data, std::int32_t length) {
  if (length < 0 || (length > 0 && !data)) return nullptr;
  resbuf* head = acutNewRb(kNameGroup);
  if (!head) return nullptr;
  head->resval.rstring = acutNewString(name ? name : u"");
  resbuf* total = head->resval.rstring ? acutNewRb(kLengthGroup) : nullptr;
  if (!total) {
    acutRelRb(head);
    return nullptr;
  }
  head->rbnext = total;
  total->resval.rlong = length;
  resbuf* tail = total;
  for (std::int32_t offset = 0; offset < length; offset += KVS_STREAM_RECORD_CHUNK) {
    tail = AppendChunk(tail, data + offset, std::min(KVS_STREAM_RECORD_CHUNK, length - offset));
    if (!tail) {
      acutRelRb(head);
      return nullptr;
    }
  }
  return head;
}

HRESULT ReadStreamRecord(const resbuf* chain, KvsArray<BYTE>& bytes) {
  bytes.RemoveAll();
  if (!chain || chain->restype != kNameGroup) return E_FAIL;
  const resbuf* total = chain->rbnext;
  if (!total || total->restype != kLengthGroup) return E_FAIL;
  const std::int32_t length = total->resval.rlong;
  if (length < 0 || length > KVS_STREAM_RECORD_MAX) return E_FAIL;
  if (ChunkBytes(total->rbnext) < length) return E_FAIL;
  try {
    bytes.SetSize(length);
  } catch (KvsThrowCode) {
    return E_OUTOFMEMORY;
  }
  std::int32_t offset = 0;
  for (const resbuf* item = total->rbnext; item && offset < length; item = item->rbnext) {
    if (item->restype != kChunkGroup) continue;
    const std::int32_t size = std::min<std::int32_t>(item->resval.rbinary.clen, length - offset);
    if (size <= 0) continue;
    std::memcpy(bytes.GetData() + offset, item->resval.rbinary.buf, static_cast<std::size_t>(size));
    offset += size;
  }
  return S_OK;
}

bool IsMissingEntry(Acad::ErrorStatus status) {
  return status == Acad::eKeyNotFound || status == Acad::eWasErased || status == Acad::ePermanentlyErased;
}

bool RegisterAppName(AcDbDatabase* database, const WCHAR* name) {
  if (!database || !name || !*name) return false;
  if (kvsIsRegApp(database, name)) return true;
  AcDbRegAppTable* table = nullptr;
  if (database->getRegAppTable(table, AcDb::kForWrite) != Acad::eOk) return false;
  auto* record = new AcDbRegAppTableRecord;
  bool added = record->setName(name) == Acad::eOk && table->add(record) == Acad::eOk;
  if (added)
    record->close();
  else
    delete record;
  table->close();
  return added;
}

// The entry of name in the stream dictionary (opened in dictionaryMode), open for read: S_OK with the
// entry open, or KVS_E_DATA_NOT_FOUND / E_FAIL with nothing open.
HRESULT OpenStoredEntry(AcDbDatabase* database, const WCHAR* name, AcDb::OpenMode dictionaryMode,
                        AcDbObject*& entry) {
  entry = nullptr;
  AcDbDictionary* named = nullptr;
  if (database->getNamedObjectsDictionary(named, AcDb::kForRead) != Acad::eOk) return E_FAIL;
  AcDbObject* object = nullptr;
  Acad::ErrorStatus es = named->getAt(KVS_STREAM_DICT, object, dictionaryMode);
  named->close();
  if (IsMissingEntry(es)) return KVS_E_DATA_NOT_FOUND;
  if (es != Acad::eOk) return E_FAIL;
  AcDbDictionary* streams = AcDbDictionary::cast(object);
  if (!streams) {
    object->close();
    return E_FAIL;
  }
  es = streams->getAt(name, entry, AcDb::kForRead);
  streams->close();
  if (IsMissingEntry(es)) return KVS_E_DATA_NOT_FOUND;
  return es == Acad::eOk ? S_OK : E_FAIL;
}

// The stream dictionary open for write, made when missing and create is set; S_FALSE (nothing open)
// when it is missing and not to be made.
HRESULT OpenStreamDictionaryForWrite(AcDbDatabase* database, bool create, AcDbDictionary*& streams) {
  streams = nullptr;
  AcDbDictionary* named = nullptr;
  if (database->getNamedObjectsDictionary(named, AcDb::kForWrite) != Acad::eOk) return E_FAIL;
  AcDbObject* object = nullptr;
  const Acad::ErrorStatus es = named->getAt(KVS_STREAM_DICT, object, AcDb::kForWrite);
  HRESULT hr = S_OK;
  if (es == Acad::eOk) {
    streams = AcDbDictionary::cast(object);
    if (!streams) object->close();
    hr = streams ? S_OK : E_FAIL;
  } else if (!IsMissingEntry(es)) {
    hr = E_FAIL;
  } else if (!create) {
    hr = S_FALSE;
  } else {
    auto* made = new AcDbDictionary;
    AcDbObjectId id;
    if (named->setAt(KVS_STREAM_DICT, made, id) == Acad::eOk) {
      streams = made;
    } else {
      delete made;
      hr = E_FAIL;
    }
  }
  named->close();
  return hr;
}

// Takes the entry out of the dictionary and erases it; nothing when it is not there.
void RemoveEntry(AcDbDictionary* dictionary, const WCHAR* name) {
  AcDbObjectId removed;
  if (dictionary->remove(name, removed) != Acad::eOk) return;
  AcDbObject* object = nullptr;
  if (acdbOpenObject(object, removed, AcDb::kForWrite) != Acad::eOk) return;
  object->erase();
  object->close();
}

// Stores the stream as an xrecord of the top document's stream dictionary (a null stream removes it).
HRESULT WriteStreamRecord(AcDbDatabase* database, const WCHAR* name, IKvsStream* stream) {
  AcDbDictionary* streams = nullptr;
  const HRESULT hr = OpenStreamDictionaryForWrite(database, stream != nullptr, streams);
  if (hr != S_OK) return hr == S_FALSE ? S_OK : hr;
  if (!stream) {
    RemoveEntry(streams, name);
    streams->close();
    return S_OK;
  }
  RegisterAppName(database, name);
  AcDbXrecord* record = OpenOrAddEntry<AcDbXrecord>(streams, name);
  streams->close();
  if (!record) return E_FAIL;
  const DWORD size = stream->getStreamDataSize(0);
  resbuf* chain = size <= static_cast<DWORD>(KVS_STREAM_RECORD_MAX)
                      ? BuildStreamRecord(name, stream->getStreamData(0), static_cast<std::int32_t>(size))
                      : nullptr;
  const Acad::ErrorStatus es = chain ? record->setFromRbChain(*chain, database) : Acad::eOutOfMemory;
  acutRelRb(chain);
  record->close();
  return es == Acad::eOk ? S_OK : E_FAIL;
}

// Reads the stored xrecord of name into the stream.
HRESULT ReadStreamRecordInto(AcDbDatabase* database, const WCHAR* name, IKvsStream* stream) {
  AcDbObject* entry = nullptr;
  const HRESULT opened = OpenStoredEntry(database, name, AcDb::kForRead, entry);
  if (FAILED(opened)) return opened;
  AcDbXrecord* record = AcDbXrecord::cast(entry);
  resbuf* chain = nullptr;
  if (record) record->rbChain(&chain, database);
  entry->close();
  if (!chain) return E_FAIL;
  KvsArray<BYTE> bytes;
  const HRESULT hr = ReadStreamRecord(chain, bytes);
  acutRelRb(chain);
  if (FAILED(hr)) return E_FAIL;
  return stream->setStreamRawData(bytes.GetData(), static_cast<DWORD>(bytes.GetSize()));
}

