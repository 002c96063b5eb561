// The host's plotting: device configurations and their manager, the plot information a job plots, the
// progress sink, and the plot engine with its factory.
//
// The engine is a state machine: beginPlot, then per document beginDocument, per page beginPage,
// beginGenerateGraphics, endGenerateGraphics and endPage, then endDocument, and endPlot before destroy
// (a new beginPlot may follow endPlot). A step out of that order is misuse. Each step goes to the
// journal channel "host.plot", each page with its effective settings. A device that plots to a file
// writes a PDF document of the job's pages at endDocument when a file is named; a preview engine writes
// nothing.
#pragma once

#include <Host/AcDb.h>
#include <Host/AcDbLayout.h>

#include <memory>
#include <string>

namespace Acad {
// The plotting statuses: a plot engine's file name above its path limit, and no engine from the
// factory now.
inline constexpr ErrorStatus ePlotPathTooLong = static_cast<ErrorStatus>(365);
inline constexpr ErrorStatus ePlotNotAllowed = static_cast<ErrorStatus>(527);
}  // namespace Acad

// Frees a buffer the host handed out (the configuration's lists and names) and sets it to null; null
// does nothing. A buffer the host did not hand out is misuse.
KVS_HOST_API void acutDelBuffer(ACHAR*& buffer);

// One device's configuration, made by the configuration manager; the caller deletes it.
class KVS_HOST_API AcPlPlotConfig {
 public:
  enum PlotToFileCapability { kNoPlotToFile = 0, kPlotToFileAllowed = 1, kMustPlotToFile = 2 };
  virtual ~AcPlPlotConfig();
  const ACHAR* deviceName() const { return m_device.c_str(); }
  PlotToFileCapability plotToFileCapability() const;
  // Without the dot ("pdf"); valid while the configuration lives.
  const ACHAR* getDefaultFileExtension() const;
  // Appends the canonical names of the device's media in the catalogue's order, each a host buffer
  // (acutDelBuffer).
  void getCanonicalMediaNameList(AcArray<ACHAR*>& names) const;
  // The local (display) name of a canonical medium of the device as a host buffer; null for a medium
  // the device does not have.
  ACHAR* getLocalMediaName(const ACHAR* canonicalName) const;

 private:
  friend class AcPlPlotConfigManager;
  explicit AcPlPlotConfig(std::u16string device) : m_device(std::move(device)) {}
  std::u16string m_device;
};

// The host's plot configuration manager (acplPlotConfigManagerPtr).
class KVS_HOST_API AcPlPlotConfigManager {
 public:
  // Makes the device's configuration current: a new configuration into `config` (the caller deletes
  // it); null and false for a device the catalogue does not list or cannot configure.
  bool setCurrentConfig(AcPlPlotConfig*& config, const ACHAR* deviceName);
  // Filter 4 (the plot style sheets) appends each sheet's name as a host buffer (acutDelBuffer); other
  // filters append nothing.
  void getStyleSheetList(AcArray<ACHAR*>& list, int filter = 4);
};

KVS_HOST_API AcPlPlotConfigManager* acplPlotConfigManagerPtr();

// What a document plots: a layout, settings overriding the layout's own (copied in), and a device
// overriding the settings' device.
class KVS_HOST_API AcPlPlotInfo {
 public:
  AcPlPlotInfo();
  ~AcPlPlotInfo();
  AcPlPlotInfo(const AcPlPlotInfo&) = delete;
  AcPlPlotInfo& operator=(const AcPlPlotInfo&) = delete;
  void setLayout(const AcDbObjectId& layoutId) { m_layout = layoutId; }
  AcDbObjectId layout() const { return m_layout; }
  // A copy of the settings (null removes the override).
  void setOverrideSettings(const AcDbPlotSettings* settings);
  const AcDbPlotSettings* overrideSettings() const { return m_override.get(); }
  // The configuration's device (null removes the override).
  void setDeviceOverride(const AcPlPlotConfig* config);
  const std::u16string& deviceOverride() const { return m_device; }
  bool isValidated() const { return m_validated; }

 private:
  friend class AcPlPlotInfoValidator;
  AcDbObjectId m_layout;
  std::unique_ptr<AcDbPlotSettings> m_override;
  std::u16string m_device;
  bool m_validated = false;
};

// Checks a plot information against the catalogue before it is plotted.
class KVS_HOST_API AcPlPlotInfoValidator {
 public:
  enum MatchingPolicy { kMatchDisabled = 0, kMatchEnabled = 1, kMatchEnabledCustom = 2 };
  // Only 2 (a medium the device lacks is replaced by the device's first) is taken; eInvalidInput for
  // any other, nothing changed.
  [[nodiscard]] Acad::ErrorStatus setMediaMatchingPolicy(int policy);
  int mediaMatchingPolicy() const { return m_policy; }
  // eOk and the information marked validated when its layout opens as a layout and the effective
  // device is listed and configurable; eInvalidInput otherwise.
  Acad::ErrorStatus validate(AcPlPlotInfo& info);

