// The association container the adapter attaches, through a replaceable body.
#include "Dimensions/KvDimensionPieces.h"

#include <IKvObjects.h>
#include <KvsDebug.h>
#include <Windows/Com.h>

#include <Host/AcDbDimensions.h>

namespace {

// Makes nothing: logs the host dimension's handle, the entry and the adapter's work id.
HRESULT AttachDefault(AcDbDimension* pDim, IKvObject* adapter, const WCHAR* entry, bool /*create*/) {
  ACHAR handle[32] = u"0";
  if (pDim) pDim->objectId().handle().getIntoAsciiBuffer(handle, sizeof(handle) / sizeof(handle[0]));
  WCHAR workId[40] = u"";
  if (adapter) StringFromGUID2(adapter->getWorkID().guid, workId, 40);
  KvsLogRecord(__FILE__, __LINE__)
      .Append(u"KvAttachDimAssociations ")
      .Append(handle)
      .Append(u" ")
      .Append(entry ? entry : u"")
      .Append(u" ")
      .Append(workId);
  return S_OK;
}

DimAssocAttachHook gAttachHook = &AttachDefault;

}  // namespace

HRESULT KvAttachDimAssociations(AcDbDimension* pDim, IKvObject* adapter, const WCHAR* entry, bool create) {
  return gAttachHook(pDim, adapter, entry, create);
}

DimAssocAttachHook SetDimAssocAttachHook(DimAssocAttachHook hook) {
  const DimAssocAttachHook previous = gAttachHook;
  gAttachHook = hook ? hook : &AttachDefault;
  return previous;
}
