// The monitor channels of the sinks and traces of KvsDebug.h.
#pragma once

// The sinks and traces each keep one channel, made on their first line. Forgets them, so that the next
// line looks the monitor window up anew (a test that opens a monitor calls it: a line sent while no
// monitor was open would otherwise silence its sink for the rest of the process).
void ForgetDebugMonitorChannels();
