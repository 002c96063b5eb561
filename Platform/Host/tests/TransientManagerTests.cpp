// The host's transient manager: the journal of adds, updates and erases, the live transients and their
// viewports, drawing them per viewport, the fault point and the end check; an entity outside any
// database takes a database's defaults, files its DXF fields and draws as a transient.
#include <Host/AcDb.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbFiler.h>
#include <Host/AcGiTransientManager.h>
#include <Host/Testing/GiRecorder.h>
#include <Host/Testing/HostTesting.h>
#include <Host/Testing/TransientTesting.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

namespace host = kvs::testing::host;
using kvs::testing::journal;
using Strings = std::vector<std::string>;

AcArray<int> Viewports(std::initializer_list<int> numbers) {
  AcArray<int> list;
  for (int number : numbers) list.append(number);
  return list;
}

// A drawable that is no host object.
class Marker : public AcGiDrawable {
 public:
  Adesk::Boolean worldDraw(AcGiWorldDraw*) override { return true; }
  void viewportDraw(AcGiViewportDraw*) override {}
};

TEST(TransientManager, JournalsEachCallAndKeepsTheLiveTransientsWithTheirViewports) {
  AcGiTransientManager* manager = acgiGetTransientManager();
  ASSERT_NE(manager, nullptr);
  Marker first;
  Marker second;
  EXPECT_TRUE(manager->addTransient(&first, kAcGiDirectTopmost, 0, Viewports({2})));
  EXPECT_TRUE(manager->addTransient(&second, static_cast<AcGiTransientDrawingMode>(1), 3, Viewports({2, 3})));
  EXPECT_FALSE(manager->addTransient(&first, kAcGiDirectTopmost, 0, Viewports({4})));  // already live
  EXPECT_FALSE(manager->addTransient(nullptr, kAcGiDirectTopmost, 0, Viewports({2})));

  EXPECT_TRUE(manager->updateTransient(&first, Viewports({5})));  // a list replaces the viewports
  EXPECT_TRUE(manager->updateTransient(&first, {}));              // an empty one keeps them
  EXPECT_TRUE(manager->eraseTransient(&second, Viewports({2})));  // still shown in 3
  auto live = host::liveTransients();
  ASSERT_EQ(live.size(), 2u);
  EXPECT_EQ(live[0].drawable, &first);
  EXPECT_EQ(live[0].name, "drawable#1");
  EXPECT_EQ(live[0].mode, 4);
  EXPECT_EQ(live[0].subMode, 0);
  EXPECT_EQ(live[0].viewports, std::vector<int>{5});
  EXPECT_EQ(live[1].mode, 1);
  EXPECT_EQ(live[1].subMode, 3);
  EXPECT_EQ(live[1].viewports, std::vector<int>{3});

  EXPECT_TRUE(manager->eraseTransient(&second, Viewports({3})));  // its last viewport
  EXPECT_TRUE(manager->eraseTransient(&first, {}));               // every viewport
  EXPECT_FALSE(manager->eraseTransient(&first, {}));
  EXPECT_FALSE(manager->updateTransient(&second, Viewports({2})));
  EXPECT_TRUE(host::liveTransients().empty());
  // A drawable added again is live under a new number.
  EXPECT_TRUE(manager->addTransient(&first, kAcGiDirectTopmost, 0, Viewports({2})));
  EXPECT_EQ(host::findTransient(&first)->name, "drawable#3");
  EXPECT_TRUE(manager->eraseTransient(&first, {}));

  EXPECT_THAT(
      journal("host.transient").lines(),
      testing::ElementsAre("add drawable#1 4 0 [2]", "add drawable#2 1 3 [2,3]",
                           "add drawable 4 0 [4] refused", "add null 4 0 [2] refused",
                           "update drawable#1 [5]", "update drawable#1 []", "erase drawable#2 [2]",
                           "erase drawable#2 [3]", "erase drawable#1 []", "erase drawable [] refused",
                           "update drawable [2] refused", "add drawable#3 4 0 [2]", "erase drawable#3 []"));
}

TEST(TransientManager, AnEntityOutsideADatabaseTakesItsDefaultsAndDrawsInItsViewportsOnly) {
  AcApDocument* document = host::openDocument();
  ASSERT_NE(document, nullptr);
  AcDbDatabase* db = document->database();
  auto line = std::make_unique<AcDbLine>(AcGePoint3d(0, 0, 0), AcGePoint3d(3, 4, 0));
  line->setColorIndex(1);
  line->setDatabaseDefaults();  // the working database's
  EXPECT_EQ(line->database(), nullptr);
  EXPECT_EQ(line->layerId(), db->clayer());
  EXPECT_EQ(line->linetypeId(), db->celtype());
  EXPECT_EQ(line->colorIndex(), 256);
  // Its DXF fields go through the DXF filer like a resident entity's.
  AcDbMemoryDxfFiler filer(AcDb::kFileFiler, db);
  ASSERT_EQ(line->dxfOutFields(&filer), Acad::eOk);
  std::vector<std::u16string> markers;
  for (std::size_t i = 0; i < filer.itemCount(); ++i)
    if (filer.itemAt(i).code == 100) markers.push_back(filer.itemAt(i).text);
  EXPECT_EQ(markers, (std::vector<std::u16string>{u"AcDbEntity", u"AcDbLine"}));

  AcGiTransientManager* manager = acgiGetTransientManager();
  ASSERT_TRUE(manager->addTransient(line.get(), kAcGiDirectTopmost, 0, Viewports({2})));
  Marker other;
  ASSERT_TRUE(manager->addTransient(&other, kAcGiDirectTopmost, 0, Viewports({3})));
  host::GiRecorder recorder;
  EXPECT_EQ(host::drawTransients(2, recorder), 1);
  ASSERT_EQ(recorder.primitives().size(), 1u);
  EXPECT_EQ(recorder.primitives()[0]->points, (std::vector<AcGePoint3d>{{0, 0, 0}, {3, 4, 0}}));
  EXPECT_EQ(host::drawTransients(4, recorder), 0);
  EXPECT_EQ(host::liveTransients()[0].name, "AcDbLine#1");

  // A transient left behind fails the end check.
  EXPECT_THAT(kvs::testing::runEndChecks(),
              testing::Contains("host.transient: transient left: AcDbLine#1 [2]"));
  manager->eraseTransient(line.get(), {});
  manager->eraseTransient(&other, {});
  EXPECT_THAT(kvs::testing::runEndChecks(), testing::IsEmpty());
}

TEST(TransientManager, IsMissingWhileItsFaultPointFires) {
  kvs::testing::faults().failNth("host.transientManager", 2);
  EXPECT_NE(acgiGetTransientManager(), nullptr);
  EXPECT_EQ(acgiGetTransientManager(), nullptr);
  EXPECT_NE(acgiGetTransientManager(), nullptr);
}

}  // namespace KVS_UNITY_ID
}  // namespace
