// The dimension and multiline text readers walked through every truncation, byte flip and huge value of
// a small filed record: a damaged record is refused leaving a fresh object as it was, or read whole.
#include <Host/AcDbDimensions.h>
#include <Host/AcDbText.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "EntityRecordDamage.h"

namespace {
namespace KVS_UNITY_ID {

struct DamageRow {
  const char* name;
  std::function<std::unique_ptr<AcDbObject>()> make;
};

std::unique_ptr<AcDbObject> Rotated() {
  auto dim = std::make_unique<AcDbRotatedDimension>();
  dim->setXLine1Point({0, 0, 0});
  dim->setXLine2Point({10, 0, 0});
  dim->setDimLinePoint({5, 4, 0});
  dim->setRotation(0.25);
  dim->setDimensionText(u"a<>b");
  dim->setTextPosition({5, 6, 0});
  dim->setDimasz(2.5);
  return dim;
}

std::unique_ptr<AcDbObject> Radial() {
  auto dim = std::make_unique<AcDbRadialDimension>();
  dim->setCenter({1, 1, 0});
  dim->setChordPoint({4, 5, 0});
  dim->setLeaderLength(2.0);
  return dim;
}

std::unique_ptr<AcDbObject> Ordinate() {
  auto dim = std::make_unique<AcDbOrdinateDimension>();
  dim->setOrigin({0, 0, 0});
  dim->setDefiningPoint({3, 7, 0});
  dim->setLeaderEndPoint({3, 12, 0});
  dim->useXAxis();
  return dim;
}

std::unique_ptr<AcDbObject> MText() {
  auto text = std::make_unique<AcDbMText>();
  text->setContents(u"two\\Plines");
  text->setLocation({2, 3, 0});
  text->setTextHeight(1.5);
  text->setBackgroundFill(true);
  text->setBackgroundScaleFactor(1.1);
  return text;
}

TEST(HostDimensionDamage, EveryDamagedRecordIsRefusedUnchangedOrReadsWhole) {
  AcDbDatabase db(true, true);
  for (const DamageRow& row : {DamageRow{"rotated", Rotated}, DamageRow{"radial", Radial},
                               DamageRow{"ordinate", Ordinate}, DamageRow{"mtext", MText}}) {
    SCOPED_TRACE(row.name);
    const std::unique_ptr<AcDbObject> sample = row.make();
    kvs::testing::host::ExpectDamagedRecordRefusedWithoutChange(db, *sample);
  }
}

}  // namespace KVS_UNITY_ID
}  // namespace