 private:
  int m_policy = kMatchEnabledCustom;
};

// What the engine reports of a page: the entities it plotted (the layout's and, through each viewport
// that is on, the model's inside it), set at beginPage.
class KVS_HOST_API AcPlPlotPageInfo {
 public:
  int entityCount() const { return m_entities; }
  void kvsSetEntityCount(int count) { m_entities = count; }

 private:
  int m_entities = 0;
};

// The sink an engine reports to. The host's defaults keep the cancel statuses and progress values
// they are given; a sink may override any of them. The engine asks isPlotCancelled and
// isSheetCancelled at each page.
class KVS_HOST_API AcPlPlotProgress {
 public:
  virtual ~AcPlPlotProgress();
  virtual bool isPlotCancelled() const;
  virtual void setPlotCancelStatus(int status);
  virtual int plotCancelStatus() const;
  virtual void setPlotProgressRange(int low, int high);
  virtual void getPlotProgressRange(int& low, int& high) const;
  virtual void setPlotProgressPos(int position);
  virtual int plotProgressPos() const;
  virtual bool isSheetCancelled() const;
  virtual void setSheetCancelStatus(int status);
  virtual int sheetCancelStatus() const;
  virtual void setSheetProgressRange(int low, int high);
  virtual void getSheetProgressRange(int& low, int& high) const;
  virtual void setSheetProgressPos(int position);
  virtual int sheetProgressPos() const;
  // Whether a progress window is shown (the host default: no).
  virtual bool isVisible() const;
  // Whether sheet progress is reported (yes).
  virtual bool isSheetProgressShown() const;
  // Whether a cancel button is offered (no).
  virtual bool isCancelOffered() const;
  // A status message code for the caller (0, none: false).
  virtual bool getStatusMessage(int& code) const;
  // Called while graphics are generated.
  virtual void heartbeat();

 private:
  int m_plotCancel = 0, m_sheetCancel = 0;
  int m_plotLow = 0, m_plotHigh = 0, m_plotPos = 0;
  int m_sheetLow = 0, m_sheetHigh = 0, m_sheetPos = 0;
};

// A plot job. Made by AcPlPlotFactory, ended with destroy.
class KVS_HOST_API AcPlPlotEngine {
 public:
  // Opens the job with its progress sink (may be null). Parameters are not used.
  virtual Acad::ErrorStatus beginPlot(AcPlPlotProgress* progress, const void* parameters = nullptr);
  // Opens a document of the job. ePlotPathTooLong (365) for a file name longer than the path limit
  // (260 UTF-16 units unless a test sets another) when plotting to a file; the fault point
  // "host.plot.beginDocument" answers its status. On failure no document is open and the job stays.
  virtual Acad::ErrorStatus beginDocument(AcPlPlotInfo& info, const ACHAR* documentName,
                                          const void* parameters = nullptr, int copies = 1,
                                          bool plotToFile = false, const ACHAR* fileName = nullptr);
  // Opens a page of the document: its effective settings are logged, the sink's cancel queries asked
  // (a cancelled sheet or plot adds no page) and the page's entities counted into the page info.
  virtual Acad::ErrorStatus beginPage(AcPlPlotPageInfo& pageInfo, AcPlPlotInfo& plotInfo, bool lastPage,
                                      const void* parameters = nullptr);
  virtual Acad::ErrorStatus beginGenerateGraphics(const void* parameters = nullptr);
  // Draws the page (when it was not cancelled).
  virtual Acad::ErrorStatus endGenerateGraphics(const void* parameters = nullptr);
  virtual Acad::ErrorStatus endPage(const void* parameters = nullptr);
  // Closes the document: a device that plots to a file writes its pages to the named file, replaced
  // whole (eFileAccessErr, logged, when it cannot be written); a preview writes nothing.
  virtual Acad::ErrorStatus endDocument(const void* parameters = nullptr);
  virtual Acad::ErrorStatus endPlot(const void* parameters = nullptr);
  // Deletes the engine; an open job (begun and not ended) is misuse.
  virtual void destroy();
  bool isPreview() const;

 protected:
  virtual ~AcPlPlotEngine();

 private:
  friend class AcPlPlotFactory;
  struct Job;
  explicit AcPlPlotEngine(bool preview);
  std::unique_ptr<Job> m_job;
};

// Makes plot engines. The fault point "host.plot.factory" answers its status instead (ePlotNotAllowed,
// 527, or eOk for no engine), with the engine null.
class KVS_HOST_API AcPlPlotFactory {
 public:
  static Acad::ErrorStatus createPublishEngine(AcPlPlotEngine*& engine);
  // Flags are accepted and not used.
  static Acad::ErrorStatus createPreviewEngine(AcPlPlotEngine*& engine, int flags = 0);
};
