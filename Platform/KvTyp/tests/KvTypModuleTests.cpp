// KvTyp in the module table: its text outline export is found by name, records its calls and answers
// the scripted list, and can be made missing.
#include <KvTyp/KvTypShx.h>
#include <KvTyp/Testing/KvTypShxTesting.h>
#include <Windows/Kernel.h>
#include <Windows/Testing/Faults.h>

#include <gtest/gtest.h>

namespace {
namespace KVS_UNITY_ID {

// The lookup runs afresh on each call, so an export made missing earlier in the test is seen here,
// and a missing module or a missing export both give null. The step through void* lets the generic
// procedure pointer be converted without a warning about mismatched function types.
KvGetShxTextGeometryProc KvTypShxExport() {
  HMODULE module = GetModuleHandleW(u"KvTyp.dll");
  if (!module) return nullptr;
  return reinterpret_cast<KvGetShxTextGeometryProc>(
      reinterpret_cast<void*>(GetProcAddress(module, KVS_SHX_TEXT_GEOMETRY_EXPORT)));
}

TEST(KvTypModule, ShxTextExportAnswersTheScriptAndRecordsTheCall) {
  const KvGetShxTextGeometryProc outlines = KvTypShxExport();
  ASSERT_NE(outlines, nullptr);
  const kvsText text(u"AB", KvGePoint3d(1, 2, 0), KvGeVector3d(1, 0, 0), u"Simplex", 250.0);
  kvsGeomEntArray list;
  // This failed call is still recorded. It becomes calls[0], which is why the scripted call is
  // found at index 1 below.
  EXPECT_EQ(outlines(&list, &text, FALSE, TRUE, FALSE), E_FAIL) << "nothing scripted";
  EXPECT_EQ(list.GetSize(), 0);

  kvsGeomEntArray scripted;
  scripted.Add(KvsEntityGeometry(KvGeLineSeg3d(KvGePoint3d(0, 0, 0), KvGePoint3d(10, 0, 0))));
  kvs::testing::kvtyp::setShxTextGeometry(scripted);
  EXPECT_EQ(outlines(&list, &text, TRUE, FALSE, TRUE), S_OK);
  EXPECT_EQ(list, scripted);
  EXPECT_EQ(outlines(nullptr, &text, FALSE, FALSE, FALSE), E_POINTER);

  const auto& calls = kvs::testing::kvtyp::shxTextCalls();
  ASSERT_EQ(calls.size(), 2u) << "the refused call is not recorded";
  EXPECT_EQ(calls[1].text, text);
  // The flags TRUE, FALSE, TRUE arrive in the order vertical, backward, upside down.
  EXPECT_TRUE(calls[1].vertical);
  EXPECT_FALSE(calls[1].backward);
  EXPECT_TRUE(calls[1].upsideDown);
}

TEST(KvTypModule, ShxTextExportCanBeMadeMissing) {
  kvs::testing::makeExportMissing(u"KvTyp.dll", KVS_SHX_TEXT_GEOMETRY_EXPORT);
  EXPECT_EQ(KvTypShxExport(), nullptr);
}

}  // namespace KVS_UNITY_ID
}  // namespace
