// The developer command "testplot".
#include "Plotter/PlotTestCommand.h"

#include "Plotter/KvPlotHelper.h"

#include <IKvDocuments.h>
#include <IKvObjects.h>
#include <KT/KT.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/KvTypPlotRequest.h>

#include <Windows/Kernel.h>
#include <Windows/TempFiles.h>

// Sets up one plotter with device, output file and media, asks the object manager for the work ids
// of the sheet frame class and hands each frame's document and bounding box to PlotSheet. The
// plotter is created before the loop, so the frames share it; ids that give no entity are skipped.
KvsStringW PlotTestFile() {
  WCHAR folder[MAX_PATH] = {};
  const DWORD length = GetTempPathW(MAX_PATH, folder);
  KvsStringW fallback = length > 0 && length < MAX_PATH ? KvsStringW(folder) : KvsStringW();
  fallback += u"test.pdf";
  return KtGetProfileString(u"HostGate", u"TestPlotFile", fallback);
}

void PlotTestCommand(void* /*argument*/) {
  KvPlotHelper plotter;
  plotter.SetDevice(u"DWG To PDF.pc3");
  plotter.SetOutputFile(PlotTestFile());
  plotter.SetMedia(u"ISO_A4_(210.00_x_297.00_MM)");
  if (!gpKvObjManager) return;
  PlotRequest request;
  request.mode = 40;
  request.classIds.Add(CLSID_KvSheetFrame);
  KvsArray<kvsWorkID> frames;
  gpKvObjManager->ListObjects(frames, request);
  for (std::int32_t i = 0; i < frames.GetSize(); ++i) {
    IKvObject* object = nullptr;
    if (gpKvObjManager->GetObjectByID(frames[i], &object) != S_OK || !object) continue;
    MComQIPtr<IKvDbEntity, &IID_IKvDbEntity> entity(object);
    // The smart pointer holds its own reference, so the one from GetObjectByID is given back
    // before the null check, which also covers objects that are no entities.
    object->Release();
    if (!entity) continue;
    kvsBoundBlock bounds;
    entity->getBoundingBox(bounds);
    IKvDocumentPtr document = entity->getDocument();
    plotter.PlotSheet(document, &bounds, 1.0, false);
  }
  // The plotter's end ends the plot job.
}
