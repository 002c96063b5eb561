// Writing drawings of 1e5 entities to DXF beside Debian's python3-ezdxf writing a new drawing of 1e5
// LINE entities, paired: each row runs ezdxf for as many iterations right after its own loop. Two rows:
// 1e5 host lines (like for like) and 1e5 custom entities (each carrying a TestShape with one line,
// "Width" and "Tag"). Each side times the write only: the ezdxf script times its own saveas and leaves
// the seconds in a file, so the interpreter's start, the import and the building of its document are not
// counted. The counter "ratio" is our time over ezdxf's; "bytes" is the size of the file each wrote.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "BenchRatio.h"
#include "BenchSupport.h"
#include "CustomEntityDrawing.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using kvs::bench::BenchFolder;
using kvs::bench::kFilingCount;

constexpr const char* kFolder = "kvs-custom-dxf-bench";
constexpr const char* kEzdxf = "EzdxfWriteLines";

double FileSize(const fs::path& file) {
  std::error_code error;
  const auto size = fs::file_size(file, error);
  return error ? 0.0 : static_cast<double>(size);
}

// ezdxf writes the lines once; the seconds its saveas took, 0 when the script failed or left no time.
double EzdxfSeconds() {
  fs::create_directories(BenchFolder(kFolder));
  const fs::path out = BenchFolder(kFolder) / "ezdxf-lines.dxf";
  const fs::path seconds = BenchFolder(kFolder) / "ezdxf-seconds.txt";
  fs::remove(seconds);
  if (kvs::bench::RunProgram({"/usr/bin/python3", KVS_EZDXF_LINES_SCRIPT, std::to_string(kFilingCount),
                              out.string(), seconds.string()}) != 0)
    return 0;
  double took = 0;
  std::ifstream(seconds) >> took;
  return took > 0 ? took : 0;
}

// ezdxf alone, for its time and the size of its file.
void EzdxfWriteLines(benchmark::State& state) {
  for (auto _ : state) {
    const double took = EzdxfSeconds();
    if (!(took > 0)) {
      state.SkipWithError("the ezdxf script failed (is python3-ezdxf installed?)");
      return;
    }
    state.SetIterationTime(took);
  }
  state.counters["bytes"] = FileSize(BenchFolder(kFolder) / "ezdxf-lines.dxf");
  state.SetItemsProcessed(state.iterations() * kFilingCount);
  kvs::bench::ReportAnchor(state);
}

// The host's dxfOut of the drawing, then ezdxf for as many iterations.
void DxfOutPairedWithEzdxf(benchmark::State& state, AcDbDatabase* db, const char* fileName) {
  if (!db) {
    state.SkipWithError("the drawing could not be made");
    return;
  }
  fs::create_directories(BenchFolder(kFolder));
  const fs::path out = BenchFolder(kFolder) / fileName;
  const std::string text = out.string();
  const std::u16string path(text.begin(), text.end());
  double total = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    const Acad::ErrorStatus status = db->dxfOut(path.c_str());
    const double took = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(took);
    total += took;
    if (status != Acad::eOk) {
      state.SkipWithError("dxfOut failed");
      return;
    }
  }
  double anchor = 0;
  for (benchmark::IterationCount i = 0; i < state.iterations(); ++i) {
    const double took = EzdxfSeconds();
    if (!(took > 0)) {
      state.SkipWithError("the ezdxf script failed (is python3-ezdxf installed?)");
      return;
    }
    anchor += took;
  }
  state.counters["bytes"] = FileSize(out);
  state.SetItemsProcessed(state.iterations() * kFilingCount);
  const double iterations = double(state.iterations());
  kvs::bench::ReportPairedTimes(state, total / iterations, anchor / iterations, kEzdxf);
}

void DxfOutHostLines(benchmark::State& state) {
  DxfOutPairedWithEzdxf(state, kvs::bench::HostLinesDrawing(), "host-lines.dxf");
}

void DxfOutCustomEntities(benchmark::State& state) {
  DxfOutPairedWithEzdxf(state, kvs::bench::CustomEntitiesDrawing(), "custom-entities.dxf");
}

}  // namespace

BENCHMARK(EzdxfWriteLines)->Arg(kFilingCount)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(DxfOutHostLines)->Arg(kFilingCount)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(DxfOutCustomEntities)
    ->Arg(kFilingCount)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
