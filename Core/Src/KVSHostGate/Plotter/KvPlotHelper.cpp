// KvPlotHelper: identity, the device, media and style-sheet lists and choices, the paper queries, the
// plot job's end and the factory.
#include "Plotter/KvPlotHelper.h"

#include "Graphics/ModelingRows.h"
#include "Plotter/PlotLock.h"

#include <KvsDebug.h>

#include <Host/AcDbLayout.h>

#include <memory>

namespace {

// Takes a host buffer's text into the array and frees the buffer.
void TakeBuffer(ACHAR*& buffer, KvsArray<KvsStringW>& names) {
  names.Add(KvsStringW(buffer));
  acutDelBuffer(buffer);
}

AcDbPlotSettingsValidator* Validator() { return acdbHostApplicationServices()->plotSettingsValidator(); }

}  // namespace

KvPlotHelper::~KvPlotHelper() {
  delete m_config;
  m_config = nullptr;
  EndPlot();
}

HRESULT KvPlotHelper::QueryInterface(REFIID riid, void** ppv) {
  if (ppv && riid == CLSID_KvDocPlotterFactory) {
    *ppv = this;
    AddRef();
    return S_OK;
  }
  return IKvObject::QueryInterface(riid, ppv);
}

const IID* KvPlotHelper::getTypeID() { return &CLSID_KvDocPlotterFactory; }

// ---- Devices, media, style sheets ------------------------------------------------------------------

HRESULT KvPlotHelper::GetDeviceList(KvsArray<KvsStringW>& devices) {
  PlotLock lock;
  devices.RemoveAll();
  AcDbPlotSettingsValidator* validator = Validator();
  if (!validator) return S_OK;
  AcArray<const ACHAR*> names;
  validator->plotDeviceList(names);
  for (int i = 0; i < names.length(); ++i) devices.Add(KvsStringW(names[i]));
  return S_OK;
}

HRESULT KvPlotHelper::SetDevice(KvsStringW device) {
  KvsArray<KvsStringW> devices;
  GetDeviceList(devices);
  bool listed = false;
  for (std::int32_t i = 0; i < devices.GetSize() && !listed; ++i) listed = devices[i] == device;
  if (!listed) return DISP_E_BADINDEX;
  PlotLock lock;
  m_device = device;
  delete m_config;
  m_config = nullptr;
  return S_OK;
}

HRESULT KvPlotHelper::EnsurePlotConfig() {
  if (m_config) return S_OK;
  acplPlotConfigManagerPtr()->setCurrentConfig(m_config, m_device);
  return m_config ? S_OK : E_FAIL;
}

HRESULT KvPlotHelper::MustPlotToFile() {
  PlotLock lock;
  if (FAILED(EnsurePlotConfig())) return E_FAIL;
  return m_config->plotToFileCapability() == AcPlPlotConfig::kMustPlotToFile ? 1 : 0;
}

HRESULT KvPlotHelper::GetFileExtension(KvsStringW& extension) {
  PlotLock lock;
  extension.Empty();
  if (FAILED(EnsurePlotConfig())) return E_FAIL;
  // The configuration made current for the device again, as the host wants before it is asked; the new
  // one replaces the one held.
  AcPlPlotConfig* remade = nullptr;
  acplPlotConfigManagerPtr()->setCurrentConfig(remade, m_device);
  if (!remade) return E_FAIL;
  delete m_config;
  m_config = remade;
  extension = m_config->getDefaultFileExtension();
  return S_OK;
}

HRESULT KvPlotHelper::SetOutputFile(KvsStringW path) {
  PlotLock lock;
  m_outputFile = path;
  return S_OK;
}

HRESULT KvPlotHelper::GetMediaList(KvsArray<KvsStringW>& canonicalNames, KvsArray<KvsStringW>* localNames) {
  PlotLock lock;
  canonicalNames.RemoveAll();
  if (localNames) localNames->RemoveAll();
  if (FAILED(EnsurePlotConfig())) return E_FAIL;
  AcArray<ACHAR*> names;
  m_config->getCanonicalMediaNameList(names);
  for (int i = 0; i < names.length(); ++i) {
    if (localNames) {
      ACHAR* local = m_config->getLocalMediaName(names[i]);
      TakeBuffer(local, *localNames);
    }
    TakeBuffer(names[i], canonicalNames);
  }
  return S_OK;
}

