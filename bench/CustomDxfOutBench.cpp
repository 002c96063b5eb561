// Writing a drawing of 1e5 custom entities (each carrying a TestShape with one line, "Width" and "Tag")
// to DXF, beside Debian's python3-ezdxf writing a new drawing of 1e5 LINE entities, in one run. Each side
// times the write only: the ezdxf script times its own saveas and leaves the seconds in a file, so the
// interpreter's start, the import and the building of its document are not counted. The counter "ratio"
// is the custom entities' time over ezdxf's; "bytes" is the size of the file each wrote.
#include "BenchRatio.h"
#include "BenchSupport.h"
#include "CustomEntityDrawing.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using kvs::bench::BenchFolder;
using kvs::bench::kFilingCount;

constexpr const char* kFolder = "kvs-custom-dxf-bench";

double FileSize(const fs::path& file) {
  std::error_code error;
  const auto size = fs::file_size(file, error);
  return error ? 0.0 : static_cast<double>(size);
}

// ezdxf writes the lines; each iteration runs the script once and takes the seconds it measured.
void EzdxfWriteLines(benchmark::State& state) {
  fs::create_directories(BenchFolder(kFolder));
  const fs::path out = BenchFolder(kFolder) / "ezdxf-lines.dxf";
  const fs::path seconds = BenchFolder(kFolder) / "ezdxf-seconds.txt";
  double total = 0;
  for (auto _ : state) {
    fs::remove(seconds);
    if (kvs::bench::RunProgram({"/usr/bin/python3", KVS_EZDXF_LINES_SCRIPT, std::to_string(kFilingCount),
                                out.string(), seconds.string()}) != 0) {
      state.SkipWithError("the ezdxf script failed (is python3-ezdxf installed?)");
      return;
    }
    double took = 0;
    std::ifstream(seconds) >> took;
    if (!(took > 0)) {
      state.SkipWithError("the ezdxf script left no time");
      return;
    }
    state.SetIterationTime(took);
    total += took;
  }
  state.counters["bytes"] = FileSize(out);
  state.SetItemsProcessed(state.iterations() * kFilingCount);
  kvs::bench::ReportAnchorTime(state, total / double(state.iterations()), "EzdxfWriteLines");
}

// The host's dxfOut of the custom entities' drawing.
void DxfOutCustomEntities(benchmark::State& state) {
  AcDbDatabase* db = kvs::bench::CustomEntitiesDrawing();
  if (!db) {
    state.SkipWithError("the drawing could not be made");
    return;
  }
  fs::create_directories(BenchFolder(kFolder));
  const fs::path out = BenchFolder(kFolder) / "custom-entities.dxf";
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
  state.counters["bytes"] = FileSize(out);
  state.SetItemsProcessed(state.iterations() * kFilingCount);
  kvs::bench::ReportRatioTime(state, total / double(state.iterations()), "EzdxfWriteLines");
}

}  // namespace

// The anchor is registered first, so it runs before what is compared with it.
BENCHMARK(EzdxfWriteLines)->Arg(kFilingCount)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(DxfOutCustomEntities)->Arg(kFilingCount)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
