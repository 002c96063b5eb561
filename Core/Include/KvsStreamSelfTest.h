// A routine that runs every write and read operation of the platform stream once.
//
// KvsStreamSelfTest writes one value of every kind the platform stream carries (empty and filled
// arrays of every kind, versions, text of both widths, ids, geometry, variants, named parameters, a
// matrix and a bound block) into a new stream, hands the bytes to a second stream and reads everything
// back in the same order, the text section four times through the four text readers. Results are not
// looked at; nothing is compared or reported; nothing in the system calls it.
//
// Implementation notes: the routine sits on the platform's stream, geometry and value libraries, which
// the core library does not link, so it is compiled where it is included.
#pragma once

#include <KVSGeometry.h>
#include <KvGe/kvsBoundBlock.h>
#include <KvGeL/KvGe.h>
#include <KvGeL/KvGeCurves.h>
#include <KvTyp/KvTypGeometry.h>
#include <KvTyp/KvTypStream.h>
#include <KvTyp/KvTypValues.h>
#include <KvsArray.h>
#include <KvsPlatform.h>

#include <cstdint>
#include <cstring>
#include <iterator>

namespace kvs::streamselftest {

// {00000024-0001-AAAA-AAAA-050B00000000}: number 0x24 of the object-model group.
inline constexpr GUID kGuid24 = KvsPlatformGuid(0x00000024, 0x0001);
// {00000001-0001-AAAA-AAAA-050B00000000}: the id of IKvObject.
inline constexpr GUID kGuidObject = KvsPlatformGuid(0x00000001, 0x0001);

// Narrow text in the Windows-1251 code page: "1234 йцукен" and "йцукен".
inline constexpr const char* kNarrowMixed = "1234 \xE9\xF6\xF3\xEA\xE5\xED";
inline constexpr const char* kNarrowCyrillic = "\xE9\xF6\xF3\xEA\xE5\xED";

inline constexpr std::int32_t kInts[] = {0, 1, -1, 512, -512, 0x332211, -0x332211, 0x4000000, -0x4000000};
inline constexpr std::int64_t kInt64s[] = {0,
                                           1,
                                           -1,
                                           512,
                                           -512,
                                           0x30000,
                                           -0x30000,
                                           0x4000000,
                                           -0x4000000,
                                           0x500000000,
                                           -0x500000000,
                                           0x60000000000,
                                           -0x60000000000,
                                           0x7000000000000,
                                           -0x7000000000000,
                                           0x800000000000000,
                                           -0x800000000000000};
inline constexpr double kDoubles[] = {0.0, 1.0, -1.0, -8738.0, 0.1234567};

inline constexpr int kStringCount = 8;        // strings in the text section
inline constexpr int kStringArrayCount = 4;   // string arrays in the text section
inline constexpr int kNarrowBufferSize = 50;  // bytes
inline constexpr int kWideBufferBytes = 100;  // 50 characters; the stream's reads count characters

// ---- Writing ------------------------------------------------------------------------------------

inline void WriteScalars(IKvsStream* a) {
  a->putVersion(1, 0, 0);
  a->putVersion(257, 0, 0);
  a->putVersion(1, 2, 0);
  a->putVersion(1, 257, 0);
  a->putVersion(1, 2, 3);
  a->putVersion(1, 2, 257);
  for (std::int32_t value : kInts) a->writeInt(value);
  for (std::int64_t value : kInt64s) a->writeInt64(value);
  a->writeBool(false);
  a->writeByte(0xFE);

  KvsArray<std::int32_t> ints;
  a->writeIntArray(ints);
  ints.Add(0);
  ints.Add(0x2222);
  a->writeIntArray(ints);

  for (double value : kDoubles) a->writeDouble(value);
  KvsArray<double> doubles;
  a->writeDoubleArray(doubles);
  doubles.Add(0.0);
  doubles.Add(8738.0);
  doubles.Add(3.4567);
  a->writeDoubleArray(doubles);
}

// wideTexts: filled here, later the value of a variant.
inline void WriteStrings(IKvsStream* a, KvsArray<KvsStringW>& wideTexts) {
  a->writeString("1234", -1, 0);
  a->writeString(u"1234", -1, 0, true);
  a->writeString("1234", -1, 0);
  a->writeString(u"1234", -1, 0, true);
  a->writeString("", -1, 0);
  a->writeString(u"", -1, 0, true);
  a->writeString(kNarrowMixed, -1, 0);
  a->writeString(u"1234 йцукен", -1, 0, true);

  KvsArray<KvsStringA> narrowTexts;
  a->writeStringArray(narrowTexts, 0);
  narrowTexts.Add(KvsStringA("1234"));
  narrowTexts.Add(KvsStringA("qwerty"));
  narrowTexts.Add(KvsStringA(kNarrowCyrillic));
  narrowTexts.Add(KvsStringA(kNarrowCyrillic));
  a->writeStringArray(narrowTexts, 0);

  a->writeStringArray(wideTexts, 0, true);
  wideTexts.Add(KvsStringW(u"1234"));
  wideTexts.Add(KvsStringW(u"qwerty"));
  wideTexts.Add(KvsStringW(u"йцукен"));
  wideTexts.Add(KvsStringW(u"йцукен"));
  a->writeStringArray(wideTexts, 0, true);
}

inline void WriteIds(IKvsStream* a) {
  a->writeWorkID(kvsWorkID(kGuid24), 0xFFFFFFFF);
  a->writeWorkID(kvsWorkID(), 0xFFFFFFFF);
  KvsArray<kvsWorkID> ids;
  a->writeWorkIDArray(ids);
  ids.Add(kvsWorkID());
  ids.Add(kvsWorkID(kGuid24));
  ids.Add(kvsWorkID(kGuidObject));
  a->writeWorkIDArray(ids);

  a->writeGuid(kGuid24);
  a->writeGuid(GUID_NULL);
  KvsArray<GUID> guids;
  a->writeGuidArray(guids);
  guids.Add(GUID_NULL);
  guids.Add(kGuid24);
  guids.Add(kGuidObject);
  a->writeGuidArray(guids);
}

inline void WritePointsAndVectors(IKvsStream* a) {
  a->writePoint(KvGePoint3d::kOrigin);
  a->writePoint(KvGePoint3d(2.2, 1.0, 0.0));
  a->writeVector(KvGeVector3d::kIdentity);
  a->writeVector(KvGeVector3d::kXAxis);
  a->writeVector(KvGeVector3d::kYAxis);
  a->writeVector(KvGeVector3d::kZAxis);
  a->writeVector(KvGeVector3d(3.3, 2.0, 0.0));

  KvsArray<KvGePoint3d> points;
  a->writePointArray(points);
  points.Add(KvGePoint3d(1.0, 4.0, 5.0));
  points.Add(KvGePoint3d(0.0, 0.0, 0.0));
  points.Add(KvGePoint3d(0.12345, 0.09375, -20.0));
  a->writePointArray(points);

  KvsArray<KvGeVector3d> vectors;
  a->writeVectorArray(vectors);
  vectors.Add(KvGeVector3d(1.0, 4.0, 5.0));
  vectors.Add(KvGeVector3d(0.0, 0.0, 0.0));
  vectors.Add(KvGeVector3d(0.12345, 0.09375, -20.0));
  a->writeVectorArray(vectors);
}

// Each item goes into the list and is written singly, always through the same item.
inline void WriteGeometry(IKvsStream* a) {
  KvsArray<KvsEntityGeometry> list;
  a->writeGeometryList(list, true);
  KvsEntityGeometry item;
  const auto add = [&] {
    list.Add(item);
    a->writeGeometry(item);
  };
  add();
  item.setPoint(KvGePoint3d(4.0, 5.0, 6.0));
  add();
  item.setCurve(KvGeLineSeg3d(KvGePoint3d(1.0, 2.0, 3.0), KvGePoint3d(3.0, 4.0, 5.0)));
  add();
  const KvGeCircArc3d arc(KvGePoint3d(1.0, 2.0, 3.0), KvGeVector3d(1.0, 0.0, 0.0), 100.0);
  item.setCurve(arc);
  add();
  item.setCurve(KvGeEllipArc3d(arc));
  add();
  kvsText text;
  text.setText(KvsStringW(u"1234"));
  item.setText(text);
  add();
  a->writeGeometryList(list, true);
}

inline void WriteVariants(IKvsStream* a, const KvsArray<KvsStringW>& wideTexts) {
  KvsArray<KVSVariant> values;
  a->writeVariantArray(values);
  KVSVariant value;
  values.Add(value);
  value = KvsStringW(u"1234 йцукен");
  values.Add(value);
  a->writeVariant(value);
  value = wideTexts;
  values.Add(value);
  a->writeVariant(value);
  a->writeVariantArray(values);
}

// One record set three times; each setting keeps what the earlier ones left in the other fields.
inline void WriteParams(IKvsStream* a) {
  KvsParamList list;
  a->writeParamList(list);
  KvsParam param;
  param.m_name = KvsStringW(u"1234");
  param.m_type = KvsParam::kReal;
  param.m_real = 500.0;
  list.m_params.Add(param);
  a->writeParam(param);
  param.m_type = KvsParam::kVector;
  param.m_vector = KvGeVector3d::kXAxis;
  list.m_params.Add(param);
  a->writeParam(param);
  param.m_type = KvsParam::kPoint;
  param.m_point = KvGePoint3d(3.0, 4.0, 5.0);
  list.m_params.Add(param);
  a->writeParam(param);
  a->writeParamList(list);
}

inline void WriteMatrixAndBlock(IKvsStream* a) {
  a->writeMatrix(KvGeMatrix3d());
  a->writeMatrix(KvGeMatrix3d::translation(KvGeVector3d(3.0, 4.0, 5.0)));
  kvsBoundBlock block(false);
  a->writeBoundBlock(block);
  block.extend(KvGePoint3d(5.0, 9.0, 9.9));
  a->writeBoundBlock(block);
}

// ---- Reading ------------------------------------------------------------------------------------

inline void ReadScalars(IKvsStream* b) {
  std::int32_t major = 0, minor = 0, third = 0;
  for (int i = 0; i < 6; ++i) b->getVersion(&major, &minor, &third);
  std::int32_t int32 = 0;
  for (int i = 0; i < 9; ++i) b->readInt(int32);
  std::int64_t int64 = 0;
  for (int i = 0; i < 17; ++i) b->readInt64(int64);
  bool flag = true;
  b->readBool(flag);
  BYTE byte = 0;
  b->readByte(byte);
  KvsArray<std::int32_t> ints;
  b->readIntArray(ints);
  b->readIntArray(ints);
  double real = 0.0;
  for (int i = 0; i < 5; ++i) b->readDouble(real);
  KvsArray<double> doubles;
  b->readDoubleArray(doubles);
  b->readDoubleArray(doubles);
}

// The four passes over the string section, each from p1; answers the position the first pass reached.
inline DWORD ReadStrings(IKvsStream* b) {
  const DWORD p1 = b->getPosition();
  KvsStringA narrow;
  KvsArray<KvsStringA> narrowTexts;
  for (int i = 0; i < kStringCount; ++i) b->readString(narrow);
  for (int i = 0; i < kStringArrayCount; ++i) b->readStringArray(narrowTexts);
  const DWORD p2 = b->getPosition();

  b->setPosition(p1, -1);
  KvsStringW wide;
  KvsArray<KvsStringW> wideTexts;
  for (int i = 0; i < kStringCount; ++i) b->readString(wide);
  for (int i = 0; i < kStringArrayCount; ++i) b->readStringArray(wideTexts);

  b->setPosition(p1, -1);
  char narrowBuffer[kNarrowBufferSize];
  std::memset(narrowBuffer, 0xCC, sizeof narrowBuffer);
  for (int i = 0; i < kStringCount; ++i) {
    b->readString(narrowBuffer, kNarrowBufferSize);
    std::memset(narrowBuffer, 0xCC, sizeof narrowBuffer);
  }

  b->setPosition(p1, -1);
  WCHAR wideBuffer[kWideBufferBytes / sizeof(WCHAR)];
  std::memset(wideBuffer, 0xCC, sizeof wideBuffer);
  for (int i = 0; i < kStringCount; ++i) {
    b->readString(wideBuffer, static_cast<std::int32_t>(std::size(wideBuffer)));
    std::memset(wideBuffer, 0xCC, sizeof wideBuffer);
  }
  return p2;
}

inline void ReadRest(IKvsStream* b) {
  kvsWorkID id;
  b->readWorkID(id, 0);
  b->readWorkID(id, 0);
  KvsArray<kvsWorkID> ids;
  b->readWorkIDArray(ids);
  b->readWorkIDArray(ids);
  GUID guid = GUID_NULL;
  b->readGuid(guid);
  b->readGuid(guid);
  KvsArray<GUID> guids;
  b->readGuidArray(guids);
  b->readGuidArray(guids);

  KvGePoint3d point;
  for (int i = 0; i < 2; ++i) b->readPoint(point);
  KvGeVector3d vector;
  for (int i = 0; i < 5; ++i) b->readVector(vector);
  KvsArray<KvGePoint3d> points;
  b->readPointArray(points);
  b->readPointArray(points);
  KvsArray<KvGeVector3d> vectors;
  b->readVectorArray(vectors);
  b->readVectorArray(vectors);

  KvsArray<KvsEntityGeometry> list;
  b->readGeometryList(list);
  KvsEntityGeometry item;
  for (int i = 0; i < 6; ++i) b->readGeometry(item);
  b->readGeometryList(list);

  KvsArray<KVSVariant> values;
  b->readVariantArray(values);
  KVSVariant value;
  b->readVariant(value);
  b->readVariant(value);
  b->readVariantArray(values);

  KvsParamList paramList;
  b->readParamList(paramList);
  KvsParam param;
  for (int i = 0; i < 3; ++i) b->readParam(param);
  b->readParamList(paramList);

  KvGeMatrix3d matrix;
  b->readMatrix(matrix);
  b->readMatrix(matrix);
  kvsBoundBlock block(false);
  b->readBoundBlock(block);
  b->readBoundBlock(block);
}

}  // namespace kvs::streamselftest

inline void KvsStreamSelfTest() {
  using namespace kvs::streamselftest;
  KvsStreamPtr a;
  kvsCreateStream(a, 0);
  // A stream that cannot be made ends the exercise: there is nothing to run.
  if (!a) return;
  WriteScalars(a);
  KvsArray<KvsStringW> wideTexts;
  WriteStrings(a, wideTexts);
  WriteIds(a);
  WritePointsAndVectors(a);
  WriteGeometry(a);
  WriteVariants(a, wideTexts);
  WriteParams(a);
  WriteMatrixAndBlock(a);

  // A keeps its buffer until the end.
  const DWORD size = a->getStreamDataSize(0);
  const BYTE* data = a->getStreamData(0);
  KvsStreamPtr b;
  kvsCreateStream(b, 0);
  if (!b) return;
  b->setStreamRawData(data, size);
  b->resetRead();

  ReadScalars(b);
  const DWORD p2 = ReadStrings(b);
  b->setPosition(p2, -1);
  ReadRest(b);
}
