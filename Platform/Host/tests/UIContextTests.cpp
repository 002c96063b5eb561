// Context menus of the host: object and default registrations journaled to "host.ui", and the right
// click played through the registered context; acdbEntLast.
#include <Host/AcDbCurves.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcEdEntLast.h>
#include <Host/AcEdUIContext.h>
#include <Host/Testing/UIContextTesting.h>
#include <Windows/Testing/Journal.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using Lines = std::vector<std::string>;

// A context that notes its calls and answers a fixed menu handle.
class NotingContext final : public AcEdUIContext {
 public:
  void* getMenuContext(const AcRxClass* objectClass, const AcDbObjectIdArray& selected,
                       const std::vector<AcDbFullSubentPath>& paths) override {
    calls.push_back("getMenuContext " + std::string(objectClass ? "class" : "null") + " " +
                    std::to_string(selected.length()) + " " + std::to_string(paths.size()));
    // Hands out the address of the handle, not the handle; the right click reads through it, so
    // the test compares its result with the menu member itself.
    return &menu;
  }
  void onCommand(Adesk::UInt32 id) override { calls.push_back("onCommand " + std::to_string(id)); }
  void OnUpdateMenu() override { calls.push_back("OnUpdateMenu"); }

  // Only compared, never used as a real menu. Both contexts in the test hold the same value, so it
  // is their call lists that tell which one answered.
  HMENU menu = reinterpret_cast<HMENU>(0x7E0000F0);
  std::vector<std::string> calls;
};

// Writes an address the way the "host.ui" lines show it, since the contexts' addresses are not
// known beforehand.
std::string Pointer(const void* pointer) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(pointer)));
  return text;
}

TEST(UIContext, RegistrationsAndRightClick) {
  NotingContext objects, defaults;
  AcRxClass* lineClass = AcDbLine::desc();
  const void* app = reinterpret_cast<const void*>(0x10);
  EXPECT_TRUE(acedAddObjectContextMenu(lineClass, &objects, app));
  // A null class is refused and leaves no line in the journal, unlike the repeated removal further
  // down.
  EXPECT_FALSE(acedAddObjectContextMenu(nullptr, &objects, app));
  EXPECT_TRUE(acedAddDefaultContextMenu(&defaults, app, u"Product"));
  ASSERT_EQ(kvs::testing::host::objectContextMenus().size(), 1u);
  ASSERT_EQ(kvs::testing::host::defaultContextMenus().size(), 1u);
  EXPECT_EQ(kvs::testing::host::defaultContextMenus()[0].title, u"Product");

  const std::vector<AcDbObjectId> none;
  // Two null ids are enough, as only their number is noted: "2 0" means two selected objects and
  // no subentity paths. The command id is delivered after the menu has been asked for.
  EXPECT_EQ(kvs::testing::host::rightClick(lineClass, {AcDbObjectId(), AcDbObjectId()}, 1001u), objects.menu);
  EXPECT_EQ(objects.calls, (Lines{"OnUpdateMenu", "getMenuContext class 2 0", "onCommand 1001"}));
  // Without a class the default context answers, and without a command id onCommand is not called.
  EXPECT_EQ(kvs::testing::host::rightClick(nullptr, none), defaults.menu);
  EXPECT_EQ(defaults.calls, (Lines{"OnUpdateMenu", "getMenuContext null 0 0"}));
  // The default context is still registered here, yet a class without its own context does not
  // fall back to it.
  EXPECT_EQ(kvs::testing::host::rightClick(AcDbCircle::desc(), none, 1u), nullptr) << "no context for the class";

  EXPECT_TRUE(acedRemoveObjectContextMenu(lineClass, &objects));
  // The second removal fails but is journaled all the same, hence the two equal lines below.
  EXPECT_FALSE(acedRemoveObjectContextMenu(lineClass, &objects));
  // Both contexts are locals, so they are unregistered before the test returns.
  EXPECT_TRUE(acedRemoveDefaultContextMenu(&defaults));
  EXPECT_TRUE(kvs::testing::host::objectContextMenus().empty());
  EXPECT_EQ(kvs::testing::journal("host.ui").lines(),
            (Lines{"addObjectContextMenu AcDbLine " + Pointer(&objects) + " 0x10",
                   "addDefaultContextMenu " + Pointer(&defaults) + " 0x10 \"Product\"",
                   "removeObjectContextMenu AcDbLine " + Pointer(&objects),
                   "removeObjectContextMenu AcDbLine " + Pointer(&objects),
                   "removeDefaultContextMenu " + Pointer(&defaults)}));
}

// The last entity of the working drawing's spaces, erased ones skipped; none without entities.
TEST(EntityLast, LastAppendedNotErased) {
  AcDbDatabase database(true, true);
  // acdbEntLast takes no database and searches the working one, so this has to be set first.
  acdbHostApplicationServices()->setWorkingDatabase(&database);
  // Starts as nonzero so that the zero found after the failed call shows that the call cleared the
  // name.
  ads_name name = {1, 1};
  EXPECT_EQ(acdbEntLast(name), RTERROR);
  EXPECT_EQ(name[0], 0);
  AcDbObjectId ids[2];
  for (AcDbObjectId& id : ids) {
    AcDbBlockTableRecord* space = nullptr;
    ASSERT_EQ(acdbOpenObject(space, database.modelSpaceId(), AcDb::kForWrite), Acad::eOk);
    auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0));
    ASSERT_EQ(space->appendAcDbEntity(id, line), Acad::eOk);
    // Once appended, the line belongs to the database: it is closed, not deleted. The space is
    // closed too, so that the next pass can open it for write again.
    line->close();
    space->close();
  }
  AcDbObjectId found;
  ASSERT_EQ(acdbEntLast(name), RTNORM);
  ASSERT_EQ(acdbGetObjectId(found, name), Acad::eOk);
  EXPECT_EQ(found, ids[1]);
  AcDbObject* last = nullptr;
  ASSERT_EQ(acdbOpenObject(last, ids[1], AcDb::kForWrite), Acad::eOk);
  // With the second line erased, the search steps back to the first, ids[0].
  last->erase();
  last->close();
  ASSERT_EQ(acdbEntLast(name), RTNORM);
  ASSERT_EQ(acdbGetObjectId(found, name), Acad::eOk);
  EXPECT_EQ(found, ids[0]);
  // The database is a local and must not stay the working one after it is destroyed.
  acdbHostApplicationServices()->setWorkingDatabase(nullptr);
}

}  // namespace KVS_UNITY_ID
}  // namespace
