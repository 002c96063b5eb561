// The damage walk over one object's filed record, shared by the entity and record tests: every
// truncation, byte flip and huge value of the record is either refused by the class's reader, leaving a
// fresh object as it was, or read and filed out again; nothing reads past the record.
#pragma once

#include <Host/AcDb.h>
#include <Host/Testing/DrawingDamage.h>
#include <gtest/gtest.h>

#include "container/RecordCodec.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace kvs::testing::host {

struct RecordWalk {
  std::size_t reached = 0;  // damaged copies the container passed on to the reader
  std::size_t refused = 0;  // of those, the ones the reader refused
};

// Walks the damaged copies of source's record through fresh targets made by make (by default an
// object of source's class with its defaults, so a partial read would show). db, when given, resolves
// the record's handles.
inline RecordWalk WalkDamagedRecord(AcDbDatabase* db, const AcDbObject& source,
                                    const std::function<std::unique_ptr<AcDbObject>()>& make = {}) {
  using Bytes = std::vector<unsigned char>;
  using kvs::standin::host::RecordCodec;
  const auto resolve = [db](Adesk::UInt64 handle) {
    AcDbObjectId id;
    if (db) db->getAcDbObjectId(id, false, handle);
    return id;
  };
  const auto encode = [db](const AcDbObject& object) {
    AcDbMemoryDwgFiler filer(AcDb::kFileFiler, db);
    EXPECT_EQ(object.dwgOutFields(&filer), Acad::eOk);
    Bytes bytes;
    RecordCodec::Encode(filer, db, bytes);
    return bytes;
  };
  RecordWalk walk;
  ForEachDamage(encode(source), [&](const Damage& damage, const Bytes& bytes) {
    AcDbMemoryDwgFiler filer(AcDb::kFileFiler, db);
    if (!RecordCodec::Decode(bytes.data(), bytes.size(), resolve, filer)) return;
    std::unique_ptr<AcDbObject> target =
        make ? make() : std::unique_ptr<AcDbObject>(static_cast<AcDbObject*>(source.isA()->create()));
    const Bytes before = encode(*target);
    ++walk.reached;
    if (target->dwgInFields(&filer) != Acad::eOk) {
      ++walk.refused;
      EXPECT_EQ(encode(*target), before) << damage.Describe() << " changed the object";
    } else {
      encode(*target);  // what loaded files out again
    }
  });
  return walk;
}

inline void ExpectDamagedRecordRefusedWithoutChange(AcDbDatabase& db, const AcDbObject& source) {
  EXPECT_GT(WalkDamagedRecord(&db, source).refused, 0u);
}

}  // namespace kvs::testing::host
