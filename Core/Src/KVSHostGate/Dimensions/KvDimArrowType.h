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
// The default body. Any kind but 1: the arrow table's name. Kind 1 (the closed filled arrow): its
// table name (empty) when the dimension's style record uses a kind-1 DIMBLK itself or cannot be read;
// otherwise "_KvsArrow", a filled arrowhead block made in the dimension's drawing (else the working
// drawing) when missing. Without a drawing or block table: "_CLOSEDBLANK". When the block table cannot
// be opened for write the name is answered with nothing made.
KvsStringW KvGetDimArrowBlockNameDefault(const AcDbDimension* pDim, std::int32_t kind);
// Installs a body (null: the default); answers the body installed before.
DimArrowBlockNameHook SetDimArrowBlockNameHook(DimArrowBlockNameHook hook);
