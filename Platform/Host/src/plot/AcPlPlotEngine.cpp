// The plot engine: the job's state machine, its log on "host.plot", and the PDF document it writes;
// and the factory that makes engines.
#include <Host/AcPl.h>

#include <Windows/FileReplace.h>
#include <Windows/Kernel.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include "plot/PlotCatalogue.h"
#include "plot/PlotPage.h"
#include "plot/PlotState.h"

#include <cstring>
#include <initializer_list>
#include <optional>
#include <vector>

using namespace kvs::standin::host;

// Named (not anonymous): the engine's job, a class of the host library, holds a step.
namespace kvs::standin::host::plot {

// A full run goes Idle, Plot, Document, Page, Generating, Generated, then back to Document at
// endPage, to Plot at endDocument and to Ended at endPlot. Further pages and documents repeat the
// inner part.
enum class Step { Idle, Plot, Document, Page, Generating, Generated, Ended };

}  // namespace kvs::standin::host::plot

namespace {

using kvs::standin::host::plot::Step;

// Used in misuse messages. It names the call that enters the current step, which need not be the
// last one made: after a successful endPage the step is Document again, so the text says
// "beginDocument".
const char* Name(Step step) {
  switch (step) {
    case Step::Idle: return "a new engine";
    case Step::Plot: return "beginPlot";
    case Step::Document: return "beginDocument";
    case Step::Page: return "beginPage";
    case Step::Generating: return "beginGenerateGraphics";
    case Step::Generated: return "endGenerateGraphics";
    case Step::Ended: return "endPlot";
  }
  return "?";
}

void Log(std::string kind, std::string text = {}) { kvs::testing::record("host.plot", std::move(kind), std::move(text)); }

}  // namespace

struct AcPlPlotEngine::Job {
  bool preview = false;
  Step step = Step::Idle;
  AcPlPlotProgress* progress = nullptr;
  std::u16string documentName, fileName;
  bool toFile = false;
  int copies = 1;
  // Pages drawn so far, kept in memory until endDocument paints them into one PDF.
  std::vector<gi::PdfPage> pages;
  // plotCancelled stays set until the next beginPlot, while sheetCancelled is asked afresh at each
  // beginPage.
  bool plotCancelled = false, sheetCancelled = false;
  // A step of the page was refused: the page and its document may be ended from where it stopped, and
  // the document writes no file.
  bool refused = false;
  // Settings of the latest page; endDocument takes the device from here, so with several pages the
  // last one decides.
  plot::PageSettings page;

  // The step must be one of those allowed (misuse otherwise); it then becomes `next`.
  void Advance(const char* operation, std::initializer_list<Step> allowed, Step next) {
    Check(operation, allowed);
    step = next;
  }

  void Check(const char* operation, std::initializer_list<Step> allowed) const {
    for (Step s : allowed)
      if (s == step) return;
    kvs::testing::misuse(std::string("AcPlPlotEngine::") + operation + " after " + Name(step));
  }

  // The fault point "host.plot.<operation>": its status, logged, with the step left as it was.
  std::optional<Acad::ErrorStatus> Refusal(const char* operation) {
    const auto status = kvs::testing::faults().check(std::string("host.plot.") + operation);
    if (!status) return std::nullopt;
    // Widens the steps that endPage and endDocument accept, so the caller can still close the job
    // down.
    refused = true;
    Log(operation, "refused " + std::to_string(*status));
    return static_cast<Acad::ErrorStatus>(*status);
  }
};

AcPlPlotEngine::AcPlPlotEngine(bool preview) : m_job(std::make_unique<Job>()) {
  m_job->preview = preview;
  // Balanced by the decrement in destroy(), not by the destructor.
  ++plot::State().engines;
}

AcPlPlotEngine::~AcPlPlotEngine() = default;

bool AcPlPlotEngine::isPreview() const { return m_job->preview; }

Acad::ErrorStatus AcPlPlotEngine::beginPlot(AcPlPlotProgress* progress, const void* /*parameters*/) {
  // Ended is accepted too, so one engine can run several plots in turn.
  m_job->Advance("beginPlot", {Step::Idle, Step::Ended}, Step::Plot);
  m_job->progress = progress;
  m_job->plotCancelled = false;
  if (progress) progress->setPlotProgressRange(0, 100);
  Log("beginPlot", m_job->preview ? "preview" : "publish");
  return Acad::eOk;
}

