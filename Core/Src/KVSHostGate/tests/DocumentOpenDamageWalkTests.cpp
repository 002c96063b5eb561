// Opening damaged drawings through the documents manager: every truncation, byte flip and huge value of
// a small saved drawing is refused with nothing adopted, or opens as the drawing that was saved.
#include "DocumentTestFixture.h"

#include <Host/AcDb.h>
#include <Host/Testing/DrawingDamage.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using Bytes = std::vector<unsigned char>;
using kvs::testing::gate::DocumentTest;
using kvs::testing::host::Damage;

// Binary mode keeps the bytes exact for the comparison. A file that cannot be opened gives an
// empty vector rather than an error, which the size check on the good drawing catches.
Bytes ReadBytes(const std::u16string& path) {
  std::ifstream stream(std::filesystem::path(path), std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

class DocumentOpenDamageWalk : public DocumentTest {};

TEST_F(DocumentOpenDamageWalk, EveryDamageIsRefusedWithNothingAdoptedOrOpensTheDrawingAsSaved) {
  // A new drawing of the manager, with its stored identity, saved and dropped.
  const std::u16string path = Path("small.dwg");
  kvsWorkID id;
  {
    IKvDocumentPtr document;
    ASSERT_EQ(gKvDocManager.NewDocument(document), S_OK);
    // The identity is read before the document is dropped; each damaged copy that still opens must
    // report the same one.
    id = document->getWorkID();
    AcDbDatabase* database = Impl(document)->database();
    ASSERT_EQ(database->saveAs(path.c_str()), Acad::eOk);
    // The reference is released before the manager drops the document, with the database pointer
    // kept aside because the drop needs it.
    document.Release();
    gKvDocManager.DropDocument(database);
  }
  const Bytes good = ReadBytes(path);
  ASSERT_GT(good.size(), 500u);
  ASSERT_EQ(gKvDocManager.documentCount(), 0);

  std::size_t files = 0;
  const std::u16string again = Path("again.dwg");
  kvs::testing::host::ForEachDamage(good, [&](const Damage& damage, const Bytes& bytes) {
    // Each damage gets its own numbered file, removed straight after opening so that the early
    // return for a refusal leaves nothing behind.
    const std::filesystem::path file = kvs::testing::scratch() / ("walk-" + std::to_string(++files) + ".dwg");
    EXPECT_TRUE(kvs::testing::host::writeDrawingFile(file, bytes));
    IKvDocumentPtr document;
    const HRESULT hr = gKvDocManager.OpenDocument(document, file.u16string().c_str(), false, true);
    std::filesystem::remove(file);
    if (hr != S_OK) {
      EXPECT_EQ(hr, E_FAIL) << damage.Describe();
      EXPECT_TRUE(!document) << damage.Describe();
      EXPECT_EQ(gKvDocManager.documentCount(), 0) << damage.Describe();
      return;
    }
    // A failed assertion here leaves only the lambda, so the walk carries on with the next damage.
    ASSERT_TRUE(!!document) << damage.Describe();
    EXPECT_EQ(document->getWorkID(), id) << damage.Describe();
    AcDbDatabase* database = Impl(document)->database();
    EXPECT_EQ(database->saveAs(again.c_str()), Acad::eOk) << damage.Describe();
    // Opening without an error is not enough: the drawing is saved again and must match the good
    // file byte for byte, so damage that silently altered content is caught.
    EXPECT_EQ(ReadBytes(again), good) << damage.Describe() << " opened changed content";
    document.Release();
    // Brings the count back to zero, which the check after the next refused file relies on.
    gKvDocManager.DropDocument(database);
  });
  EXPECT_EQ(gKvDocManager.documentCount(), 0);
}

}  // namespace KVS_UNITY_ID
}  // namespace
