// A memory filer holding one item of every type (and the edge values of each) for the filer tests.
#pragma once

#include <Host/AcDbFiler.h>

namespace kvs::testing::host {

// Writes, in this order: the ids a (hard ownership), b (soft ownership), null (hard pointer) and a (soft
// pointer); each integer type, the flags and a double; text, null text, empty text and text cut at a
// zero unit ("ab"); a chunk of 3 bytes and an empty one; handle 0x2A; a 2d and a 3d point, a 2d and a 3d
// vector; 4 raw bytes and none.
inline void WriteEveryItem(AcDbMemoryDwgFiler& filer, const AcDbObjectId& a, const AcDbObjectId& b) {
  static const char chunk[3] = {7, 8, 9};
  static const unsigned char raw[4] = {1, 2, 3, 4};
  static const char16_t cut[] = {u'a', u'b', u'\0', u'c'};
  filer.writeHardOwnershipId(a);
  filer.writeSoftOwnershipId(b);
  filer.writeHardPointerId(AcDbObjectId::kNull);
  filer.writeSoftPointerId(a);
  filer.writeInt8(-8);
  filer.writeInt16(-16);
  filer.writeInt32(-32);
  filer.writeInt64(-(Adesk::Int64(1) << 40));
  filer.writeUInt8(200);
  filer.writeUInt16(60000);
  filer.writeUInt32(0xFFFFFFF0u);
  filer.writeUInt64(~Adesk::UInt64(0));
  filer.writeBool(true);
  filer.writeBoolean(false);
  filer.writeDouble(-0.125);
  filer.writeString(u"t\u00e9xt");
  filer.writeString(nullptr);
  filer.writeString(u"");
  filer.writeStringUnits(cut, 4);
  filer.writeBChunk(ads_binary{3, const_cast<char*>(chunk)});
  filer.writeBChunk(ads_binary{0, nullptr});
  filer.writeAcDbHandle(AcDbHandle(0x2A));
  filer.writePoint2d(AcGePoint2d(1, 2));
  filer.writePoint3d(AcGePoint3d(1, 2, 3));
  filer.writeVector2d(AcGeVector2d(4, 5));
  filer.writeVector3d(AcGeVector3d(4, 5, 6));
  filer.writeBytes(raw, sizeof raw);
  filer.writeBytes(raw, 0);
}

}  // namespace kvs::testing::host
