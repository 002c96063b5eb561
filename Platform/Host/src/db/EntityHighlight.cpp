// Entities' highlighting along a sub-entity path, and the base answers of the grip, explode and compound-transform queries.
#include <Host/AcDb.h>
#include <Host/AcDbSubent.h>

#include "db/ObjectAccess.h"

#include <Windows/Testing/Journal.h>

#include <string>

using kvs::standin::host::ObjectAccess;

const AcDbFullSubentPath kNullSubent;

namespace {

// "-" for the empty path, else "<id>><id>#<type>.<index>".
std::string PathText(const AcDbFullSubentPath& path) {
  const AcDbObjectIdArray& ids = path.objectIds();
  // All three parts must be empty. A path without ids but with a type or an index is still written
  // out, and its text then starts with "#".
  if (ids.isEmpty() && path.subentId().type() == AcDb::kNullSubentType && path.subentId().index() == 0) return "-";
  std::string text;
  for (int i = 0; i < ids.length(); ++i) {
    if (i) text += '>';
    text += ObjectAccess::Name(ids[i]);
  }
  // The type is written as its number: ids named A and B with type 1 and index 2 give "A>B#1.2".
  return text + "#" + std::to_string(static_cast<int>(path.subentId().type())) + "." +
         std::to_string(path.subentId().index());
}

// The journal line is the whole effect: entity, path and, if asked for, "all". No highlight state
// is kept, so highlighting twice records two lines, and unhighlight does not need an earlier
// highlight.
Acad::ErrorStatus Journal(const char* kind, const AcDbEntity& entity, const AcDbFullSubentPath& path, bool all) {
  std::string text = ObjectAccess::Name(entity);
  text += ' ';
  text += PathText(path);
  if (all) text += " all";
  kvs::testing::record("host.gfx", kind, text);
  return Acad::eOk;
}

}  // namespace

Acad::ErrorStatus AcDbEntity::highlight(const AcDbFullSubentPath& subId, bool highlightAll) const {
  return Journal("highlight", *this, subId, highlightAll);
}

Acad::ErrorStatus AcDbEntity::unhighlight(const AcDbFullSubentPath& subId, bool highlightAll) const {
  return Journal("unhighlight", *this, subId, highlightAll);
}

// Hands the caller's arrays straight to subGetGripPoints and returns its status; nothing is
// cleared here beforehand.
Acad::ErrorStatus AcDbEntity::getGripPoints(AcGePoint3dArray& gripPoints, AcDbIntArray& osnapModes,
                                            AcDbIntArray& geomIds) const {
  return subGetGripPoints(gripPoints, osnapModes, geomIds);
}

Acad::ErrorStatus AcDbEntity::explode(AcDbVoidPtrArray& entitySet) const { return kvsHostExplode(entitySet); }

// The matrix is left untouched, so callers must look at the status before using it.
Acad::ErrorStatus AcDbEntity::getCompoundObjectTransform(AcGeMatrix3d&) const { return Acad::eNotApplicable; }
