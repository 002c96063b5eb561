// The command "fix266": its question, the containers it erases in the blocks that are not dependent,
// the count it prints in both languages, the object manager's mode around it and the entry it cannot
// upgrade.
#include "GateHostFixture.h"
#include "ModuleEntityTestClasses.h"

#include "Dimensions/Fix266Rows.h"
#include "Resources/GateStrings.h"

#include <Host/AcDbCurves.h>
#include <Host/AcDbDictionary.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <MFC/Afx.h>
#include <Windows/Resources.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Script.h>
#include <Windows/User.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::ClassedObject;
using kvs::testing::gate::TestClass;

// Runs the command on a small drawing and checks what it erased, asked, printed and logged. SetUp
// plants four dictionary entries: two containers that may go, one entry of another class, and one
// container under a block whose name holds a vertical bar. The test calls TearDown and SetUp
// itself, so each row starts with entries that are not erased. Language, message box answer and
// reader lock must be in place before the command runs; the journals are read after it.
class Fix266Test : public kvs::testing::gate::GateHostTest {
 protected:
  void SetUp() override {
    GateHostTest::SetUp();
    m_previousResources = AfxGetResourceHandle();
    AfxSetResourceHandle(kResources);
    kvs::gate::RegisterGateResources(kResources);
    // A start mode that is neither 0 nor 8, so the "SetMode 3" expected after the command can only
    // be this word put back.
    kvs::testing::kvtyp::objManager().setModeWord(3);

    const AcDbObjectId door = AddBlock(u"Door");
    // AddBlock's fromXref stays false here, so only the bar in the name sets this block apart from
    // Door.
    const AcDbObjectId xref = AddBlock(u"Site|Door");
    const AcDbObjectId inModel = Append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)));
    const AcDbObjectId inDoor = Append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(0, 1, 0)), door);
    const AcDbObjectId inXref = Append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0)), xref);
    // The test runs SetUp several times on one fixture object; without this, indexes 0 and 1 would
    // still be ids of the deleted database.
    m_containers.clear();
    m_containers.push_back(AddEntry(inModel, u"KV_XOBJECT1", TestClass(u"KvDbContainer2", u"AcDbObject")));
    m_containers.push_back(AddEntry(inDoor, u"KV_OLD", TestClass(u"KvDbContainer", u"AcDbObject")));
    // The class name starts like the containers' and the entry shares a dictionary with one, so
    // matching by prefix would wrongly erase it.
    m_other = AddEntry(inModel, u"OTHER", TestClass(u"KvDbContainerOther", u"AcDbObject"));
    // Same key and class as the first container: if it survives, the reason is its block.
    m_dependent = AddEntry(inXref, u"KV_XOBJECT1", TestClass(u"KvDbContainer2", u"AcDbObject"));
    // Cleared last, since the test compares whole journals and lines from an earlier row or from
    // this setup would count.
    for (const char* channel : {"win.msgbox", "host.prompt", "kvtyp.objmgr"}) kvs::testing::journal(channel).clear();
  }
  void TearDown() override {
    kvs::standin::SetResourceLanguage(LANG_ENGLISH_US);
    kvs::gate::UnregisterGateResources(kResources);
    AfxSetResourceHandle(m_previousResources);
    kvs::testing::kvtyp::objManager().setModeWord(0);
    GateHostTest::TearDown();
  }

  static AcDbObjectId AddEntry(const AcDbObjectId& owner, const ACHAR* key, AcRxClass* cls) {
    AcDbObject* object = nullptr;
    EXPECT_EQ(acdbOpenObject(object, owner, AcDb::kForWrite), Acad::eOk);
    // The line in model space gets two entries, so its second call finds the dictionary made by
    // the first.
    if (object->extensionDictionary().isNull()) {
      EXPECT_EQ(object->createExtensionDictionary(), Acad::eOk);
    }
    const AcDbObjectId dictionaryId = object->extensionDictionary();
    object->close();
    AcDbDictionary* dictionary = nullptr;
    EXPECT_EQ(acdbOpenObject(dictionary, dictionaryId, AcDb::kForWrite), Acad::eOk);
    AcDbObjectId id;
    auto* entry = new ClassedObject(cls);
    EXPECT_EQ(dictionary->setAt(key, entry, id), Acad::eOk);
    // setAt has made the entry a database object owned by the dictionary, so it is closed and not
    // deleted.
    entry->close();
    dictionary->close();
    return id;
  }
  static bool IsErased(const AcDbObjectId& id) {
    AcDbObject* object = nullptr;
    // The last argument lets erased objects open too; without it they would fail to open and be
    // reported as not erased.
    if (acdbOpenObject(object, id, AcDb::kForRead, true) != Acad::eOk) return false;
    const bool erased = object->isErased();
    object->close();
    return erased;
  }
  static std::vector<std::string> ModeChanges() {
    std::vector<std::string> lines;
    for (const std::string& line : kvs::testing::journal("kvtyp.objmgr").lines())
      if (line.rfind("SetMode", 0) == 0) lines.push_back(line);
    return lines;
  }

  static inline const HINSTANCE kResources = reinterpret_cast<HINSTANCE>(std::uintptr_t{0x266266});
  HINSTANCE m_previousResources = nullptr;
  std::vector<AcDbObjectId> m_containers;
  AcDbObjectId m_other, m_dependent;
};