Acad::ErrorStatus AcPlPlotEngine::beginDocument(AcPlPlotInfo& /*info*/, const ACHAR* documentName,
                                                const void* /*parameters*/, int copies, bool plotToFile,
                                                const ACHAR* fileName) {
  if (m_job->step != Step::Plot)
    kvs::testing::misuse(std::string("AcPlPlotEngine::beginDocument after ") + Name(m_job->step));
  // A file name given without plotToFile is dropped here, so neither the path limit nor
  // endDocument sees it.
  const std::u16string file = plotToFile && fileName ? fileName : u"";
  const std::string text = kvs::testing::text(documentName ? documentName : u"") + " copies=" +
                           std::to_string(copies) + " toFile=" + (plotToFile ? "1" : "0") +
                           " file=" + kvs::testing::text(file);
  // The limit counts UTF-16 units, and a negative one is taken as 0: with a limit of 10, a name of
  // 10 units passes and one of 11 is refused. Both refusals leave the step at Plot, so the caller
  // may try again or go on to endPlot.
  if (file.size() > static_cast<std::size_t>(std::max(0, plot::State().pathLimit))) {
    Log("beginDocument", text + " refused " + std::to_string(Acad::ePlotPathTooLong));
    return Acad::ePlotPathTooLong;
  }
  if (const auto status = kvs::testing::faults().check("host.plot.beginDocument")) {
    Log("beginDocument", text + " refused " + std::to_string(*status));
    return static_cast<Acad::ErrorStatus>(*status);
  }
  m_job->step = Step::Document;
  m_job->documentName = documentName ? documentName : u"";
  m_job->fileName = file;
  m_job->toFile = plotToFile;
  m_job->copies = copies;
  m_job->pages.clear();
  Log("beginDocument", text);
  return Acad::eOk;
}

Acad::ErrorStatus AcPlPlotEngine::beginPage(AcPlPlotPageInfo& pageInfo, AcPlPlotInfo& plotInfo, bool lastPage,
                                            const void* /*parameters*/) {
  if (m_job->step != Step::Document)
    kvs::testing::misuse(std::string("AcPlPlotEngine::beginPage after ") + Name(m_job->step));
  // The settings are worked out before the step moves, so a refused page leaves the job at
  // Document.
  if (Acad::ErrorStatus status = plot::EffectiveSettings(plotInfo, m_job->page); status != Acad::eOk) {
    Log("beginPage", "refused " + std::to_string(status));
    return status;
  }
  m_job->step = Step::Page;
  m_job->refused = false;
  AcPlPlotProgress* progress = m_job->progress;
  // A plot once cancelled stays so for later pages without asking the progress object again.
  m_job->plotCancelled = m_job->plotCancelled || (progress && progress->isPlotCancelled());
  m_job->sheetCancelled = progress && progress->isSheetCancelled();
  if (progress) {
    progress->setSheetProgressRange(0, 100);
    progress->setSheetProgressPos(0);
  }
  // Stored before the log text is built, which reads the count back through entityCount().
  pageInfo.kvsSetEntityCount(plot::CountEntities(m_job->page));
  std::string text = plot::Dump(m_job->page) + " file=" + kvs::testing::text(m_job->fileName) +
                     " copies=" + std::to_string(m_job->copies) + " entities=" +
                     std::to_string(pageInfo.entityCount()) + " last=" + (lastPage ? "1" : "0");
  if (m_job->plotCancelled) text += " plotCancelled";
  else if (m_job->sheetCancelled) text += " sheetCancelled";
  Log("beginPage", text);
  return Acad::eOk;
}

Acad::ErrorStatus AcPlPlotEngine::beginGenerateGraphics(const void* /*parameters*/) {
  // The call order is checked before the fault point, and the step moves only after both, so a
  // refused call leaves the job at Page.
  m_job->Check("beginGenerateGraphics", {Step::Page});
  if (const auto status = m_job->Refusal("beginGenerateGraphics")) return *status;
  m_job->step = Step::Generating;
  Log("beginGenerateGraphics");
  return Acad::eOk;
}

Acad::ErrorStatus AcPlPlotEngine::endGenerateGraphics(const void* /*parameters*/) {
  m_job->Check("endGenerateGraphics", {Step::Generating});
  if (const auto status = m_job->Refusal("endGenerateGraphics")) return *status;
  m_job->step = Step::Generated;
  if (m_job->progress) m_job->progress->heartbeat();
  // Previews and cancelled pages take the same steps but draw nothing. A page that cannot be drawn
  // is logged and left out, and the call still returns eOk.
  if (!m_job->preview && !m_job->plotCancelled && !m_job->sheetCancelled) {
    gi::PdfPage page;
    std::string error;
    if (plot::DrawPage(m_job->page, page, error)) m_job->pages.push_back(std::move(page));
    else Log("endGenerateGraphics", "no page: " + error);
  }
  Log("endGenerateGraphics");
  return Acad::eOk;
}

