// KvPlotHelper: the document plotter. It lists and chooses the host's plot devices, media and plot style
// sheets and plots sheets (layouts, or model-space windows through temporary layouts) into output files
// through one host plot engine per plot job; the job ends with EndPlot.
//
// Implementation notes: the members are defined in KvPlotHelper.cpp (identity, lists, choices, paper
// queries, the factory), KvPlotHelperPlot.cpp (the plot job and PlotSheet), KvPlotHelperLayouts.cpp
// (temporary layouts) and KvPlotHelperSheets.cpp (sheet windows and sheet layouts). Every operation that touches the plotter's state runs under the plot lock
// (PlotLock), which one thread may re-enter. The time of the last output file name is module-wide, so
// that files of two plot jobs made within one second never get the same time prefix.
#pragma once

#include "Plotter/KvPlotProgress.h"

#include <IKvObjects.h>
#include <KvsArray.h>
#include <KvsIds.h>

#include <Host/AcDb.h>
#include <Host/AcPl.h>

#include <cstddef>

class AcDbDatabase;

class KvPlotHelper : public IKvDocPlotter, public KvPlotProgress {
 public:
  KvPlotHelper() = default;
  // Deletes the plot configuration, then ends the plot job.
  ~KvPlotHelper() override;
  KvPlotHelper(const KvPlotHelper&) = delete;
  KvPlotHelper& operator=(const KvPlotHelper&) = delete;

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }

  // The class id answers this object (one reference added); other ids go to IKvObject.
  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  // The class id {3A1B6A23-...}.
  const IID* getTypeID() override;

  // ---- IKvDocPlotter ----
  HRESULT GetDeviceList(KvsArray<KvsStringW>& devices) override;  // 0
  // 1: DISP_E_BADINDEX, nothing changed, for a name (case-sensitive) the device list lacks.
  HRESULT SetDevice(KvsStringW device) override;
  // 2: 1 when the device must plot to a file, else 0; E_FAIL without a configuration.
  HRESULT MustPlotToFile() override;
  // 3: the device's default file extension; empty without a configuration.
  HRESULT GetFileExtension(KvsStringW& extension) override;
  HRESULT SetOutputFile(KvsStringW path) override;
  HRESULT GetMediaList(KvsArray<KvsStringW>& canonicalNames, KvsArray<KvsStringW>* localNames) override;  // 5
  HRESULT SetMedia(KvsStringW canonicalName) override;
  HRESULT GetStyleSheetList(KvsArray<KvsStringW>& styleSheets) override;
  HRESULT SetStyleSheet(KvsStringW name) override;
  // 9: the area (the window, else the extents of the space's entities) cut into windows of one sheet of
  // paper at the scale (0: the current one), row by row from its lower left corner; a leftover strip of
  // at most 1.01 % gets none, and the paper is turned when that needs fewer sheets. A paper layout
  // answers its area swollen by the scale and S_FALSE. E_FAIL for an empty area or paper without room.
  HRESULT SplitIntoSheets(KvsArray<kvsBoundBlock>& sheets, const kvsBoundBlock* window, IKvDocument* document,
                          int ignoreMargins, double scale) override;
  // 10: a change of mode ends the plot job first.
  HRESULT SetPreview(int preview) override;
  // 11: plots the layout space (a model space: the window, through a temporary layout) as one page of
  // one document of the plot job, which stays open.
  HRESULT PlotSheet(IKvDocument* document, const kvsBoundBlock* window, double scale,
                    bool originAtPaperCorner) override;
  HRESULT EndPlot() override;
  // 13, 14: of the device's medium (its default when none is set); E_UNEXPECTED without the host's
  // validator, E_FAIL when the host cannot tell.
  HRESULT GetPaperMargins(double& xMin, double& yMin, double& xMax, double& yMax) override;
  HRESULT GetPaperSize(double& width, double& height) override;
  // 15: the device's media and their paper sizes, in order; E_FAIL when there are none.
  HRESULT GetMediaSizes(KvsArray<KvsStringW>& canonicalNames, KvsArray<KvGeVector2d>& sizes) override;
  // 16: sets the sheet's layout up to plot the frame on the smallest medium that holds it (else the
  // closest), turned to the frame's orientation.
  HRESULT SetupSheetLayout(IKvDocument* sheetDocument, const WCHAR* device, const KvsArray<KvsStringW>& canonicalNames,
                           const KvsArray<KvGeVector2d>& sizes, const kvsBoundBlock& frame) override;
  // 17: the sheet of a frame: a model-space frame gets a new sheet layout of the name with a viewport
  // contour showing the frame; a paper-layout frame becomes its layout's plot window. Takes no lock.
  HRESULT CreateSheet(IKvDocument* document, const kvsBoundBlock& frame, double scale,
                      KvsStringW sheetName) override;

 private:
  // The device's configuration, made on demand; E_FAIL when the host cannot make it.
  HRESULT EnsurePlotConfig();
  // Starts the plot job when none runs.
  HRESULT EnsurePlotEngine();
  // The next output file: the path with the local time "%H-%M-%S - " before its file name, at least
  // 1.1 s after the previous one; empty for an empty path.
  KvsStringW MakeOutputFileName();
  // A new layout "kvtmp-N" of the document's drawing set up to plot the window; null on failure.
  AcDbObjectId MakeTemporaryLayout(IKvDocument* document, const kvsBoundBlock* window, double scale);
  // Deletes the layouts "kvtmp-1" ... "kvtmp-256" of the database that hold no sheet frame.
  HRESULT RemoveUnusedTemporaryLayouts(AcDbDatabase* database);
  // The paper size or margins of the device's medium through a plot settings object of the plotter's own.
  HRESULT QueryPaper(bool margins, double (&values)[4]);
  // What PutDevice writes besides the device and medium: nothing; the style sheet (when one is chosen);
  // the medium again by its canonical name (when one is chosen), then the style sheet.
  enum class DeviceExtras { kNone, kStyleSheet, kCanonicalMediumStyleSheet };
  // Writes the chosen device and medium (none: the device's own) into settings, then the extras; false at
  // the first value the host refuses (not logged), the values before it kept.
  bool PutDevice(AcDbPlotSettingsValidator* validator, AcDbPlotSettings* settings, DeviceExtras extras) const;

  KvsStringW m_device;
  KvsStringW m_media;
  KvsStringW m_outputFile;
  AcPlPlotEngine* m_engine = nullptr;
  KvsArray<AcDbObjectId> m_plottedLayouts;
  KvsArray<kvsWorkID> m_cleanedDocuments;
  KvsStringW m_styleSheet;
  bool m_preview = false;
  AcPlPlotConfig* m_config = nullptr;
};

// The plotter's factory: E_INVALIDARG for a null out argument; else a new plotter handed out as its
// IKvObject part (reference count 0: the caller takes the first), S_OK, or E_OUTOFMEMORY with a null
// output when it cannot be made.
HRESULT KvPlotHelperFactory(IKvObject** object);

// Forgets when the last output file was named, as at the module's start (for checks).
void ForgetLastPlotFileTick();

// The sheet-frame class {F000001C-0004-AAAA-AAAA-050B00000000}: frames are what "testplot" plots, and a
// temporary layout holding one is kept.
inline constexpr CLSID CLSID_KvSheetFrame = {
    0xF000001C, 0x0004, 0xAAAA, {0xAA, 0xAA, 0x05, 0x0B, 0x00, 0x00, 0x00, 0x00}};
