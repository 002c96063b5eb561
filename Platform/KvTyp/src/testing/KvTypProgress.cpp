// The context's progress indicator: a recording object whose calls go to the context's journal.
#include <IKvObjects.h>
#include <KvTyp/Testing/KvTypProgress.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <Windows/Testing/Journal.h>

#include <string>

#include "testing/KvTypJournal.h"

namespace kvs::standin::kvtyp {
namespace {

// Hands out progress objects that write the calls made on them to the context's journal channel
// instead of showing anything. The constructor and destructor keep a shared count, so
// liveProgress() tells how many of these objects still exist.
int s_liveProgress = 0;

void Note(const char* call, const std::string& text) {
  // Without text the entry is the bare call name with no trailing space, as for "Stop".
  kvs::testing::record(kContextChannel, "progress", text.empty() ? call : std::string(call) + " " + text);
}

class RecordingProgress final : public IKvsProgress {
 public:
  RecordingProgress() { ++s_liveProgress; }
  ~RecordingProgress() override {
    // The count drops before the journal entry is written, so by the time "released" appears this
    // object is no longer counted.
    --s_liveProgress;
    Note("released", "");
  }
  bool SetPos(double position) override {
    Note("SetPos", kvs::testing::num(position));
    return true;
  }
  bool Step(double step) override {
    Note("Step", kvs::testing::num(step));
    return true;
  }
  void SetRange(double low, double high) override {
    Note("SetRange", kvs::testing::num(low) + " " + kvs::testing::num(high));
  }
  HRESULT SetCaption(const WCHAR* caption) override {
    // A null caption is recorded as an empty one.
    Note("SetCaption", kvs::testing::text(caption ? caption : u""));
    return S_OK;
  }
  void Stop() override { Note("Stop", ""); }
};

}  // namespace
}  // namespace kvs::standin::kvtyp

IKvsProgress* kvs::testing::kvtyp::RecordingContext::GetProgress(std::int32_t a, std::int32_t b) {
  kvs::testing::record(kvs::standin::kvtyp::kContextChannel, "GetProgress",
                       kvs::standin::kvtyp::Numbers({a, b}));
  return new kvs::standin::kvtyp::RecordingProgress();  // null when KT's allocator fails
}

namespace kvs::testing::kvtyp {

int liveProgress() {
  return kvs::standin::kvtyp::s_liveProgress;
}

}  // namespace kvs::testing::kvtyp
