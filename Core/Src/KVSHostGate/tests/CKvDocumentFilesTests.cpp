// Tests of saving a document: in place in the format last saved, as a path, and an external reference's
// drawing under its file lock.
#include "DocumentTestFixture.h"

#include <Host/AcDbCurves.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/Testing/HostTesting.h>
#include <Host/Testing/XrefTesting.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::DocumentTest;

// Cases call Save on real files in the test's folder and judge it by its return code, by the
// entities read back from disk and by the log lines in m_monitor.
class SaveDocumentTest : public DocumentTest {
 protected:
  // The number of model-space entities of the drawing read back from path; -1 when it does not read.
  static int EntitiesReadBack(const std::u16string& path) {
    // The first argument leaves out the default drawing, since readDwgFile needs an empty database
    // to fill.
    AcDbDatabase drawing(false, true);
    if (drawing.readDwgFile(path.c_str()) != Acad::eOk) return -1;
    AcDbBlockTableRecord* model = nullptr;
    if (acdbOpenObject(model, drawing.modelSpaceId(), AcDb::kForRead) != Acad::eOk) return -1;
    const int count = static_cast<int>(model->kvsEntityIds().size());
    model->close();
    return count;
  }
  void AddLine() { Append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0))); }
  // The last save log line, its colour and its source file; "" when there is none.
  struct LogLine {
    std::string text;
    DWORD colour = 0;
    std::string file;
  };
  // Each match overwrites the one before, so the newest save wins. Records are not cleared here,
  // so an empty text means that nothing has logged a save since recording began.
  LogLine SavingLine() const {
    LogLine found;
    for (const auto& record : m_monitor.records()) {
      const std::string text = kvs::standin::ToUtf8(record.text);
      if (text.find("Saving") != std::string::npos) found = {text, record.record.colour, record.file};
    }
    return found;
  }
};

TEST_F(SaveDocumentTest, EmptyPathSavesInPlaceAndLogsTheFormat) {
  const std::u16string path = Path("plan.dwg");
  // This gives the drawing a full path of its own, which the empty path below falls back on. The
  // line is added only afterwards, so the file holds 0 entities until Save rewrites it and the
  // count of 1 proves the write.
  ASSERT_EQ(m_db->saveAs(path.c_str()), Acad::eOk);
  AddLine();
  IKvDocumentPtr top = gKvDocManager.GetOrCreateDocument(m_db, true);
  EXPECT_EQ(top->Save(u""), S_OK);
  EXPECT_EQ(EntitiesReadBack(path), 1);
  const LogLine saved = SavingLine();
  EXPECT_EQ(saved.text, "Saving \"" + kvs::standin::ToUtf8(path) + "\" ver = 33");
  EXPECT_NE(saved.colour, 0xBEu);
  EXPECT_EQ(saved.file, "IGate");

  // The fault stays on, so the successful save has to be checked first. A null path takes the same
  // in-place route as an empty one, and the failed attempt is logged too, in colour 0xBE.
  kvs::testing::faults().failAlways("host.saveAs");
  EXPECT_EQ(top->Save(nullptr), E_FAIL);
  EXPECT_EQ(SavingLine().colour, 0xBEu);
}

TEST_F(SaveDocumentTest, PathsAndRefusals) {
  IKvDocumentPtr top = gKvDocManager.GetOrCreateDocument(m_db, true);
  // Never saved: no path of its own.
  EXPECT_EQ(top->Save(u""), E_FAIL);
  const std::u16string path = Path("copy.dwg");
  AddLine();
  EXPECT_EQ(top->Save(path.c_str()), S_OK);
  EXPECT_EQ(EntitiesReadBack(path), 1);
  // Neither the refused save nor the one to an explicit path logs a line.
  EXPECT_TRUE(SavingLine().text.empty());

  // A relative own path (the host document's name) is refused.
  AcApDocument* host = kvs::testing::host::openDocument(u"Plan.dwg");
  IKvDocumentPtr shown = gKvDocManager.GetOrCreateDocument(host->database(), true);
  EXPECT_EQ(shown->Save(u""), E_FAIL);

  // 0xD800 is a high surrogate with no low one after it, so the text is not valid UTF-16. It is
  // tried before the host fault is set, so the refusal comes from the path alone.
  const char16_t broken[] = {u'a', 0xD800, u'.', u'd', 0};
  EXPECT_EQ(top->Save(broken), E_INVALIDARG);
  kvs::testing::faults().failAlways("host.saveAs");
  EXPECT_EQ(top->Save(path.c_str()), E_FAIL);

  // The host fault is still on, so E_POINTER instead of E_FAIL shows that the missing database is
  // noticed before the host is asked to save.
  IKvDocumentPtr orphan = gKvDocManager.GetOrCreateDocument(m_db, true);
  EXPECT_EQ(Impl(orphan)->DetachDatabase(), S_OK);
  EXPECT_EQ(orphan->Save(path.c_str()), E_POINTER);
}

TEST_F(SaveDocumentTest, ReferenceIsSavedUnderItsFileLock) {
  AcDbDatabase part(true, true);
  const std::u16string path = Path("part.dwg");
  ASSERT_EQ(part.saveAs(path.c_str()), Acad::eOk);
  AcDbObjectId block;
  ASSERT_EQ(kvs::testing::host::attachXref(m_db, u"Part", path.c_str(), false, true, &block), Acad::eOk);
  IKvDocumentPtr reference = gKvDocManager.GetSpaceDocument(block, false);
  AcDbDatabase* side = Impl(reference)->database();
  // The line goes into the reference's own database, not into m_db, so it reaches part.dwg only
  // through the reference's Save.
  Append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(2, 0, 0)), side->modelSpaceId());
  // Attaching may have left entries, and the count of 4 below must cover the save alone.
  kvs::testing::journal("host.xrefs").clear();

  EXPECT_EQ(reference->Save(u""), S_OK);
  EXPECT_EQ(EntitiesReadBack(path), 1);
  const std::vector<std::string> lines = kvs::testing::journal("host.xrefs").lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "lock Part");
  // rfind from position 0 is a prefix test, leaving the rest of the entry open. The original
  // symbols must be back before the drawing is written, and the forwarding ones return after the
  // lock is released.
  EXPECT_EQ(lines[1].rfind("restoreOriginalSymbols db", 0), 0u);
  EXPECT_EQ(lines[2], "release Part");
  EXPECT_EQ(lines[3].rfind("restoreForwardingSymbols db", 0), 0u);

  kvs::testing::faults().failAlways("host.xref.lock");
  EXPECT_EQ(reference->Save(u""), E_FAIL);
  gIdsManager.PurgeDatabase(side);
}

}  // namespace KVS_UNITY_ID
}  // namespace
