// The build tree's folders the test main hands to the tests.
#include <Windows/Testing/BuildFolders.h>

namespace kvs::testing {
namespace {

std::filesystem::path& pictures() {
  static std::filesystem::path folder;
  return folder;
}

}  // namespace

const std::filesystem::path& picturesFolder() { return pictures(); }
void setPicturesFolder(const std::filesystem::path& folder) { pictures() = folder; }

}  // namespace kvs::testing
