// The platform's painters: the geometry each document window shows, as the test scripts it.
#include <KvTyp/KvTypPainter.h>
#include <KvTyp/Testing/KvTypPainterTesting.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

// The map lives in a function-local static, so it is built on first use. The reset hook is
// registered once, by the first call that finds testing active; until then the flag stays false
// and each call tries again.
std::map<HWND, kvsGeomEntArray>& Scripted() {
  static std::map<HWND, kvsGeomEntArray> lists;
  static bool registered = false;
  if (!registered && kvs::testing::active()) {
    registered = true;
    kvs::testing::registerReset(kvs::testing::ResetOrder::KvTyp, "kvtyp.painter", [] { lists.clear(); });
  }
  return lists;
}

// Holds an entry only for windows currently inside manual draw, each with a depth of at least 1.
// The end check relies on this, since it reports every entry left in the map.
std::map<HWND, int>& ManualDraw() {
  static std::map<HWND, int> depths;
  static bool registered = false;
  if (!registered && kvs::testing::active()) {
    registered = true;
    kvs::testing::registerReset(kvs::testing::ResetOrder::KvTyp, "kvtyp.manualDraw", [] { depths.clear(); });
    kvs::testing::registerEndCheck("kvtyp.manualDraw", [] { return kvs::testing::kvtyp::manualDrawLeftovers(); });
  }
  return depths;
}

std::string WindowText(HWND window) {
  char text[32];
  std::snprintf(text, sizeof text, "%p", static_cast<void*>(window));
  return text;
}

}  // namespace

// Appends to the caller's list, so entries already in it stay. A window without a script counts as
// 0 and is still journalled, for example as "ptr 0".
HRESULT IKvPainter::getEntitiesToDraw(HWND window, kvsGeomEntArray& list) {
  const auto& scripted = Scripted();
  const auto found = scripted.find(window);
  const int count = found == scripted.end() ? 0 : found->second.GetSize();
  if (count > 0) list.Append(count, found->second.GetData());
  kvs::testing::record("kvtyp.painter", "getEntitiesToDraw",
                       std::string(window ? "ptr " : "null ") + std::to_string(count));
  return S_OK;
}

HRESULT IKvPainter::enterManualDraw(HWND window) {
  // A window not yet in the map starts at 0, so its first enter records depth 1 and a nested one
  // depth 2.
  const int depth = ++ManualDraw()[window];
  kvs::testing::record("kvtyp.painter", "enterManualDraw",
                       std::string(window ? "ptr " : "null ") + std::to_string(depth));
  return S_OK;
}

HRESULT IKvPainter::exitManualDraw(HWND window) {
  auto& depths = ManualDraw();
  const auto found = depths.find(window);
  // An unmatched exit changes no depth and writes no journal line, yet still answers S_OK.
  if (found == depths.end()) {
    if (kvs::testing::active()) kvs::testing::misuse("exitManualDraw without enterManualDraw");
    return S_OK;
  }
  const int depth = --found->second;
  // Dropping the entry at 0 keeps balanced windows out of the leftovers; enter, enter, exit, exit
  // gives 1, 2, 1, 0. The depth was copied first because the erase invalidates the iterator.
  if (depth == 0) depths.erase(found);
  kvs::testing::record("kvtyp.painter", "exitManualDraw",
                       std::string(window ? "ptr " : "null ") + std::to_string(depth));
  return S_OK;
}

namespace kvs::testing::kvtyp {

int manualDrawDepth(HWND window) {
  const auto& depths = ManualDraw();
  // Uses find because operator[] would add a zero entry, which the end check would then report.
  const auto found = depths.find(window);
  return found == depths.end() ? 0 : found->second;
}

std::vector<std::string> manualDrawLeftovers() {
  std::vector<std::string> lines;
  for (const auto& [window, depth] : ManualDraw())
    lines.push_back("window " + WindowText(window) + " left inside manual draw (" + std::to_string(depth) + ")");
  return lines;
}

void setEntitiesToDraw(HWND window, const kvsGeomEntArray& list) {
  auto& scripted = Scripted();
  if (list.GetSize() == 0)
    scripted.erase(window);
  else
    scripted[window] = list;
}

}  // namespace kvs::testing::kvtyp
