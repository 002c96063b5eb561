// The old parameter object's read.
#include "kvsBaseObject/AcDbKvxParams.h"

#include <Host/AcDbFiler.h>
#include <KvTyp/KvTyp.h>
#include <KvsDebug.h>

#include <vector>

#include "Documents/DocumentStreams.h"
#include "GateObjects/CAcGateStreamIdsWatcher.h"
#include "kvsBaseObject/LegacyParamIds.h"
#include "kvsBaseObject/ModuleClasses.h"

AcRxObject* AcDbKvxParams::pseudoConstructor() {
  return new AcDbKvxParams;
}
AcRxClass* AcDbKvxParams::desc() {
  return ModuleClassDesc(ModuleClass::AcDbKvxParams);
}
AcRxClass* AcDbKvxParams::isA() const {
  return desc();
}

Acad::ErrorStatus AcDbKvxParams::dwgInFields(AcDbDwgFiler* filer) {
  assertWriteEnabled();
  AcDbObject::dwgInFields(filer);
  gLegacyParamIds.append(objectId());

  Adesk::Int32 version = 0;
  if (filer->readInt32(&version) != Acad::eOk || version != kKvxParamsVersion)
    return Acad::eRecordNotReadable;
  Adesk::UInt32 length = 0;
  // The length is checked against what the filer holds before the payload is allocated.
  if (filer->readUInt32(&length) != Acad::eOk || length == 0 || length > kKvxParamsMaxLength ||
      !KvFiledLengthFits(filer, length))
    return Acad::eRecordNotReadable;
  std::vector<BYTE> bytes(length);
  if (filer->readBytes(bytes.data(), length) != Acad::eOk || filer->filerStatus() != Acad::eOk)
    return Acad::eRecordNotReadable;

  // The data goes to the drawing being read, which may not be the working one (an insert, a reference).
  AcDbDatabase* target = database() ? database() : filer->database();
  KvsStreamPtr stream;
  if (target && SUCCEEDED(kvsCreateStream(stream)) && stream &&
      stream->setStreamRawData(bytes.data(), length) == S_OK) {
    LOGERR2(WriteStreamRecord(target, kKvxParamsStream, stream.p));
  }
  return Acad::eOk;
}
