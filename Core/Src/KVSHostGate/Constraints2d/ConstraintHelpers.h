// Small helpers of the 2D constraints code: the text of a constraint value as its dimension shows it,
// the entity behind a compound platform id, and the number of an evaluated variable.
#pragma once

#include "Constraints2d/OpenedObjPtr.h"

#include <Host/AcDbAssoc.h>
#include <KT/KT.h>
#include <KvGeL/KvGe.h>
#include <KvTyp/KvTypGeometry.h>

#include <cstdint>

// The value rounded to the dimension's precision (DIMADEC for a two-line or three-point angular
// dimension, DIMDEC for the others) and written without trailing zeros: "12.5", "3". A dimension that
// cannot be opened leaves the value unrounded, written "%f" and trimmed ("0.25"). Rounding and the
// integral test work on 64-bit integers; a value beyond their range is written with its decimals, and a
// value that is not a number never reaches an integer conversion.
KvsStringW dimValueText(const AcDbObjectId& dimId, double value);

// Removes every trailing occurrence of the character.
void trimTrailingChar(KvsStringW& text, WCHAR character);

// The target entity of the compound id (its last work id, through gIdsManager), open for read in the
// holder; the holder stays empty when it cannot be opened or is no entity, and an exception is logged.
void openEntityOfComplexId(OpenedObjPtr<AcDbEntity>& pEnt, const kvsComplexWorkID& complexId);
// The same, with the compound id's overall transform in transform.
void openEntityOfComplexIdWithTransform(OpenedObjPtr<AcDbEntity>& pEnt, const kvsComplexWorkID& complexId,
                                        KvGeMatrix3d& transform);
// The name the selection code uses; forwards to openEntityOfComplexIdWithTransform.
void openEntityOfComplexIdAndTransform(OpenedObjPtr<AcDbEntity>& pEnt, const kvsComplexWorkID& complexId,
                                       KvGeMatrix3d& transform);

// The variant's value as a double: S_OK, or E_FAIL (logged) when it holds no number (value untouched).
HRESULT evalVariantToDouble(const AcDbEvalVariant& variant, double& value);
// True for the numeric variant types: 1 real, 2, 3, 4 and 13 integers.
bool isNumericEvalType(int type);

// Logs the warning "not implemented" and answers false: the steps the constraint code does not do.
bool reportNotImplementedStep();
template <class T>
bool reportNotImplemented(const T& /*ignored*/) {
  return reportNotImplementedStep();
}

// The constraints manager's evaluation step: nothing is evaluated here; always S_FALSE (1).
HRESULT evaluateConstraintGroup(std::int32_t flag, const kvsWorkID& documentId, const kvsWorkID& sketchId);