HRESULT KvPlotHelper::SetMedia(KvsStringW canonicalName) {
  PlotLock lock;
  m_media = canonicalName;
  return S_OK;
}

HRESULT KvPlotHelper::GetStyleSheetList(KvsArray<KvsStringW>& styleSheets) {
  PlotLock lock;
  styleSheets.RemoveAll();
  AcArray<ACHAR*> names;
  acplPlotConfigManagerPtr()->getStyleSheetList(names, 4);
  for (int i = 0; i < names.length(); ++i) TakeBuffer(names[i], styleSheets);
  return S_OK;
}

HRESULT KvPlotHelper::SetStyleSheet(KvsStringW name) {
  PlotLock lock;
  m_styleSheet = name;
  return S_OK;
}

// ---- The plot job ----------------------------------------------------------------------------------

HRESULT KvPlotHelper::SetPreview(int preview) {
  PlotLock lock;
  if ((preview != 0) == m_preview) return S_OK;
  EndPlot();
  m_preview = preview != 0;
  return S_OK;
}

HRESULT KvPlotHelper::EndPlot() {
  PlotLock lock;
  bool ended = true;
  if (m_engine) {
    ended = m_engine->endPlot() == Acad::eOk;
    m_engine->destroy();
    m_engine = nullptr;
  }
  m_plottedLayouts.RemoveAll();
  m_cleanedDocuments.RemoveAll();
  // The time of the last file name stays: a next job within the same second must not reuse a name.
  RETERRIF(!ended, E_FAIL);
  return S_OK;
}

// ---- Paper -----------------------------------------------------------------------------------------

bool KvPlotHelper::PutDevice(AcDbPlotSettingsValidator* validator, AcDbPlotSettings* settings,
                             DeviceExtras extras) const {
  const WCHAR* media = m_media.IsEmpty() ? nullptr : m_media.GetString();
  if (validator->setPlotCfgName(settings, m_device, media) != Acad::eOk) return false;
  if (extras == DeviceExtras::kNone) return true;
  if (extras == DeviceExtras::kCanonicalMediumStyleSheet && media &&
      validator->setCanonicalMediaName(settings, media) != Acad::eOk)
    return false;
  return m_styleSheet.IsEmpty() || validator->setCurrentStyleSheet(settings, m_styleSheet) == Acad::eOk;
}

HRESULT KvPlotHelper::QueryPaper(bool margins, double (&values)[4]) {
  AcDbPlotSettingsValidator* validator = Validator();
  if (!validator) return E_UNEXPECTED;
  std::unique_ptr<AcDbPlotSettings> settings(new AcDbPlotSettings(false));
  if (!settings) return E_OUTOFMEMORY;
  // The platform's device and medium: refused, the paper would be the default's.
  RETERRIF(!PutDevice(validator, settings.get(), DeviceExtras::kNone), E_FAIL);
  const Acad::ErrorStatus es =
      margins ? settings->getPlotPaperMargins(values[0], values[1], values[2], values[3])
              : settings->getPlotPaperSize(values[0], values[1]);
  return es == Acad::eOk ? S_OK : E_FAIL;
}

HRESULT KvPlotHelper::GetPaperMargins(double& xMin, double& yMin, double& xMax, double& yMax) {
  PlotLock lock;
  double values[4] = {xMin, yMin, xMax, yMax};
  const HRESULT hr = QueryPaper(true, values);
  if (hr == S_OK) {
    xMin = values[0];
    yMin = values[1];
    xMax = values[2];
    yMax = values[3];
  }
  return hr;
}

HRESULT KvPlotHelper::GetPaperSize(double& width, double& height) {
  PlotLock lock;
  double values[4] = {width, height, 0, 0};
  const HRESULT hr = QueryPaper(false, values);
  if (hr == S_OK) {
    width = values[0];
    height = values[1];
  }
  return hr;
}

// ---- The factory -----------------------------------------------------------------------------------

HRESULT KvPlotHelperFactory(IKvObject** object) {
  if (!object) return E_INVALIDARG;
  auto* plotter = new KvPlotHelper;
  *object = plotter ? static_cast<IKvObject*>(plotter) : nullptr;
  RETERRIF(!plotter, E_OUTOFMEMORY);
  return S_OK;
}
