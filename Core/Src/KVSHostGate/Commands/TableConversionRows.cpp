// The table conversion row and its entry points.
#include "Commands/TableConversionRows.h"

#include "Commands/OwnCommands.h"

namespace {

void ReportConversion(int mode) {
  static const WCHAR* const kNames[] = {u"ConvertTable", u"ConvertTableA", u"ConvertTableN"};
  ReportCommandCall(mode >= 0 && mode < 3 ? kNames[mode] : u"ConvertTable");
}

}  // namespace

constinit WiringRow<void(int)> ConvertTable(&ReportConversion);

void KvConvertTableCommand(void*) { ConvertTable(0); }
void KvConvertTableACommand(void*) { ConvertTable(1); }
void KvConvertTableNCommand(void*) { ConvertTable(2); }
