// Arrow kinds of a host dimension's arrowheads, and the arrow block name a kind is written as.
#pragma once

#include <KvsStrings.h>

#include <cstdint>

class AcDbDimension;

// The arrow kind of the dimension's first (side 0) or second (side 1) arrowhead: with DIMSAH on the
// block of DIMBLK1 or DIMBLK2, else DIMBLK. A null block falls back to the same choice on the
// dimension's style record, where a null block is kind 1 (closed filled). A style record that cannot be
// opened, or is no dimension style, gives 3 under product code 2 and 1 otherwise.
std::int32_t KvGetDimArrowType(const AcDbDimension* pDim, int side);

// The name of the arrow block that stands for the kind on the dimension, through a replaceable body.
using DimArrowBlockNameHook = KvsStringW (*)(const AcDbDimension* pDim, std::int32_t kind);
KvsStringW KvGetDimArrowBlockName(const AcDbDimension* pDim, std::int32_t kind);
// The default: the arrow table's name of every kind (kind 1, the closed filled arrow, has the empty
// name).
KvsStringW KvGetDimArrowBlockNameDefault(const AcDbDimension* pDim, std::int32_t kind);
// Installs a body (null: the default); answers the body installed before.
DimArrowBlockNameHook SetDimArrowBlockNameHook(DimArrowBlockNameHook hook);
