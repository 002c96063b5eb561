// The pieces of a host dimension (its extension lines and its dimension line, rebuilt from the
// dimension's definition), the gaps the platform dimension keeps cut into the lines and arcs of the
// dimension's block, and the association container the adapter attaches.
#pragma once

#include <KvDimensionData.h>
#include <KvTyp/KvTypGeometry.h>
#include <KvsArray.h>
#include <Windows/Types.h>

#include <Host/AcGe.h>

#include <cstdint>

class AcDbBlockTableRecord;
class AcDbCurve;
class AcDbDimension;
class IKvObject;

// Piece numbers. Piece 0 of a rotated or three-point angular dimension starts at its second extension
// point, piece 0 of an aligned, arc-length or KvArcDimension dimension at its first; stored gap records
// rely on this numbering.
inline constexpr std::int32_t KVS_DIMPIECE_EXTENSION_0 = 0;
inline constexpr std::int32_t KVS_DIMPIECE_EXTENSION_1 = 1;
inline constexpr std::int32_t KVS_DIMPIECE_DIMENSION_LINE = 2;
inline constexpr std::int32_t KVS_DIMPIECE_ARROW_0 = 3;
inline constexpr std::int32_t KVS_DIMPIECE_ARROW_1 = 4;

// Piece 0 to 2 of the dimension as a line (kLine) or arc (kCircArc) item in the dimension's
// coordinates: true when the dimension has the piece; false otherwise, the geometry null (it is made
// null first).
bool KvGetDimensionPiece(std::int32_t piece, const AcDbDimension* pDim, KvsEntityGeometry& geometry);

// Cuts the record's gaps into the lines and arcs of the dimension's block: S_OK; S_FALSE when the record
// holds no gaps; E_ACCESSDENIED while the object manager's mode has bit 0x10 or when the block does not
// open for write; E_INVALIDARG for a null argument; E_NOINTERFACE when the block is no block table
// record; E_FAIL when no iterator can be made. No block stays open.
HRESULT KvApplyDimensionGaps(AcDbDimension* pDim, const KvDimensionData* data);

// Replaces one curve of the block (open for write) by its pieces outside the gaps of this piece number
// that lie on it: true when the curve was split (its pieces appended to the block, the gaps cut out,
// the curve erased), each gap found removed from the working list. pieceGeometry is the piece in the
// dimension's coordinates, blockMatrix takes it into the block's.
bool KvCutDimensionGaps(std::int32_t piece, AcDbCurve* curve, KvsArray<KvDimGap>& gaps,
                        AcDbBlockTableRecord* block, const KvsEntityGeometry& pieceGeometry,
                        const AcGeMatrix3d& blockMatrix);

// Attaches the dimension's association container under an entry name of its host dimension (open for
// write), made when create is set. The default is KvAttachDimAssocContainer (Dimensions/KvDbContainer2.h)
// with the adapter as the association object.
using DimAssocAttachHook = HRESULT (*)(AcDbDimension* pDim, IKvObject* adapter, const WCHAR* entry, bool create);
HRESULT KvAttachDimAssociations(AcDbDimension* pDim, IKvObject* adapter, const WCHAR* entry, bool create);
// Installs a body (null: the default); answers the body installed before.
DimAssocAttachHook SetDimAssocAttachHook(DimAssocAttachHook hook);
