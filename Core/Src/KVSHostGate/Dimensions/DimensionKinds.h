// The dimension kind table: which host dimension stands for a platform dimension of each kind, and the
// suffix of the child dimension style that kind uses. Built once; the host entity made for a platform
// object and a document's add of a platform dimension both use it.
#pragma once

#include <IKvDocuments.h>
#include <KvsStrings.h>
#include <Windows/Types.h>

class AcDbDimension;
class IKvObject;

struct DimensionKindRow {
  GUID kind;              // the kind the platform dimension is of (isKindOf)
  const WCHAR* suffix;    // the child style suffix ("$0" ...)
  // A new empty host dimension of the row (null when the host heap fails); ordinate tells the ordinate
  // row which dimension to make.
  AcDbDimension* (*make)(bool ordinate);
  // The row's dimension depends on the document's parameter 3041.
  bool readsOrdinateParameter;
};

// The rows in the order they are tried.
const DimensionKindRow* DimensionKindRows(int& count);
// The first row whose kind the platform dimension answers; null for none (or no dimension).
const DimensionKindRow* FindDimensionKind(IKvObject* dimension);
// A new empty host dimension of the row: for the ordinate row an ordinate one when the document's
// parameter 3041 is set, else a rotated one. Null when the host heap fails.
AcDbDimension* NewDimensionForRow(const DimensionKindRow& row, IKvDocument* document);
