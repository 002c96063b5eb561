// The document plotter's lists, choices and paper queries, its identity and factory, its progress sink
// and the plot lock it holds.
#include <Host/Testing/PlotTesting.h>
#include <KT/Testing/KtTesting.h>
#include <Windows/Testing/Faults.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <string>
#include <vector>

#include "Plotter/KvPlotProgress.h"
#include "Plotter/PlotLock.h"
#include "PlotterFixture.h"

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::kA3;
using kvs::testing::gate::kA4;
using kvs::testing::gate::kBrokenDevice;
using kvs::testing::gate::kPdfDevice;
using kvs::testing::gate::kPrinterDevice;

// Copies the strings in array order, so one EXPECT_EQ on the result checks a list's contents,
// length and order together.
std::vector<std::u16string> Texts(const KvsArray<KvsStringW>& strings) {
  std::vector<std::u16string> texts;
  for (std::int32_t i = 0; i < strings.GetSize(); ++i) texts.emplace_back(strings[i].GetString());
  return texts;
}

// Adds nothing to the fixture. The alias gives these tests their own suite name, and m_plotter and
// m_paper come from PlotterTest.
class KvPlotHelperTest : public kvs::testing::gate::PlotterTest {};

TEST_F(KvPlotHelperTest, DevicesComeInTheHostsOrderAndOnlyAListedNameIsChosen) {
  KvsArray<KvsStringW> devices;
  // An entry put in beforehand shows that GetDeviceList replaces the array instead of appending to
  // it.
  devices.Add(KvsStringW(u"stale"));
  EXPECT_EQ(m_plotter->GetDeviceList(devices), S_OK);
  EXPECT_EQ(Texts(devices), (std::vector<std::u16string>{kPdfDevice, kPrinterDevice, kBrokenDevice}));

  // A refused name changes nothing: the PDF device's configuration stays.
  for (const WCHAR* refused : {u"dwg to pdf.pc3", u"No Such Plotter", u""}) {
    SCOPED_TRACE(kvs::testing::text(refused));
    EXPECT_EQ(m_plotter->SetDevice(refused), DISP_E_BADINDEX);
    // Of the three devices only the PDF one answers 1 here (the printer answers 0, the broken one
    // E_FAIL), so 1 shows that its configuration is still in force.
    EXPECT_EQ(m_plotter->MustPlotToFile(), 1);
  }
}

TEST_F(KvPlotHelperTest, TheConfigurationFollowsTheDevice) {
  struct Case {
    const WCHAR* device;
    // The answer travels in the HRESULT itself: 1 for yes, 0 for no, or a failure code. A "no"
    // therefore has the same value as S_OK.
    HRESULT mustPlotToFile;
    HRESULT extensionResult;
    const WCHAR* extension;
  };
  // The PDF device comes round again after the broken one, so a failed configuration must not
  // stick to the plotter.
  for (const Case& c : {Case{kPdfDevice, 1, S_OK, u"pdf"}, Case{kPrinterDevice, 0, S_OK, u"prn"},
                        Case{kBrokenDevice, E_FAIL, E_FAIL, u""}, Case{kPdfDevice, 1, S_OK, u"pdf"}}) {
    SCOPED_TRACE(kvs::testing::text(c.device));
    // Choosing the broken device succeeds as well. Its failure shows only in the queries that need
    // a configuration.
    ASSERT_EQ(m_plotter->SetDevice(c.device), S_OK);
    EXPECT_EQ(m_plotter->MustPlotToFile(), c.mustPlotToFile);
    // The old text must not survive a failure: for the broken device the output comes back empty,
    // not as "old".
    KvsStringW extension(u"old");
    EXPECT_EQ(m_plotter->GetFileExtension(extension), c.extensionResult);
    EXPECT_EQ(std::u16string(extension.GetString()), c.extension);
  }
}

