// Asking for a platform object's memory ahead of filing it.
#pragma once

// Asks for the memory around part, the interface part of a platform object its carrier holds, ahead of
// filing the object, so that the work done in between hides the wait: a drawing's platform objects lie
// far apart, each is filed once, and filing one walks members spread over a kilobyte or two around that
// part, one call after another, whose misses would otherwise queue. Null: nothing.
void FetchPlatformObject(const void* part);
