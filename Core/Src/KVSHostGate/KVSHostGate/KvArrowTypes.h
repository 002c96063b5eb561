// Dimension arrow kinds: the module's arrow name table (index = kind) and the lookups between arrow
// block names, arrow block records and kinds.
#pragma once

#include <KvsStrings.h>
#include <Windows/Types.h>

#include <Host/AcDb.h>

#include <cstdint>

// Entries of the arrow name table; kinds 1 (closed filled), 6, 7, 9 and 13 have the empty name.
inline constexpr std::int32_t kKvArrowKindCount = 24;

// The kind of an arrow block name: the first table entry equal to it without regard to case (so the
// empty name gives 1); otherwise 1 for "_KvsArrow" and "_ClosedFilled" (any case), else -1. A null
// name is read as the empty one.
std::int32_t KvGetArrowTypeByName(const WCHAR* name);

// The kind of an arrow block record: its name's kind; 1 when the record cannot be opened or has no
// name (the null id is the closed filled arrow).
std::int32_t KvGetArrowTypeByBlockId(const AcDbObjectId& blockId);

// The table's name of a kind; the empty name of kind 1 for any kind outside 0..23.
KvsStringW KvGetArrowName(std::int32_t kind);