TEST_F(KvPlotHelperTest, MediaWithAndWithoutLocalNamesAndStyleSheets) {
  KvsArray<KvsStringW> canonical, local;
  canonical.Add(KvsStringW(u"stale"));
  local.Add(KvsStringW(u"stale"));
  ASSERT_EQ(m_plotter->GetMediaList(canonical, &local), S_OK);
  ASSERT_EQ(canonical.GetSize(), 5);
  // The two arrays run in parallel: local[i] is the readable name of canonical[i], so their sizes
  // must agree.
  ASSERT_EQ(local.GetSize(), 5);
  EXPECT_EQ(std::u16string(canonical[0].GetString()), kA4);
  EXPECT_EQ(std::u16string(canonical[1].GetString()), kA3);
  EXPECT_EQ(std::u16string(local[0].GetString()), u"ISO A4 (210.00 x 297.00 mm)");
  // The plotter must have given back every buffer the host allocated for the names by the time the
  // call returns.
  EXPECT_EQ(kvs::testing::host::hostBuffersLeft(), 0);

  ASSERT_EQ(m_plotter->SetDevice(kPrinterDevice), S_OK);
  // The local names are optional, and a null pointer asks for the canonical ones alone.
  EXPECT_EQ(m_plotter->GetMediaList(canonical, nullptr), S_OK);
  EXPECT_EQ(Texts(canonical), (std::vector<std::u16string>{kA4, u"LETTER_(215.90_x_279.40_MM)"}));

  ASSERT_EQ(m_plotter->SetDevice(kBrokenDevice), S_OK);
  // Both arrays still hold names here, two canonical ones from the printer and five local ones
  // from the PDF device. A failure must empty them, so that no caller takes them for the new
  // device's media.
  EXPECT_EQ(m_plotter->GetMediaList(canonical, &local), E_FAIL);
  EXPECT_EQ(canonical.GetSize(), 0);
  EXPECT_EQ(local.GetSize(), 0);

  KvsArray<KvsStringW> sheets;
  // The broken device is still chosen, so this also shows that the style sheets do not depend on a
  // device configuration.
  EXPECT_EQ(m_plotter->GetStyleSheetList(sheets), S_OK);
  EXPECT_EQ(Texts(sheets), (std::vector<std::u16string>{u"Black Ink.ctb", u"Grey Shades.ctb", u"Plain Lines.stb"}));
  EXPECT_EQ(kvs::testing::host::hostBuffersLeft(), 0);
}

