// The command line's drawing commands: DIMROTATED.
#include <Host/AcAp.h>
#include <Host/AcDb.h>
#include <Host/AcDbDimensions.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcEd.h>
#include <Host/DrawingCommands.h>
#include <Windows/Strings.h>

#include <numbers>
#include <string>
#include <vector>

#include "docs/CommandRefusal.h"
#include "docs/DocumentList.h"
#include "editor/CommandStack.h"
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

}  // namespace

void addDrawingCommands() {
  CommandStack& stack = CommandStack::Instance();
  for (const CommandStack::Group& group : stack.Groups())
    if (group.name == kGroup) return;
  // Modal: the drawing is locked while the dimension is added.
  stack.Add(kGroup, u"DIMROTATED", nullptr, ACRX_CMD_MODAL, &DimRotated, nullptr, -1, nullptr, nullptr);
}

}  // namespace kvs::standin::host
