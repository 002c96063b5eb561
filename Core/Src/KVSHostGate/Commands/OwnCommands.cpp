// The own-command table and the handler rows.
#include "Commands/OwnCommands.h"

#include "ScaleDlg/ScaleCommands.h"

#include <Windows/Kernel.h>

#include <string>

namespace {

// Reports a call of a handler that has no body yet.
void ReportCall(const WCHAR* name) {
  std::u16string line = u"Command ";
  line += name;
  line += u" has no body\n";
  OutputDebugStringW(line.c_str());
}

template <const WCHAR* Name>
void Report(void*) {
  ReportCall(Name);
}

constexpr WCHAR kToolbar[] = u"Toolbar";
constexpr WCHAR kToolbarShowAll[] = u"ToolbarShowAll";
constexpr WCHAR kToolbarHideAll[] = u"ToolbarHideAll";

void ReportTrelmark() { ReportCall(u"kvtrelmark"); }

}  // namespace

std::span<const OwnCommand> OwnCommands() { return {}; }

constinit WiringRow<void(void*)> ToolbarCommand(&Report<kToolbar>);
constinit WiringRow<void(void*)> ToolbarShowAllCommand(&Report<kToolbarShowAll>);
constinit WiringRow<void(void*)> ToolbarHideAllCommand(&Report<kToolbarHideAll>);
constinit WiringRow<void(void*)> GetScaleCommand(&GetScaleHandler);
constinit WiringRow<void(void*)> SetScaleCommand(&SetScaleHandler);
constinit WiringRow<void()> TrelmarkCommand(&ReportTrelmark);

void KvToolbarCommand(void* argument) { ToolbarCommand(argument); }
void KvToolbarShowAllCommand(void* argument) { ToolbarShowAllCommand(argument); }
void KvToolbarHideAllCommand(void* argument) { ToolbarHideAllCommand(argument); }
void KvGetScaleCommand(void* argument) { GetScaleCommand(argument); }
void KvSetScaleCommand(void* argument) { SetScaleCommand(argument); }
void KvTrelmarkCommand() { TrelmarkCommand(); }
