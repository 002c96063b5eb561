// The command line's drawing commands: DIMROTATED and LINE.
#include <Host/AcAp.h>
#include <Host/AcDb.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbDimensions.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcEd.h>
#include <Host/AcEdInput.h>
#include <Host/DrawingCommands.h>
#include <Host/Testing/InputTesting.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Journal.h>

#include <cmath>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

#include "docs/CommandRefusal.h"
#include "docs/DocumentList.h"
#include "editor/CommandStack.h"
#include "editor/ScriptedInput.h"
#include "editor/TypedValues.h"

namespace kvs::standin::host {

namespace {

constexpr const ACHAR* kGroup = u"HOST_DRAW";

std::u16string StatusText(Acad::ErrorStatus status) {
  return kvs::standin::FromUtf8(std::to_string(static_cast<int>(status)));
}

// Appends the entity to the space and closes it; deletes it when the space did not take it.
Acad::ErrorStatus AppendToSpace(const AcDbObjectId& spaceId, AcDbEntity* entity) {
  AcDbBlockTableRecord* space = nullptr;
  Acad::ErrorStatus status = acdbOpenObject(space, spaceId, AcDb::kForWrite);
  if (status == Acad::eOk) {
    AcDbObjectId id;
    status = space->appendAcDbEntity(id, entity);
    space->close();
  }
  if (status == Acad::eOk)
    entity->close();
  else
    delete entity;
  return status;
}

// Whether every coordinate of a, b and their sum and difference, and the distance between them, is a
// finite number: the geometry made from the two points (a measurement, a midpoint) then is too.
bool FiniteBetween(const AcGePoint3d& a, const AcGePoint3d& b) {
  for (unsigned i = 0; i < 3; ++i)
    if (!std::isfinite(a[i] + b[i]) || !std::isfinite(a[i] - b[i])) return false;
  return std::isfinite((b - a).length());
}

void DimRotated() {
  std::vector<std::u16string> words;
  for (std::u16string word; CommandStack::Instance().TakeInput(word);) words.push_back(word);
  if (words.size() != 4) {
    RefuseCommandLine(
        u"DIMROTATED: needs the two extension line points, the dimension line point (x,y or x,y,z) and the "
        u"rotation in degrees.");
    return;
  }
  AcGePoint3d points[3];
  for (int i = 0; i < 3; ++i) {
    if (ParsePoint(words[i], points[i]) == 0) {
      RefuseCommandLine(u"DIMROTATED: \"" + words[i] + u"\" is not a point (x,y or x,y,z).");
      return;
    }
  }
  double degrees = 0;
  if (!ParseReal(words[3], degrees)) {
    RefuseCommandLine(u"DIMROTATED: \"" + words[3] + u"\" is not an angle in degrees.");
    return;
  }
  if (!FiniteBetween(points[0], points[1]) || !FiniteBetween(points[0], points[2]) ||
      !FiniteBetween(points[1], points[2])) {
    RefuseCommandLine(u"DIMROTATED: the points lie too far apart: the dimension's measurement would not be a "
                      u"finite number.");
    return;
  }
  AcApDocument* document = DocumentList::Instance().Current();
  AcDbDatabase* database = document ? document->database() : nullptr;
  if (!database) {
    RefuseCommandLine(u"DIMROTATED: no drawing is open.");
    return;
  }
  auto* dimension = new AcDbRotatedDimension;
  dimension->setDatabaseDefaults(database);
  Acad::ErrorStatus status = dimension->setDimensionStyle(database->dimstyle());
  if (status == Acad::eOk) status = dimension->setXLine1Point(points[0]);
  if (status == Acad::eOk) status = dimension->setXLine2Point(points[1]);
  if (status == Acad::eOk) status = dimension->setDimLinePoint(points[2]);
  if (status == Acad::eOk) status = dimension->setRotation(degrees * std::numbers::pi / 180.0);
  if (status != Acad::eOk) {
    delete dimension;
  } else {
    status = AppendToSpace(database->currentSpaceId(), dimension);
  }
  if (status != Acad::eOk)
    RefuseCommandLine(u"DIMROTATED: cannot add the dimension (status " + StatusText(status) + u").");
}

// A point typed at the prompt, asked until one comes: a text that is no point is turned down with a
// re-prompt, as the host's other inputs turn theirs down. RTNORM with the point, RTNONE for Enter (or an
// empty answer), RTCAN for Escape.
int AskPoint(const std::u16string& prompt, const AcGePoint3d& from, AcGePoint3d& point) {
  kvs::testing::record("host.prompt", "prompt", kvs::standin::ToUtf8(prompt));
  ScriptedInput input("getPoint", prompt, {"Type", "Enter", "Escape"});
  int status = RTCAN;
  input.Run([&](const kvs::testing::ScriptEvent& event) {
    const std::string_view kind = event.kind();
    const std::u16string typed =
        kind == "Type" ? static_cast<const kvs::testing::host::Type&>(event).text : std::u16string();
    if (kind == "Escape" || typed.empty()) {
      status = kind == "Escape" ? RTCAN : RTNONE;
      return true;
    }
    if (ParsePoint(typed, point) != 0 && FiniteBetween(from, point)) {
      status = RTNORM;
      return true;
    }
    acutPrintf(u"\nInvalid point.\n");
    input.Reprompt();
    return false;
  });
  return status;
}

// LINE: a line from the first point to the next, then from there to the next, until Enter or Escape.
// Points on the command's line come first; then each is asked ("Specify next point:" again and again).
void Line() {
  AcApDocument* document = DocumentList::Instance().Current();
  AcDbDatabase* database = document ? document->database() : nullptr;
  if (!database) {
    RefuseCommandLine(u"LINE: no drawing is open.");
    return;
  }
  const auto next = [](const char16_t* prompt, const AcGePoint3d& from, AcGePoint3d& point) {
    std::u16string word;
    if (!CommandStack::Instance().TakeInput(word)) return AskPoint(prompt, from, point);
    if (ParsePoint(word, point) != 0 && FiniteBetween(from, point)) return RTNORM;
    RefuseCommandLine(u"LINE: \"" + word + u"\" is not a point (x,y or x,y,z).");
    return RTCAN;
  };
  AcGePoint3d start;
  if (next(u"Specify first point:", AcGePoint3d::kOrigin, start) != RTNORM) return;
  for (AcGePoint3d end; next(u"Specify next point:", start, end) == RTNORM; start = end) {
    auto* line = new AcDbLine(start, end);
    line->setDatabaseDefaults(database);
    if (const Acad::ErrorStatus status = AppendToSpace(database->currentSpaceId(), line); status != Acad::eOk) {
      RefuseCommandLine(u"LINE: cannot add the line (status " + StatusText(status) + u").");
      return;
    }
  }
}

}  // namespace

void addDrawingCommands() {
  CommandStack& stack = CommandStack::Instance();
  for (const CommandStack::Group& group : stack.Groups())
    if (group.name == kGroup) return;
  // Modal: the drawing is locked while the dimension is added.
  stack.Add(kGroup, u"DIMROTATED", nullptr, ACRX_CMD_MODAL, &DimRotated, nullptr, -1, nullptr, nullptr);
  stack.Add(kGroup, u"LINE", nullptr, ACRX_CMD_MODAL, &Line, nullptr, -1, nullptr, nullptr);
}

}  // namespace kvs::standin::host
