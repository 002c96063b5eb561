// The documents' input point managers and the hover pass that runs them for each scripted cursor point.
#pragma once

#include <Host/AcEdInputPointManager.h>
#include <Host/Testing/InputPointTesting.h>

#include <optional>
#include <string>
#include <vector>

class AcApDocument;

namespace kvs::standin::host {

using HoverOutcome = kvs::testing::host::HoverPass;

class InputPoints {
 public:
  // The document's manager, made on first use.
  static AcEdInputPointManager* Of(const AcApDocument* document);
  // The document is being destroyed: its manager goes.
  static void Forget(const AcApDocument* document);
  // One hover pass over the document's manager (none without a document: only the outcome is made).
  static HoverOutcome Pass(AcApDocument* document, const kvs::testing::host::Hover& hover);
  // One line per monitor, filter and forced pick left on any document.
  static std::vector<std::string> Leftovers();
};

}  // namespace kvs::standin::host
