// KvPlotHelper: the plot job (engine, output file names) and PlotSheet.
#include "Plotter/KvPlotHelper.h"

#include "Documents/CKvDocument.h"
#include "Plotter/PlotLock.h"
#include "Plotter/PlotPaper.h"

#include <IKvDocuments.h>
#include <KvTyp/KvTyp.h>
#include <KvsDebug.h>

#include <Host/AcAp.h>
#include <Host/AcDbLayout.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcEd.h>
#include <Windows/Kernel.h>
#include <Windows/LocalTime.h>
#include <Windows/Shell.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr double kTol = 0.0001;

// GetTickCount at the last output file name (0: none). Module-wide: plot jobs follow one another
// within one second, and their files must not share a time prefix.
DWORD gLastTick = 0;

void SetShortVariable(const ACHAR* name, short value) {
  resbuf data{};
  data.restype = RTSHORT;
  data.resval.rint = value;
  // The gate's own variable names and values.
  (void)acedSetVar(name, &data);
}

// Whether the engine took a step; a refusal is logged with its text.
bool Took(Acad::ErrorStatus status, const WCHAR* refusal, int line) {
  if (status == Acad::eOk) return true;
  ReportError(E_FAIL, refusal, __FILE__, line);
  return false;
}

// The folder part of a file path (the path less its file name).
KvsStringW FolderOf(const KvsStringW& path) {
  const WCHAR* name = PathFindFileNameW(path);
  return path.Left(static_cast<int>(name - path.GetString()));
}

// The path with its file name cut to 8 characters followed by the name's extension.
KvsStringW ShortenedPath(const KvsStringW& path) {
  const KvsStringW name = PathFindFileNameW(path);
  const KvsStringW extension = PathFindExtensionW(name);
  const KvsStringW shortName = name.Left(std::min(8, name.GetLength() - extension.GetLength())) + extension;
  std::vector<WCHAR> buffer(std::max<std::size_t>(MAX_PATH, path.GetLength() + shortName.GetLength() + 2), 0);
  std::copy(path.GetString(), path.GetString() + path.GetLength(), buffer.begin());
  PathRemoveFileSpecW(buffer.data());
  if (PathAppendW(buffer.data(), shortName)) return KvsStringW(buffer.data());
  // A folder too long for the shell's join keeps its own separator.
  return FolderOf(path) + shortName;
}

// Closes a host object when the scope ends, unless it was closed already.
struct Closer {
  AcDbObject* object = nullptr;
  ~Closer() { Close(); }
  void Close() {
    if (object) object->close();
    object = nullptr;
  }
};

}  // namespace

void ForgetLastPlotFileTick() { gLastTick = 0; }

HRESULT KvPlotHelper::EnsurePlotEngine() {
  if (m_engine) return S_OK;
  SetShortVariable(u"BACKGROUNDPLOT", 1);
  const Acad::ErrorStatus es = m_preview ? AcPlPlotFactory::createPreviewEngine(m_engine, 1)
                                         : AcPlPlotFactory::createPublishEngine(m_engine);
  if (es == Acad::ePlotNotAllowed) {
    if (m_engine) m_engine->destroy();
    m_engine = nullptr;
    return E_ACCESSDENIED;
  }
  if (!m_engine) return E_FAIL;
  if (m_engine->beginPlot(static_cast<KvPlotProgress*>(this)) != Acad::eOk) {
    m_engine->destroy();
    m_engine = nullptr;
    RETERR(E_FAIL);
  }
  return S_OK;
}

KvsStringW KvPlotHelper::MakeOutputFileName() {
  DWORD now = GetTickCount();
  if (gLastTick != 0 && now - gLastTick < 1000) {
    Sleep(1100 - (now - gLastTick));
    // The tick after the wait: a third name right after this one waits again.
    now = GetTickCount();
  }
  gLastTick = now;
  if (m_outputFile.IsEmpty()) return KvsStringW();
  SYSTEMTIME time{};
  GetLocalTime(&time);
  KvsStringW stamp;
  stamp.Format(u"%02d-%02d-%02d - ", time.wHour, time.wMinute, time.wSecond);
  const int at = static_cast<int>(PathFindFileNameW(m_outputFile) - m_outputFile.GetString());
  return m_outputFile.Left(at) + stamp + m_outputFile.Mid(at);
}

