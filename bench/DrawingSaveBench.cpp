// Saving and reopening drawings of 1e3, 1e4 and 1e5 objects carrying xdata, each paired with the plain
// write or the plain read of the same bytes run as many times right after; the cost of an object
// ("ns/object", the anchor's beside it) should stay flat across the sizes.
#include <Host/AcDb.h>
#include <Host/AcDbDictionary.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbXdata.h>
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "BenchRatio.h"
#include "BenchSupport.h"

namespace {

using kvs::bench::BenchFolder;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kFolder = "kvs-drawing-bench";

std::u16string Wide(const fs::path& path) {
  const std::string text = path.string();
  return std::u16string(text.begin(), text.end());
}

// The drawing: an application record and the given number of xrecords, each with a short chain and xdata.
AcDbDatabase* BuildDrawing(int objects) {
  auto* db = new AcDbDatabase(true, true);
  AcDbRegAppTable* apps = nullptr;
  db->getRegAppTable(apps, AcDb::kForWrite);
  auto* app = new AcDbRegAppTableRecord;
  app->setName(u"KVSBENCH");
  apps->add(app);
  app->close();
  apps->close();
  for (int i = 0; i < objects; ++i) {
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

// Made once per size and run; never destroyed (databases may outlive the benchmark's statics).
AcDbDatabase* Drawing(int objects) {
  static std::map<int, AcDbDatabase*> drawings;
  AcDbDatabase*& drawing = drawings[objects];
  if (!drawing) {
    fs::create_directories(BenchFolder(kFolder));
    drawing = BuildDrawing(objects);
  }
  return drawing;
}

fs::path SavedPath(int objects) { return BenchFolder(kFolder) / ("drawing-" + std::to_string(objects) + ".dwg"); }

// The saved drawing's bytes, saved once per size.
const std::vector<char>& SavedBytes(int objects) {
  static std::map<int, std::vector<char>> saved;
  std::vector<char>& bytes = saved[objects];
  if (bytes.empty()) {
    const fs::path file = SavedPath(objects);
    Drawing(objects)->saveAs(Wide(file).c_str());
    bytes.resize(fs::file_size(file));
    const int fd = ::open(file.c_str(), O_RDONLY);
    benchmark::DoNotOptimize(::read(fd, bytes.data(), bytes.size()));
    ::close(fd);
  }
  return bytes;
}

double Seconds(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

double NanosecondsPerObject(const benchmark::State& state, double secondsPerIteration) {
  return secondsPerIteration / double(state.range(0)) * 1e9;
}

// The counters of a row whose loop took seconds in all and whose anchor took anchorSecondsPerIteration.
void Finish(benchmark::State& state, double seconds, double anchorSecondsPerIteration, std::size_t bytes,
            const char* anchor, const char* note) {
  const double perIteration = seconds / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.counters["objects"] = static_cast<double>(state.range(0));
  state.counters["ns/object"] = NanosecondsPerObject(state, perIteration);
  state.counters["anchor ns/object"] = NanosecondsPerObject(state, anchorSecondsPerIteration);
  kvs::bench::ReportPairedTimes(state, perIteration, anchorSecondsPerIteration, anchor, note);
}

// The anchor of a save: a new file written from a buffer, fsynced, then its folder fsynced, as a save
// pays to keep a drawing (both pay the same disk flushes, so the ratio compares the work around them).
// Its time in seconds, negative when a step failed.
double WriteAndSyncOnce(const std::vector<char>& bytes) {
  const fs::path file = BenchFolder(kFolder) / "buffer.bin";
  const Clock::time_point start = Clock::now();
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  const int folder = ::open(BenchFolder(kFolder).c_str(), O_RDONLY | O_DIRECTORY);
  ok = ::fsync(folder) == 0 && ok;
  ::close(folder);
  const double seconds = Seconds(Clock::now() - start);
  return ok ? seconds : -1;
}

// A save: the records streamed to a new temporary file, fsynced, renamed, the folder fsynced; the plain
// write of the same bytes runs as many times right after.
void Save(benchmark::State& state) {
  const int objects = static_cast<int>(state.range(0));
  AcDbDatabase* drawing = Drawing(objects);
  const std::vector<char>& bytes = SavedBytes(objects);
  const std::u16string path = Wide(BenchFolder(kFolder) / "saved.dwg");
  double seconds = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    const Acad::ErrorStatus status = drawing->saveAs(path.c_str());
    const Clock::duration took = Clock::now() - start;
    state.SetIterationTime(Seconds(took));
    seconds += Seconds(took);
    if (status != Acad::eOk) state.SkipWithError("saveAs failed");
  }
  Finish(state, seconds,
         kvs::bench::AnchorSecondsPerIteration(state, [&] { return WriteAndSyncOnce(bytes); }), bytes.size(),
         "WriteAndSync", "a file's flushes weigh more on each object of a small drawing");
}

// The anchor of a reopen: the whole file read in one pass into a buffer allocated once, outside the
// time, so that it measures reading and not the page faults of fresh memory. Its time in seconds,
// negative when the read failed.
double ReadWholeOnce(const fs::path& file, std::vector<char>& buffer) {
  const double start = kvs::bench::ThreadCpuSeconds();
  const int fd = ::open(file.c_str(), O_RDONLY);
  const bool ok = ::read(fd, buffer.data(), buffer.size()) == static_cast<ssize_t>(buffer.size());
  ::close(fd);
  benchmark::DoNotOptimize(buffer.data());
  const double seconds = kvs::bench::ThreadCpuSeconds() - start;
  return ok ? seconds : -1;
}

// A reopen: a new database reads the saved drawing from the page cache; making and deleting the database
// are not timed. It and the plain read are timed in thread CPU time (system time included), which other
// work on a shared core does not inflate. The heap keeps what each reopen frees and one untimed reopen
// runs first, so every timed reopen, at every size, builds its objects in memory already touched; the
// plain read runs as many times right after.
void Reopen(benchmark::State& state) {
  const int objects = static_cast<int>(state.range(0));
  const fs::path file = SavedPath(objects);
  std::vector<char> buffer(SavedBytes(objects).size());
  const std::u16string path = Wide(file);
  const kvs::bench::WarmHeap warmHeap;
  auto* warm = new AcDbDatabase(false, true);
  if (warm->readDwgFile(path.c_str()) != Acad::eOk || ReadWholeOnce(file, buffer) < 0) {
    state.SkipWithError("the drawing cannot be read");
    delete warm;
    return;
  }
  delete warm;
  double seconds = 0;
  for (auto _ : state) {
    auto* copy = new AcDbDatabase(false, true);
    const double start = kvs::bench::ThreadCpuSeconds();
    const Acad::ErrorStatus status = copy->readDwgFile(path.c_str());
    const double took = kvs::bench::ThreadCpuSeconds() - start;
    benchmark::DoNotOptimize(copy->handseed());
    delete copy;
    state.SetIterationTime(took);
    seconds += took;
    if (status != Acad::eOk) state.SkipWithError("readDwgFile failed");
  }
  Finish(state, seconds,
         kvs::bench::AnchorSecondsPerIteration(state, [&] { return ReadWholeOnce(file, buffer); }),
         buffer.size(), "ReadWhole",
         "the plain read's cost per object grows once the file outgrows the caches");
}

// The argument is the object count.
void Sizes(benchmark::internal::Benchmark* b) {
  b->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->MinTime(1.0)->Unit(benchmark::kMillisecond);
}
BENCHMARK(Save)->Apply(Sizes);
BENCHMARK(Reopen)->Apply(Sizes)->MinTime(3.0);

}  // namespace
