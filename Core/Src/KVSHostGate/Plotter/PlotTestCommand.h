// The developer command "testplot": plots every sheet frame of the platform to a PDF file, one page
// each, through one plot job.
#pragma once

#include <KVSTypes.h>
#include <KvsStrings.h>

// The command's flags in the module's command table.
inline constexpr DWORD KVS_PLOT_TEST_COMMAND_FLAGS = 0x1000000;

// The command's handler (the argument is not used).
void PlotTestCommand(void* argument);

// The file "testplot" plots into: the "HostGate" setting "TestPlotFile", by default "test.pdf" in the
// temporary folder.
KvsStringW PlotTestFile();