HRESULT KvPlotHelper::PlotSheet(IKvDocument* document, const kvsBoundBlock* window, double scale,
                                bool originAtPaperCorner) {
  PlotLock lock;
  if (const HRESULT hr = EnsurePlotEngine(); FAILED(hr)) return hr;

  kvs::gate::PlotSpace resolved;
  if (const HRESULT hr = kvs::gate::ResolvePlotSpace(document, resolved); FAILED(hr)) return hr;
  CKvDocument* space = resolved.space;
  CKvDocument* parent = resolved.parent;
  RETERRIF(!parent || parent->getWorkID() == space->getWorkID(), DISP_E_TYPEMISMATCH);
  AcDbDatabase* pDb = parent->database();
  RETERRIF(!pDb, E_POINTER);

  AcAxDocLock docLock(pDb);
  RETERRIF(docLock.lockStatus() != Acad::eOk && docLock.lockStatus() != Acad::eNoDocument, E_FAIL);
  AcApDocument* hostDoc = acDocManager ? acDocManager->document(pDb) : nullptr;
  RETERRIF(!hostDoc || acDocManager->setCurDocument(hostDoc, AcAp::kNone, false) != Acad::eOk, E_FAIL);

  AcDbObjectId layoutId;
  {
    AcDbBlockTableRecord* record = nullptr;
    RETERRIF(acdbOpenObject(record, space->tableRecordId(), AcDb::kForRead) != Acad::eOk, E_FAIL);
    layoutId = record->getLayoutId();
    record->close();
  }

  if (!m_cleanedDocuments.Contains(parent->getWorkID())) {
    m_cleanedDocuments.Add(parent->getWorkID());
    RemoveUnusedTemporaryLayouts(pDb);
  }

  const bool temporary = space->isModel();
  if (temporary) {
    layoutId = MakeTemporaryLayout(space, window, scale);
    if (layoutId.isNull()) {
      EndPlot();
      RETERR(E_ACCESSDENIED);
    }
  } else {
    if (m_plottedLayouts.Contains(layoutId)) {
      EndPlot();
      RETERR(E_ACCESSDENIED);
    }
    m_plottedLayouts.Add(layoutId);
  }

  AcDbLayoutManager* manager = acdbHostApplicationServices()->layoutManager();
  // The id is the host's own layout of the space.
  if (manager) (void)manager->setCurrentLayoutId(layoutId);

  AcDbLayout* layout = nullptr;
  RETERRIF(acdbOpenObject(layout, layoutId, temporary ? AcDb::kForWrite : AcDb::kForRead) != Acad::eOk, E_FAIL);
  Closer layoutCloser{layout};
  AcDbPlotSettingsValidator* validator = acdbHostApplicationServices()->plotSettingsValidator();
  RETERRIF(!validator, E_UNEXPECTED);

  std::unique_ptr<AcDbPlotSettings> settings;
  AcDbPlotSettings* target = layout;
  if (!temporary) {
    settings.reset(new AcDbPlotSettings(layout->modelType()));
    RETERRIF(!settings, E_OUTOFMEMORY);
    settings->copyFrom(layout);
    layoutCloser.Close();
    target = settings.get();
    // The device, medium and style sheet are the platform's settings, the window its sheet: a refusal
    // plots nothing.
    RETERRIF(!PutDevice(validator, target, DeviceExtras::kStyleSheet), E_FAIL);
    if (window) {
      double w = 0, h = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
      target->getPlotPaperSize(w, h);
      target->getPlotPaperMargins(x0, y0, x1, y1);
      const double pw = w - x0 - x1, ph = h - y0 - y1;
      KvGePoint3d low, high;
      window->getMinMaxPoints(low, high);
      const bool windowUpright = high.x - low.x < high.y - low.y - kTol;
      const bool paperUpright = ph - kTol > pw;
      // Rotations, plot types, scale types and flags are constants; the origin is the host's margin.
      (void)validator->setPlotRotation(
          target, windowUpright != paperUpright ? AcDbPlotSettings::k90degrees : AcDbPlotSettings::k0degrees);
      RETERRIF(validator->setPlotWindowArea(target, low.x, low.y, high.x, high.y) != Acad::eOk, E_FAIL);
      (void)validator->setPlotType(target, AcDbPlotSettings::kWindow);
      if (originAtPaperCorner) (void)validator->setPlotOrigin(target, -x0, -y0);
    } else {
      (void)validator->setPlotRotation(target, AcDbPlotSettings::k0degrees);
      (void)validator->setPlotType(target, AcDbPlotSettings::kExtents);
    }
  }
  if (std::fabs(scale) < kTol) {
    (void)validator->setUseStandardScale(target, true);
    (void)validator->setStdScaleType(target, AcDbPlotSettings::kScaleToFit);
  } else if (temporary) {
    (void)validator->setUseStandardScale(target, true);
    (void)validator->setStdScaleType(target, AcDbPlotSettings::k1_1);
  } else {
    (void)validator->setUseStandardScale(target, false);
    // The platform's scale: a negative or non-finite one plots nothing.
    RETERRIF(validator->setCustomPrintScale(target, scale, 1.0) != Acad::eOk, E_FAIL);
  }
  (void)validator->setPlotCentered(target, false);

  EnsurePlotConfig();

  AcPlPlotPageInfo pageInfo;
  AcPlPlotInfo plotInfo;
  plotInfo.setLayout(layoutId);
  if (temporary)
    layoutCloser.Close();
  else
    plotInfo.setOverrideSettings(settings.get());
  plotInfo.setDeviceOverride(m_config);
  AcPlPlotInfoValidator infoValidator;
  (void)infoValidator.setMediaMatchingPolicy(AcPlPlotInfoValidator::kMatchEnabledCustom);
  infoValidator.validate(plotInfo);

  const KvsStringW documentName = hostDoc->fileName();
  KvsStringW file = MakeOutputFileName();
  if (!file.IsEmpty()) {
    const KvsStringW folder = FolderOf(file);
    const int made = SHCreateDirectoryExW(nullptr, folder, nullptr);
    if (made != 0 && made != ERROR_ALREADY_EXISTS) {
      KvsLogRecord(__FILE__, __LINE__)
          .AppendResult(static_cast<HRESULT>(made))
          .Append(u" \"")
          .Append(folder)
          .Append(u"\"")
          .SetColour(KVS_COLOUR_ERROR);
      return E_FAIL;
    }
  }

  SetShortVariable(u"PROXYNOTICE", 0);
  Acad::ErrorStatus es = m_engine->beginDocument(plotInfo, documentName, nullptr, 1, !file.IsEmpty(), file);
  if (es == Acad::ePlotPathTooLong && !file.IsEmpty()) {
    const KvsStringW shortened = ShortenedPath(file);
    KvsLogRecord(__FILE__, __LINE__)
        .Append(u"File path \"")
        .Append(file)
        .Append(u"\" is too long. Trimmed to \"")
        .Append(shortened)
        .Append(u"\"");
    file = shortened;
    es = m_engine->beginDocument(plotInfo, documentName, nullptr, 1, true, file);
  }
  RETERRIF(es != Acad::eOk, E_FAIL);

  // Every step answers: a sheet is plotted only when the engine wrote it (a file it cannot write fails
  // the end of the document). A refused page ends its document, so the job takes the next sheet.
  if (m_engine->beginPage(pageInfo, plotInfo, false) != Acad::eOk) {
    LOGERRIF(m_engine->endDocument() != Acad::eOk, E_FAIL);
    RETERR(E_FAIL);
  }
  KvsLogRecord(__FILE__, __LINE__)
      .Append(u"Plotting ")
      .Append(pageInfo.entityCount())
      .Append(u" entities of ")
      .Append(documentName)
      .Append(u" to ")
      .Append(file);
  // A refused step closes what it leaves open, the page and then its document, so that the job's next
  // sheet begins a document of its own; every refusal is logged.
  bool plotted =
      Took(m_engine->beginGenerateGraphics(),
           KVS_MACRO_COND_TEXT_(RETERRIF, "m_engine->beginGenerateGraphics() != Acad::eOk"), __LINE__) &&
      Took(m_engine->endGenerateGraphics(),
           KVS_MACRO_COND_TEXT_(RETERRIF, "m_engine->endGenerateGraphics() != Acad::eOk"), __LINE__);
  plotted = Took(m_engine->endPage(), KVS_MACRO_COND_TEXT_(RETERRIF, "m_engine->endPage() != Acad::eOk"),
                 __LINE__) &&
            plotted;
  plotted = Took(m_engine->endDocument(),
                 KVS_MACRO_COND_TEXT_(RETERRIF, "m_engine->endDocument() != Acad::eOk"), __LINE__) &&
            plotted;
  return plotted ? S_OK : E_FAIL;
}
