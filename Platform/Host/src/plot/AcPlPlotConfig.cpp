// Device configurations over the catalogue, and the configuration manager that makes them.
#include <Host/AcPl.h>

#include "plot/PlotCatalogue.h"
#include "plot/PlotState.h"

using namespace kvs::standin::host::plot;

AcPlPlotConfig::~AcPlPlotConfig() = default;

// The device is looked up in the catalogue on each call; one that is not found reports
// kNoPlotToFile.
AcPlPlotConfig::PlotToFileCapability AcPlPlotConfig::plotToFileCapability() const {
  const Device* device = FindDevice(m_device);
  return device ? static_cast<PlotToFileCapability>(device->plotToFile) : kNoPlotToFile;
}

// For a known device the pointer is to the catalogue's own string, not to a new buffer as with the
// media names.
const ACHAR* AcPlPlotConfig::getDefaultFileExtension() const {
  const Device* device = FindDevice(m_device);
  return device ? device->extension.c_str() : u"";
}

// Appends without clearing the list first. Each name gets its own host buffer, and a null buffer
// is skipped.
void AcPlPlotConfig::getCanonicalMediaNameList(AcArray<ACHAR*>& names) const {
  const Device* device = FindDevice(m_device);
  if (!device) return;
  for (const Medium& medium : device->media)
    if (ACHAR* name = NewHostBuffer(medium.canonical)) names.append(name);
}

ACHAR* AcPlPlotConfig::getLocalMediaName(const ACHAR* canonicalName) const {
  const Device* device = FindDevice(m_device);
  const Medium* medium = device && canonicalName ? FindMedium(*device, canonicalName) : nullptr;
  return medium ? NewHostBuffer(medium->local) : nullptr;
}

// config is null whenever the answer is false: for a null name, an unknown device or one not
// marked configurable. On success the caller receives a newly allocated object.
bool AcPlPlotConfigManager::setCurrentConfig(AcPlPlotConfig*& config, const ACHAR* deviceName) {
  config = nullptr;
  const Device* device = deviceName ? FindDevice(deviceName) : nullptr;
  if (!device || !device->configurable) return false;
  config = new AcPlPlotConfig(device->name);
  return true;
}

void AcPlPlotConfigManager::getStyleSheetList(AcArray<ACHAR*>& list, int filter) {
  constexpr int kStyleSheets = 4;
  // Any filter other than 4 leaves the list untouched.
  if (filter != kStyleSheets) return;
  for (const std::u16string& sheet : StyleSheets())
    if (ACHAR* name = NewHostBuffer(sheet)) list.append(name);
}

AcPlPlotConfigManager* acplPlotConfigManagerPtr() {
  static AcPlPlotConfigManager manager;
  return &manager;
}
