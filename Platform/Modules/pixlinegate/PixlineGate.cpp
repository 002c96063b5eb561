// The outside raster vectorizer PixlineGate: its one export, RunVectorizer, journals the option text,
// reports the scripted items through the sink and answers from the script in tests; in programs it
// reports nothing and answers 0.
#include <Modules/ModuleExports.h>
#include <Modules/PixlineGate.h>
#include <Modules/Testing/PixlineItems.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include <string>

namespace {

const kvs::standin::modules::AttachRecord s_attach("pixlinegate");

using kvs::testing::PixlineItem;

// The report of one item through its slot; the sink's answer.
int Report(ISeparationVectorExport* sink, const PixlineItem& item) {
  switch (item.kind) {
    case PixlineItem::kLine: return sink->exportLine(item.a, item.b, item.width, 0, 0, item.colour);
    case PixlineItem::kArc:
      return sink->exportArc(item.c, item.radius, item.a, item.b, item.width, 0, 0, item.colour);
    case PixlineItem::kCircle: return sink->exportCircle(item.c, item.radius, item.width, 0, 0, item.colour);
    case PixlineItem::kText: return sink->exportText(item.a, 0.0, item.angle, item.text.c_str(), 0, 0, item.colour);
    case PixlineItem::kSlot: break;
  }
  switch (item.slot) {
    case 3: return sink->exportItem3();
    case 4: return sink->exportItem4();
    case 5: return sink->exportItem5();
    case 7: return sink->exportBody7();
    case 10: return sink->exportItem10();
    case 11: return sink->exportBody11();
    case 13: return sink->exportItem13();
    case 14: return sink->exportItem14();
    case 15: return sink->exportItem15();
    case 16: return sink->exportItem16();
    case 17: return sink->exportBody17();
    default: kvs::testing::misuse("PixlineGate: no report through slot " + std::to_string(item.slot)); return 0;
  }
}

int SlotOf(const PixlineItem& item) {
  switch (item.kind) {
    case PixlineItem::kLine: return 6;
    case PixlineItem::kArc: return 8;
    case PixlineItem::kCircle: return 9;
    case PixlineItem::kText: return 12;
    case PixlineItem::kSlot: return item.slot;
  }
  return item.slot;
}

}  // namespace

KVS_MODULE_EXPORT int RunVectorizer(const AcDbObjectId& /*image*/, ISeparationVectorExport* sink,
                                    const char* options) {
  if (kvs::testing::active() && sink) {
    const auto scripted = kvs::testing::script().take<kvs::testing::PixlineItems>();
    for (const PixlineItem& item : scripted.items) {
      const int answer = Report(sink, item);
      kvs::testing::record("modules.pixlinegate", "report", std::to_string(SlotOf(item)) + " " + std::to_string(answer));
    }
  }
  return static_cast<int>(kvs::standin::modules::ScriptedAnswer("pixlinegate", "RunVectorizer",
                                                                options ? std::string(options) : std::string(), 0));
}