Acad::ErrorStatus AcPlPlotEngine::endPage(const void* /*parameters*/) {
  // After a refusal the page may be ended from wherever it stopped; otherwise its graphics must
  // have been generated.
  if (m_job->refused)
    m_job->Check("endPage", {Step::Page, Step::Generating, Step::Generated});
  else
    m_job->Check("endPage", {Step::Generated});
  if (const auto status = m_job->Refusal("endPage")) return *status;
  m_job->step = Step::Document;
  if (m_job->progress) m_job->progress->setSheetProgressPos(100);
  Log("endPage");
  return Acad::eOk;
}

Acad::ErrorStatus AcPlPlotEngine::endDocument(const void* /*parameters*/) {
  // The step moves to Plot before anything is written, so endPlot can follow even when the file
  // fails with eFileAccessErr.
  if (m_job->refused)
    m_job->Advance("endDocument", {Step::Document, Step::Page, Step::Generating, Step::Generated},
                   Step::Plot);
  else
    m_job->Advance("endDocument", {Step::Document}, Step::Plot);
  Job& job = *m_job;
  // Taken out of the job, so these pages cannot reach the next document whichever way this call
  // returns.
  std::vector<gi::PdfPage> pages = std::move(job.pages);
  job.pages.clear();
  if (job.refused) pages.clear();
  job.refused = false;
  const plot::Device* device = plot::FindDevice(job.page.device);
  // Having nothing to write is not an error: the reason may be a preview, a cancelled plot, no
  // file name, a device that cannot plot to file or no drawn pages.
  if (job.preview || job.plotCancelled || job.fileName.empty() || !device || device->plotToFile == 0 ||
      pages.empty()) {
    Log("endDocument", "no file");
    return Acad::eOk;
  }
  std::string bytes, error;
  const auto path = kvs::standin::ToPosixPath(job.fileName);
  const std::string title = kvs::standin::ToUtf8(job.documentName);
  // Evaluated left to right: the PDF is built in memory first and the file replaced last, so a
  // failed paint does not touch an existing file.
  if (!path || !gi::PaintPdf(pages, title, bytes, error) || !kvs::standin::ReplaceFileBytes(*path, bytes)) {
    // The replacement's error number is asked for only when the painter gave no text and the path
    // could be translated; 0 adds no reason to the log.
    if (const int reason = error.empty() && path ? kvs::standin::TakeReplaceError() : 0)
      error = std::strerror(reason);
    Log("endDocument", "cannot write " + kvs::testing::text(job.fileName) + (error.empty() ? "" : ": " + error));
    return Acad::eFileAccessErr;
  }
  Log("endDocument", "wrote " + std::to_string(pages.size()) + " page(s) to " + kvs::testing::text(job.fileName));
  return Acad::eOk;
}

Acad::ErrorStatus AcPlPlotEngine::endPlot(const void* /*parameters*/) {
  m_job->Advance("endPlot", {Step::Plot}, Step::Ended);
  if (m_job->progress) m_job->progress->setPlotProgressPos(100);
  // Forgotten here so that nothing in the engine calls the progress object once the plot is over.
  m_job->progress = nullptr;
  Log("endPlot");
  return Acad::eOk;
}

void AcPlPlotEngine::destroy() {
  // Destroying an engine in the middle of a job is reported, but still carried out.
  if (m_job->step != Step::Idle && m_job->step != Step::Ended)
    kvs::testing::logMisuse(std::string("AcPlPlotEngine::destroy after ") + Name(m_job->step));
  Log("destroy");
  --plot::State().engines;
  delete this;
}

namespace {

Acad::ErrorStatus Make(AcPlPlotEngine*& engine, bool preview, AcPlPlotEngine* (*make)(bool)) {
  // Cleared first, so a refused call hands back null along with its status.
  engine = nullptr;
  if (const auto status = kvs::testing::faults().check("host.plot.factory")) {
    Log(preview ? "createPreviewEngine" : "createPublishEngine", "refused " + std::to_string(*status));
    return static_cast<Acad::ErrorStatus>(*status);
  }
  engine = make(preview);
  Log(preview ? "createPreviewEngine" : "createPublishEngine");
  return Acad::eOk;
}

}  // namespace

Acad::ErrorStatus AcPlPlotFactory::createPublishEngine(AcPlPlotEngine*& engine) {
  return Make(engine, false, [](bool preview) { return new AcPlPlotEngine(preview); });
}

Acad::ErrorStatus AcPlPlotFactory::createPreviewEngine(AcPlPlotEngine*& engine, int /*flags*/) {
  return Make(engine, true, [](bool preview) { return new AcPlPlotEngine(preview); });
}