// No changes nothing; Yes erases the containers of the blocks that are not dependent, under mode 8,
// and prints their count in the resource language; an entry another reader holds is logged, kept and
// not counted.
TEST_F(Fix266Test, QuestionThenContainersErasedAndCounted) {
  const struct {
    const char* what;
    int button;
    LANGID language;
    bool holdOne;
    std::string printed;
  } rows[] = {
      {"no", IDNO, LANG_ENGLISH_US, false, ""},
      {"yes", IDYES, LANG_ENGLISH_US, false, "print \n2 objects are exploded"},
      {"yes in Russian", IDYES, LANG_RUSSIAN_RU, false, "print \nРазбито объектов: 2"},
      {"one held by a reader", IDYES, LANG_ENGLISH_US, true, "print \n1 objects are exploded"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // gtest has already run SetUp and will run TearDown after the body, so this order keeps the
    // calls paired.
    TearDown();
    SetUp();
    // Must follow TearDown, which sets the language back to English.
    kvs::standin::SetResourceLanguage(row.language);
    kvs::testing::script().push(std::make_unique<kvs::testing::MessageBoxAnswer>(row.button));
    AcDbObject* held = nullptr;
    if (row.holdOne) {
      // An object open for read by someone else cannot be upgraded to write, so of the two
      // containers only one is erased and the count printed is 1.
      ASSERT_EQ(acdbOpenObject(held, m_containers[1], AcDb::kForRead), Acad::eOk);
    }
    KvFix266Command(nullptr);
    if (held) held->close();

    const std::vector<std::string> boxes = kvs::testing::journal("win.msgbox").lines();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("msgbox KvPlatform|", 0), 0u) << boxes[0];
    EXPECT_NE(boxes[0].find(row.language == LANG_RUSSIAN_RU ? "Эта команда удалит" : "This command removes"),
              std::string::npos);
    // 0x24 is MB_ICONQUESTION (0x20) plus MB_YESNO (0x4).
    EXPECT_EQ(boxes[0].substr(boxes[0].size() - 5), "|0x24") << "question icon, yes and no";
    const bool yes = row.button == IDYES;
    EXPECT_EQ(IsErased(m_containers[0]), yes);
    EXPECT_EQ(IsErased(m_containers[1]), yes && !row.holdOne);
    EXPECT_FALSE(IsErased(m_other));
    EXPECT_FALSE(IsErased(m_dependent)) << "a dependent block is skipped";
    if (yes) {
      EXPECT_EQ(kvs::testing::journal("host.prompt").lines(), std::vector<std::string>{row.printed});
      EXPECT_EQ(ModeChanges(), (std::vector<std::string>{"SetMode 8", "SetMode 3"}));
    } else {
      EXPECT_TRUE(kvs::testing::journal("host.prompt").lines().empty());
      EXPECT_TRUE(ModeChanges().empty());
    }
    // Neither SetUp nor TearDown empties m_monitor, so its lines add up over the rows; a row
    // expecting no error has to come before the held one.
    EXPECT_EQ(Logged("Error upgrading KvDbContainer2 state"), row.holdOne);
  }
}

}  // namespace KVS_UNITY_ID
}  // namespace
