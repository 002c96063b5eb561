// The damage walk over one object's filed record, shared by the entity and object tests: every
// truncation, byte flip and huge value of the record is either refused by the class's reader, leaving a
// fresh object of the class as it was, or read; nothing reads past the record.
#pragma once

#include <Host/AcDb.h>
#include <Host/Testing/DrawingDamage.h>
#include <gtest/gtest.h>

#include "container/RecordCodec.h"

#include <memory>
#include <vector>

namespace kvs::testing::host {

inline void ExpectDamagedRecordRefusedWithoutChange(AcDbDatabase& db, const AcDbObject& source) {
  using Bytes = std::vector<unsigned char>;
  using kvs::standin::host::RecordCodec;
  const auto resolve = [&db](Adesk::UInt64 handle) {
    AcDbObjectId id;
    db.getAcDbObjectId(id, false, handle);
    return id;
  };
  const auto encode = [&](const AcDbObject& object) {
    AcDbMemoryDwgFiler filer(AcDb::kFileFiler, &db);
    EXPECT_EQ(object.dwgOutFields(&filer), Acad::eOk);
    Bytes bytes;
    RecordCodec::Encode(filer, &db, bytes);
    return bytes;
  };
  const Bytes good = encode(source);
  std::size_t refused = 0;
  ForEachDamage(good, [&](const Damage& damage, const Bytes& bytes) {
    AcDbMemoryDwgFiler filer(AcDb::kFileFiler, &db);
    if (!RecordCodec::Decode(bytes.data(), bytes.size(), resolve, filer)) return;
    // The target holds the class's defaults, so a partial read would show.
    std::unique_ptr<AcDbObject> target(static_cast<AcDbObject*>(source.isA()->create()));
    const Bytes before = encode(*target);
    if (target->dwgInFields(&filer) != Acad::eOk) {
      ++refused;
      EXPECT_EQ(encode(*target), before) << damage.Describe();
    }
  });
  EXPECT_GT(refused, 0u);
}

}  // namespace kvs::testing::host
