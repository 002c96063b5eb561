// The platform's painters: the geometry each document window shows, as the test scripts it.
#include <KvTyp/KvTypPainter.h>
#include <KvTyp/Testing/KvTypPainterTesting.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include <map>
#include <string>

namespace {

std::map<HWND, kvsGeomEntArray>& Scripted() {
  static std::map<HWND, kvsGeomEntArray> lists;
  static bool registered = false;
  if (!registered && kvs::testing::active()) {
    registered = true;
    kvs::testing::registerReset(kvs::testing::ResetOrder::KvTyp, "kvtyp.painter", [] { lists.clear(); });
  }
  return lists;
}

}  // namespace

HRESULT IKvPainter::getEntitiesToDraw(HWND window, kvsGeomEntArray& list) {
  const auto& scripted = Scripted();
  const auto found = scripted.find(window);
  const int count = found == scripted.end() ? 0 : found->second.GetSize();
  if (count > 0) list.Append(count, found->second.GetData());
  kvs::testing::record("kvtyp.painter", "getEntitiesToDraw",
                       std::string(window ? "ptr " : "null ") + std::to_string(count));
  return S_OK;
}

namespace kvs::testing::kvtyp {

void setEntitiesToDraw(HWND window, const kvsGeomEntArray& list) {
  auto& scripted = Scripted();
  if (list.GetSize() == 0)
    scripted.erase(window);
  else
    scripted[window] = list;
}

}  // namespace kvs::testing::kvtyp
