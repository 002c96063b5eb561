// The platform stream: arrays (element tag, count, then each element as a tagged item).
#include "stream/KvsStream.h"

namespace kvs::standin {

// Like the other writers here, this runs PutArray inside Write, so when one element fails, the
// header and the elements already appended are cut off again. An empty array still takes six
// bytes: the array tag, the element tag and a four-byte count of 0. The flags are ignored.
HRESULT KvsStream::writeStringArray(const KvsArray<KvsStringA>& texts, DWORD) {
  return Write([&] { return PutArray(kMST_StringA, texts); });
}

// The wide argument picks the element tag as well as the encoding. The narrow branch hands
// PutArray its own element writer, because PutItem would store a KvsStringW as wide text under a
// narrow tag.
HRESULT KvsStream::writeStringArray(const KvsArray<KvsStringW>& texts, DWORD, bool wide) {
  return Write([&] {
    if (wide) return PutArray(kMST_StringW, texts);
    return PutArray(kMST_StringA, texts, [this](const KvsStringW& text) {
      return PutNarrowFromWide(text.GetString(), text.GetLength());
    });
  });
}

// TakeArray lets either string tag stand for the other, so an array written wide can be read here
// too; each element is converted as it is parsed.
HRESULT KvsStream::readStringArray(KvsArray<KvsStringA>& texts) {
  return Read([&] { return TakeArray(kMST_StringA, texts); });
}

HRESULT KvsStream::readStringArray(KvsArray<KvsStringW>& texts) {
  return Read([&] { return TakeArray(kMST_StringW, texts); });
}

HRESULT KvsStream::writeIntArray(const KvsArray<std::int32_t>& values) {
  return Write([&] { return PutArray(kMST_Int32, values); });
}

// TakeArray swaps its result in only after the last element has parsed, so a failed read leaves
// the caller's array as it was.
HRESULT KvsStream::readIntArray(KvsArray<std::int32_t>& values) {
  return Read([&] { return TakeArray(kMST_Int32, values); });
}

HRESULT KvsStream::writeDoubleArray(const KvsArray<double>& values) {
  return Write([&] { return PutArray(kMST_Double, values); });
}

HRESULT KvsStream::readDoubleArray(KvsArray<double>& values) {
  return Read([&] { return TakeArray(kMST_Double, values); });
}

HRESULT KvsStream::writeWorkIDArray(const KvsArray<kvsWorkID>& ids) {
  return Write([&] { return PutArray(kMST_WorkID, ids); });
}

// Work ids are what a watcher listens for, so this goes through ReadHeard. With a watcher current,
// a non-empty array is parsed twice, first quietly and then aloud; an empty one is taken over from
// the scratch.
HRESULT KvsStream::readWorkIDArray(KvsArray<kvsWorkID>& ids) {
  return ReadHeard(ids, [&](KvsArray<kvsWorkID>& out) { return TakeArray(kMST_WorkID, out); });
}

HRESULT KvsStream::writeGuidArray(const KvsArray<GUID>& ids) {
  return Write([&] { return PutArray(kMST_Guid, ids); });
}

HRESULT KvsStream::readGuidArray(KvsArray<GUID>& ids) {
  return Read([&] { return TakeArray(kMST_Guid, ids); });
}

HRESULT KvsStream::writePointArray(const KvsArray<KvGePoint3d>& points) {
  return Write([&] { return PutArray(kMST_Point, points); });
}

HRESULT KvsStream::readPointArray(KvsArray<KvGePoint3d>& points) {
  return Read([&] { return TakeArray(kMST_Point, points); });
}

HRESULT KvsStream::writeVectorArray(const KvsArray<KvGeVector3d>& vectors) {
  return Write([&] { return PutArray(kMST_Vector, vectors); });
}

HRESULT KvsStream::readVectorArray(KvsArray<KvGeVector3d>& vectors) {
  return Read([&] { return TakeArray(kMST_Vector, vectors); });
}

HRESULT KvsStream::writeVariantArray(const KvsArray<KVSVariant>& values) {
  return Write([&] { return PutArray(kMST_Variant, values); });
}

// A variant may hold a work id, hence ReadHeard; an array in which the quiet parse met none is not
// parsed again.
HRESULT KvsStream::readVariantArray(KvsArray<KVSVariant>& values) {
  return ReadHeard(values, [&](KvsArray<KVSVariant>& out) { return TakeArray(kMST_Variant, out); });
}

// The choice is stored as a flag in each item, so readGeometryList needs no matching argument.
HRESULT KvsStream::writeGeometryList(const KvsArray<KvsEntityGeometry>& items, bool withProperties) {
  return Write([&] {
    return PutArray(kMST_Geometry, items,
                    [&](const KvsEntityGeometry& item) { return PutGeometry(item, withProperties); });
  });
}

// Object references and hatch boundaries inside the items carry work ids, so the watcher has to be
// served here as well.
HRESULT KvsStream::readGeometryList(KvsArray<KvsEntityGeometry>& items) {
  return ReadHeard(items, [&](KvsArray<KvsEntityGeometry>& out) { return TakeArray(kMST_Geometry, out); });
}

}  // namespace kvs::standin