TEST_F(KvPlotHelperTest, PaperSizeAndMarginsOfTheChosenOrDefaultMedium) {
  struct Case {
    const char* name;
    const WCHAR* device;
    const WCHAR* media;
    bool validatorMissing;
    HRESULT result;
    // A row with -1 expects the outputs untouched, since -1 is what the loop below puts into them
    // before the call.
    double width, height;
  };
  // An empty medium name falls back to the device's default, here 210 x 297. An unknown name does
  // not fall back but fails.
  const Case cases[] = {
      {"A3", kPdfDevice, kA3, false, S_OK, 297, 420},
      {"default medium", kPdfDevice, u"", false, S_OK, 210, 297},
      {"no configuration", kBrokenDevice, u"", false, E_FAIL, -1, -1},
      {"a medium the device lacks", kPdfDevice, u"NO_SUCH_MEDIUM", false, E_FAIL, -1, -1},
      {"no validator", kPdfDevice, kA3, true, E_UNEXPECTED, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(m_plotter->SetDevice(c.device), S_OK);
    // The result is left unchecked because the rows look at the paper queries, which are where an
    // unknown medium must be reported.
    m_plotter->SetMedia(c.media);
    kvs::testing::host::setPlotValidatorMissing(c.validatorMissing);
    // Every output starts at a value no successful query returns, so a write made on a failing
    // path would show.
    double width = -1, height = -1, x0 = -1, y0 = -1, x1 = -1, y1 = -1;
    EXPECT_EQ(m_plotter->GetPaperSize(width, height), c.result);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
    EXPECT_EQ(m_plotter->GetPaperMargins(x0, y0, x1, y1), c.result);
    if (c.result == S_OK) {
      // The four margins all differ, so two swapped outputs could not pass unnoticed.
      EXPECT_EQ((std::vector<double>{x0, y0, x1, y1}), (std::vector<double>{5, 7, 6, 9}));
    } else {
      EXPECT_EQ((std::vector<double>{x0, y0, x1, y1}), (std::vector<double>{-1, -1, -1, -1}));
    }
  }
  // The last row leaves the validator missing. That setting belongs to the host and not to this
  // plotter, so it has to be put back for the tests that follow.
  kvs::testing::host::setPlotValidatorMissing(false);
}

TEST_F(KvPlotHelperTest, TheClassIdAnswersTheObjectItself) {
  void* answer = nullptr;
  // Passing the class id instead of an interface id yields the address of the concrete object,
  // which lets a caller get from an interface to the implementation.
  ASSERT_EQ(m_plotter->QueryInterface(CLSID_KvDocPlotterFactory, &answer), S_OK);
  EXPECT_EQ(answer, static_cast<void*>(m_plotter.p));
  // Gives back the reference that the successful QueryInterface added.
  m_plotter->Release();
  EXPECT_EQ(*m_plotter->getTypeID(), CLSID_KvDocPlotterFactory);
  EXPECT_EQ(m_plotter->QueryInterface(IID_IKvDbObject, &answer), E_NOINTERFACE);
  IKvObject* object = m_plotter.p;
  ASSERT_EQ(object->QueryInterface(IID_IKvObject, &answer), S_OK);
  // The comparison goes through the IKvObject pointer because a base subobject may lie at another
  // address than the whole object.
  EXPECT_EQ(answer, static_cast<void*>(object));
  object->Release();
}

TEST_F(KvPlotHelperTest, TheFactoryRefusesANullOutputAndAnswersAFailedAllocation) {
  EXPECT_EQ(KvPlotHelperFactory(nullptr), E_INVALIDARG);

  IKvObject* object = nullptr;
  ASSERT_EQ(KvPlotHelperFactory(&object), S_OK);
  ASSERT_NE(object, nullptr);
  // A new object starts with no references. The caller has to AddRef before using it, and the
  // matching Release then destroys it.
  EXPECT_EQ(object->GetKtRefCount(), 0);
  object->AddRef();
  EXPECT_EQ(*object->getTypeID(), CLSID_KvDocPlotterFactory);
  object->Release();

  // A pointer that is neither null nor valid shows that the factory itself writes null on failure.
  // It is never dereferenced.
  object = reinterpret_cast<IKvObject*>(0x1);
  // Armed directly before the call, so that the first allocation to fail is the factory's own.
  kvs::testing::failNthAllocation(1);
  EXPECT_EQ(KvPlotHelperFactory(&object), E_OUTOFMEMORY);
  EXPECT_EQ(object, nullptr);
  kvs::testing::faults().clear();
}

TEST(KvPlotProgress, AnswersItsOneCancelFlag) {
  KvPlotProgress sink;
  EXPECT_FALSE(sink.CancelFlag);
  // Each operation's answer with the flag clear and set.
  struct Case {
    const char* operation;
    // The lambdas capture nothing and so convert to plain function pointers. Each one folds its
    // results into a single int, which lets one table hold operations of different types.
    int (*ask)(KvPlotProgress&);
    int clear, set;
  };
  const Case cases[] = {
      {"0 isPlotCancelled", [](KvPlotProgress& s) { return int(s.isPlotCancelled()); }, 0, 1},
      {"2 plotCancelStatus", [](KvPlotProgress& s) { return s.plotCancelStatus(); }, 0, 1},
      {"3-5 plot range and position set",
       [](KvPlotProgress& s) {
         // The range getter must leave its arguments alone, even after a range of 1 to 2 was set:
         // 7 * 10 + 8 gives 78.
         int low = 7, high = 8;
         s.setPlotProgressRange(1, 2);
         s.getPlotProgressRange(low, high);
         s.setPlotProgressPos(50);
         return low * 10 + high;
       },
       78, 78},
      {"6 plotProgressPos", [](KvPlotProgress& s) { return s.plotProgressPos(); }, 0, 0},
      {"7 isSheetCancelled", [](KvPlotProgress& s) { return int(s.isSheetCancelled()); }, 0, 1},
      {"9 sheetCancelStatus", [](KvPlotProgress& s) { return s.sheetCancelStatus(); }, 0, 3},
      {"10-12 sheet range and position set",
       [](KvPlotProgress& s) {
         int low = 7, high = 8;
         s.setSheetProgressRange(1, 2);
         s.getSheetProgressRange(low, high);
         s.setSheetProgressPos(50);
         return low * 10 + high;
       },
       78, 78},
      {"13 sheetProgressPos", [](KvPlotProgress& s) { return s.sheetProgressPos(); }, 0, 0},
      {"14 isVisible", [](KvPlotProgress& s) { return int(s.isVisible()); }, 0, 0},
      {"15 isSheetProgressShown", [](KvPlotProgress& s) { return int(s.isSheetProgressShown()); }, 1, 1},
      {"16 isCancelOffered", [](KvPlotProgress& s) { return int(s.isCancelOffered()); }, 0, 0},
      {"17 getStatusMessage",
       [](KvPlotProgress& s) {
         // An expected 0 needs both a false answer and a code reset from 9 to 0, because 0 * 100 +
         // 0 is the only way to get there.
         int code = 9;
         const bool answer = s.getStatusMessage(code);
         return int(answer) * 100 + code;
       },
       0, 0},
      {"18 heartbeat",
       [](KvPlotProgress& s) {
         s.heartbeat();
         return 0;
       },
       0, 0},
  };
  for (const bool set : {false, true}) {
    sink.CancelFlag = set;
    // All rows share one sink, so the position of 50 set in one row must not turn up in a later
    // row that reads the position.
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.operation) + (set ? " set" : " clear"));
      EXPECT_EQ(c.ask(sink), set ? c.set : c.clear);
    }
  }
  // 1 and 8 set the one flag from a status.
  sink.setPlotCancelStatus(0);
  EXPECT_FALSE(sink.CancelFlag);
  // Setting through the sheet and reading through the plot, and the reverse below, shows that both
  // sides share the flag.
  sink.setSheetCancelStatus(2);
  EXPECT_TRUE(sink.isPlotCancelled());
  sink.setPlotCancelStatus(0);
  EXPECT_FALSE(sink.isSheetCancelled());
  sink.setPlotCancelStatus(1);
  // Only the flag is kept, not the status: 1 went in through the plot, and the sheet answers with
  // its own fixed 3.
  EXPECT_EQ(sink.sheetCancelStatus(), 3);
}

