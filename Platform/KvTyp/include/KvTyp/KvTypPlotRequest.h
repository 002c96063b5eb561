// The object query record the object manager's listing takes (IKvObjManager::ListObjects).
#pragma once

#include <KvGe/kvsBoundBlock.h>
#include <KvsArray.h>
#include <KvsIds.h>
#include <KvsStrings.h>
#include <Windows/Types.h>

#include <cstdint>

// What a listing asks for. Callers fill the mode, the class ids, the bounds and the work ids; the
// flags, names, further field and second class-id list keep their construction values and belong to
// the object manager. Fields in the platform's order: they are built in this order and destroyed in
// the reverse one (second class ids, names, work ids, bounds, class ids).
struct PlotRequest {
  std::int32_t mode = 32;
  KvsArray<GUID> classIds;  // the classes listed (none: every class)
  std::uint8_t flag1 = 1;
  std::uint8_t flag2 = 1;
  kvsBoundBlock bounds{false};  // the region listed (not valid: everywhere)
  KvsArray<kvsWorkID> workIds;
  KvsArray<KvsStringW> names;
  std::int64_t further = 0;
  KvsArray<GUID> secondClassIds;
};
