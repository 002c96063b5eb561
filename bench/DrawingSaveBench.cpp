// Saving and reopening a drawing of 1e5 objects carrying xdata, beside writing the same number of bytes
// with std::ofstream from a buffer, in one run of the benchmark binary.
#include <Host/AcDb.h>
#include <Host/AcDbDictionary.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbXdata.h>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchSupport.h"

namespace {

using kvs::bench::BenchFolder;

namespace fs = std::filesystem;

constexpr const char* kFolder = "kvs-drawing-bench";

constexpr int kObjects = 100000;

std::u16string Wide(const fs::path& path) {
  const std::string text = path.string();
  return std::u16string(text.begin(), text.end());
}

// The drawing: an application record and 1e5 xrecords, each with a short chain and xdata.
AcDbDatabase* BuildDrawing() {
  auto* db = new AcDbDatabase(true, true);
  AcDbRegAppTable* apps = nullptr;
  db->getRegAppTable(apps, AcDb::kForWrite);
  auto* app = new AcDbRegAppTableRecord;
  app->setName(u"KVSBENCH");
  apps->add(app);
  app->close();
  apps->close();
  for (int i = 0; i < kObjects; ++i) {
    auto* xrecord = new AcDbXrecord;
    resbuf* chain = acutBuildList(300, u"KvsBench", 90, i, 0);
    xrecord->setFromRbChain(*chain);
    acutRelRb(chain);
    db->addAcDbObject(xrecord);
    resbuf* xdata = acutBuildList(kXdRegAppName, u"KVSBENCH", kXdAsciiString, u"payload of the object",
                                  kXdInteger32, i, kXdReal, i * 0.5, 0);
    xrecord->setXData(xdata);
    acutRelRb(xdata);
    xrecord->close();
  }
  return db;
}

// Made once per run; never destroyed (databases may outlive the benchmark's statics).
AcDbDatabase* Drawing() {
  static AcDbDatabase* const drawing = [] {
    fs::create_directories(BenchFolder(kFolder));
    return BuildDrawing();
  }();
  return drawing;
}

std::uintmax_t SavedSize() {
  static const std::uintmax_t size = [] {
    const fs::path file = BenchFolder(kFolder) / "size.dwg";
    Drawing()->saveAs(Wide(file).c_str());
    return fs::file_size(file);
  }();
  return size;
}

void SaveAndReopen(benchmark::State& state) {
  AcDbDatabase* drawing = Drawing();
  const std::u16string path = Wide(BenchFolder(kFolder) / "drawing.dwg");
  for (auto _ : state) {
    if (drawing->saveAs(path.c_str()) != Acad::eOk) {
      state.SkipWithError("saveAs failed");
      break;
    }
    auto* copy = new AcDbDatabase(false, true);
    const Acad::ErrorStatus status = copy->readDwgFile(path.c_str());
    benchmark::DoNotOptimize(copy->handseed());
    delete copy;
    if (status != Acad::eOk) {
      state.SkipWithError("readDwgFile failed");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * SavedSize()));
  state.counters["objects"] = kObjects;
}

void WriteBuffer(benchmark::State& state) {
  const std::vector<char> buffer(SavedSize(), 'k');
  const fs::path file = BenchFolder(kFolder) / "buffer.bin";
  for (auto _ : state) {
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    stream.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    stream.close();
    benchmark::DoNotOptimize(stream.good());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * buffer.size()));
}

BENCHMARK(SaveAndReopen)->Unit(benchmark::kMillisecond);
BENCHMARK(WriteBuffer)->Unit(benchmark::kMillisecond);


}  // namespace
