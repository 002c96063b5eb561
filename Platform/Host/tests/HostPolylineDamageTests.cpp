// The solid and polyline readers walked through every truncation, byte flip and huge value of their
// records in a small saved drawing.
#include <Host/AcDbPolyline.h>
#include <Host/AcDbPolylines.h>
#include <Host/AcDbSolid.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/Testing/DrawingDamage.h>
#include <Windows/Testing/Testing.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using Bytes = std::vector<unsigned char>;
using kvs::testing::host::Damage;

Bytes ReadBytes(const std::filesystem::path& path) {
  std::ifstream stream(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

// A drawing whose last objects are a solid, a lightweight polyline and the two heavy polylines with two
// vertices each (resident ones for the 2D polyline, ones still in memory for the 3D one). Answers where the solid's object entry starts (its handle, before its class name).
std::size_t SaveSample(const std::filesystem::path& path, Bytes& bytes) {
  AcDbDatabase db(true, true);
  AcDbObject* opened = nullptr;
  EXPECT_EQ(acdbOpenObject(opened, db.modelSpaceId(), AcDb::kForWrite), Acad::eOk);
  AcDbBlockTableRecord* space = AcDbBlockTableRecord::cast(opened);
  auto append = [&](AcDbEntity* entity) {
    EXPECT_EQ(space->appendAcDbEntity(entity), Acad::eOk);
    entity->close();
  };
  append(new AcDbSolid(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0), AcGePoint3d(0, 1, 0)));
  auto* light = new AcDbPolyline;
  light->addVertexAt(0, AcGePoint2d(0, 0), 0.5, 0.1, 0.2, 3);
  light->addVertexAt(1, AcGePoint2d(1, 1));
  append(light);
  const std::vector<AcGePoint3d> points = {AcGePoint3d(0, 0, 0), AcGePoint3d(2, 0, 0)};
  auto* flat = new AcDb2dPolyline(AcDb::k2dSimplePoly, points);
  append(flat);
  auto* spatial = new AcDb3dPolyline(AcDb::k3dSimplePoly, points);
  append(spatial);
  space->close();
  // The 2D polyline's first open makes its vertices resident; the 3D one files its vertices in its own
  // record.
  EXPECT_EQ(acdbOpenObject(opened, flat->objectId(), AcDb::kForRead), Acad::eOk);
  opened->close();
  (void)spatial;
  EXPECT_EQ(db.saveAs(path.u16string().c_str()), Acad::eOk);
  bytes = ReadBytes(path);
  const std::u16string name = u"AcDbSolid";
  Bytes pattern(sizeof(std::uint32_t), 0);
  pattern[0] = static_cast<unsigned char>(name.size());
  const auto* raw = reinterpret_cast<const unsigned char*>(name.data());
  pattern.insert(pattern.end(), raw, raw + name.size() * sizeof(char16_t));
  const auto found = std::find_end(bytes.begin(), bytes.end(), pattern.begin(), pattern.end());
  EXPECT_NE(found, bytes.end());
  return static_cast<std::size_t>(found - bytes.begin()) - sizeof(std::uint64_t);
}

// Opens every object of a loaded drawing and walks the heavy polylines' vertices, as a first use would.
void UseEveryObject(AcDbDatabase& db) {
  for (Adesk::UInt64 handle = 1; handle < std::min<Adesk::UInt64>(db.handseed().value(), 300); ++handle) {
    AcDbObjectId id;
    if (db.getAcDbObjectId(id, false, handle) != Acad::eOk) continue;
    AcDbObject* object = nullptr;
    if (acdbOpenObject(object, id, AcDb::kForRead, true) != Acad::eOk) continue;
    std::unique_ptr<AcDbObjectIterator> it;
    if (auto* flat = AcDb2dPolyline::cast(object)) it.reset(flat->vertexIterator());
    if (auto* spatial = AcDb3dPolyline::cast(object)) it.reset(spatial->vertexIterator());
    for (; it && !it->done(); it->step()) {
      AcDb2dVertex* vertex = nullptr;
      if (acdbOpenObject(vertex, it->objectId(), AcDb::kForRead) == Acad::eOk) vertex->close();
    }
    object->close();
  }
}

TEST(HostPolylineDamage, EveryDamageToTheRecordsIsRefusedWithoutChangeOrLoads) {
  const std::filesystem::path good = kvs::testing::scratch() / "sample.dwg";
  Bytes bytes;
  const std::size_t start = SaveSample(good, bytes);
  ASSERT_GT(bytes.size(), start + 200);

  std::size_t files = 0, loads = 0, refusals = 0;
  kvs::testing::host::ForEachDamage(bytes, [&](const Damage& damage, Bytes damaged) {
    if (damage.offset < start) return;  // the default drawing's part has its own walk
    if (std::string(damage.kind) != "cut") kvs::testing::host::resealDrawing(damaged);
    const std::filesystem::path file = kvs::testing::scratch() / ("walk-" + std::to_string(++files) + ".dwg");
    ASSERT_TRUE(kvs::testing::host::writeDrawingFile(file, damaged));
    AcDbDatabase target(false, true);
    const Adesk::UInt64 seed = target.handseed().value();
    const Acad::ErrorStatus status = target.readDwgFile(file.u16string().c_str());
    std::filesystem::remove(file);
    if (status != Acad::eOk) {
      ++refusals;
      EXPECT_EQ(target.handseed().value(), seed) << damage.Describe();
      return;
    }
    ++loads;
    UseEveryObject(target);
  });
  EXPECT_GT(loads, 0u);
  EXPECT_GT(refusals, 0u);
}

}  // namespace KVS_UNITY_ID
}  // namespace