// ---- The plot lock ---------------------------------------------------------------------------------

TEST_F(KvPlotHelperTest, OperationsReEnterTheLockOnOneThreadAndLeaveIt) {
  std::atomic<bool> otherEntered{false};
  // Declared outside the block so that it can be joined after outer has gone. Joining while the
  // lock is held would wait for ever.
  std::thread other;
  {
    PlotLock outer;
    EXPECT_EQ(PlotLockDepth(), 1);
    EXPECT_EQ(m_plotter->SetDevice(kPrinterDevice), S_OK);
    EXPECT_EQ(m_plotter->SetPreview(1), S_OK);
    EXPECT_EQ(m_plotter->PlotSheet(m_paper, nullptr, 0.0, false), S_OK);
    // Each operation has to leave the lock as often as it entered, which brings the depth back to
    // outer's 1.
    EXPECT_EQ(PlotLockDepth(), 1);
    // Another thread waits while this one holds the lock.
    other = std::thread([&] {
      PlotLock inner;
      otherEntered = true;
    });
    // The pause gives the other thread time to reach the lock. If it starts late, the check below
    // still passes, so a slow machine cannot make the test fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(otherEntered);
  }
  other.join();
  EXPECT_TRUE(otherEntered);
  EXPECT_EQ(PlotLockDepth(), 0);
}

// A documents manager whose current space cannot be found: the host failure escapes as an exception.
class ThrowingDocuments : public CKvDocumentManager {
 public:
  IKvDocumentPtr GetCurrentSpaceDocument() override { throw std::runtime_error("no current space"); }
};

TEST_F(KvPlotHelperTest, AnOperationThatThrowsLeavesTheLock) {
  // It is never handed to the plotter: being alive is enough for it to be asked for the current
  // space.
  ThrowingDocuments documents;
  // The null first argument makes PlotSheet look for the current space's document, and that lookup
  // throws.
  EXPECT_THROW(m_plotter->PlotSheet(nullptr, nullptr, 0.0, false), std::runtime_error);
  EXPECT_EQ(PlotLockDepth(), 0);
  // The plotter stays usable after the exception, and a further operation can enter the lock.
  EXPECT_EQ(m_plotter->EndPlot(), S_OK);
}

TEST_F(KvPlotHelperTest, APlotterReleasedAfterTheLockIsGoneTouchesNothing) {
  ASSERT_EQ(m_plotter->PlotSheet(m_paper, nullptr, 0.0, false), S_OK);
  // The plotted sheet leaves its plot job open, so the destructor has something to end.
  EXPECT_EQ(kvs::testing::host::plotEnginesLeft(), 1);
  DeletePlotLock();
  EXPECT_FALSE(PlotLockExists());
  m_plotter.Release();  // its destructor ends the plot job without the lock
  EXPECT_EQ(kvs::testing::host::plotEnginesLeft(), 0);
  EXPECT_EQ(PlotLockDepth(), 0);
  // The lock is shared beyond this test, so it is made again for whatever runs next.
  CreatePlotLock();
}

}  // namespace KVS_UNITY_ID
}  // namespace
