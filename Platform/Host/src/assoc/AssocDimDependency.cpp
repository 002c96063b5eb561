// Dimension dependencies: the dependency and body made together, the erase-dimension setting, and the
// constraint dimension text rule.
#include <Host/AcDbAssoc.h>
#include <Host/AcDbDimensions.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Testing.h>

#include "assoc/AssocSupport.h"
#include "assoc/ExpressionEvaluator.h"
#include "db/ObjectAccess.h"
#include "module/HostReset.h"
#include "rx/HostClass.h"
#include "tables/HostNames.h"

#include <cstdio>
#include <map>

using kvs::standin::host::ObjectAccess;
namespace assoc = kvs::standin::host::assoc;

// Creates a dimension dependency with its body, and remembers the pair in a process-wide table
// from dependency id to body id. When a dependency is erased, that table leads to its body and,
// while the setting is on, to the dimension. Separately, the text of a constraint dimension is
// split into a name and an expression, with the measurement put in for its placeholder.
KVS_HOST_DEFINE_CLASS(AcDbAssocDimDependencyBodyBase, AcDbObject, u"ACDBASSOCDIMDEPENDENCYBODYBASE")
KVS_HOST_DEFINE_CLASS(AcDbAssocDimDependencyBody, AcDbAssocDimDependencyBodyBase, u"ACDBASSOCDIMDEPENDENCYBODY")

namespace {

// Entries stay after an erase, so a dependency that is unerased and erased again still finds its
// body.
struct DimDependencyState {
  bool eraseDimension = true;
  std::map<AcDbObjectId, AcDbObjectId> bodyOfDependency;
};

// The initializer runs once, so the reset is registered at most once, and only if testing is
// active at that first call. The reset assigns into the same object, which keeps references to it
// valid.
DimDependencyState& State() {
  static auto* state = [] {
    auto* made = new DimDependencyState();
    kvs::standin::host::EnsureReset();
    if (kvs::testing::active())
      kvs::testing::registerReset(kvs::testing::ResetOrder::Host, "host.assoc.dimdependency",
                                  [made] { *made = DimDependencyState(); });
    return made;
  }();
  return *state;
}

// Strips spaces only; tabs and other white space stay. " d1 " gives "d1", and a text of spaces
// alone gives an empty one.
std::u16string Trimmed(const std::u16string& text) {
  const std::size_t first = text.find_first_not_of(u' ');
  if (first == std::u16string::npos) return {};
  const std::size_t last = text.find_last_not_of(u' ');
  return text.substr(first, last - first + 1);
}

// The measurement as "%f" without trailing zeros or a trailing point.
std::u16string MeasurementText(double measurement) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%f", measurement);
  std::string text = buffer;
  // 2.5 prints as "2.500000" and ends as "2.5"; 10 prints as "10.000000", is cut to "10." and then
  // to "10". The point stops the loop, which keeps the zero of the 10.
  if (text.find('.') != std::string::npos) {
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
  }
  return std::u16string(text.begin(), text.end());
}

}  // namespace

namespace kvs::standin::host::assoc {

// Erasing a dimension dependency: its body goes, and its dimension while the setting is on.
void EraseDimensionBodyOf(const AcDbObjectId& dependencyId) {
  const auto found = State().bodyOfDependency.find(dependencyId);
  if (found == State().bodyOfDependency.end()) return;
  const AcDbObjectId bodyId = found->second;
  const auto* body = AcDbAssocDimDependencyBodyBase::cast(Peek(bodyId));
  // Read before the body is erased, because Peek answers null for an erased object. If the body is
  // gone already, the id stays null and SetErased leaves the dimension as it is.
  const AcDbObjectId dimensionId = body ? body->dimensionId() : AcDbObjectId();
  SetErased(bodyId, true);
  if (State().eraseDimension) SetErased(dimensionId, true);
}

}  // namespace kvs::standin::host::assoc

bool AcDbAssocDimDependencyBodyBase::getEraseDimensionIfDependencyIsErased() { return State().eraseDimension; }

void AcDbAssocDimDependencyBodyBase::setEraseDimensionIfDependencyIsErased(bool yes) { State().eraseDimension = yes; }

Acad::ErrorStatus AcDbAssocDimDependencyBodyBase::getNameAndExpressionFromEntityText(
    const std::u16string& entityText, bool, double measurement, bool, std::u16string& name,
    std::u16string& expression) {
  // Both results are emptied first and filled only at the end, so a refused text leaves them
  // empty.
  name.clear();
  expression.clear();
  std::u16string namePart, expressionPart;
  const std::size_t equals = entityText.find(u'=');
  if (equals == std::u16string::npos) {
    expressionPart = Trimmed(entityText);
  } else {
    // One equals sign at most: "d1=a=b" is refused. A text without one is all expression and gives
    // an empty name.
    if (entityText.find(u'=', equals + 1) != std::u16string::npos) return Acad::eInvalidInput;
    namePart = Trimmed(entityText.substr(0, equals));
    expressionPart = Trimmed(entityText.substr(equals + 1));
    if (!AcDbAssocVariable::isValidName(namePart)) return Acad::eInvalidInput;
  }
  // With a measurement of 2.5, "d1 = <> * 2" gives the name "d1" and the expression "2.5 * 2". The
  // search goes on behind the inserted value.
  for (std::size_t at = expressionPart.find(u"<>"); at != std::u16string::npos; at = expressionPart.find(u"<>", at)) {
    const std::u16string value = MeasurementText(measurement);
    expressionPart.replace(at, 2, value);
    at += value.size();
  }
  if (expressionPart.empty() || !assoc::ParseExpression(expressionPart).ok) return Acad::eInvalidInput;
  name = namePart;
  expression = expressionPart;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbAssocDimDependencyBody::createAndPostToDatabase(const AcDbObjectId& dimensionId,
                                                                      AcDbObjectId& dependencyId,
                                                                      AcDbObjectId& bodyId) {
  dependencyId.setNull();
  bodyId.setNull();
  if (dimensionId.isNull()) return Acad::eNullObjectId;
  if (const Acad::ErrorStatus status = ObjectAccess::CheckExists(dimensionId, false); status != Acad::eOk)
    return status;
  AcDbObject* dimension = assoc::Peek(dimensionId);
  if (!AcDbDimension::cast(dimension)) return Acad::eNotThatKindOfClass;
  // The injected fault is asked for before anything is made, so it leaves no objects behind.
  if (auto injected = kvs::testing::faults().check("host.assoc.createAndPostToDatabase", ObjectAccess::Name(dimensionId)))
    return kvs::standin::host::InjectedStatus(*injected);
  AcDbDatabase* database = dimension->database();

  auto* dependency = new AcDbAssocDependency();
  AcDbObjectId newDependencyId;
  if (Acad::ErrorStatus status = database->addAcDbObject(newDependencyId, dependency); status != Acad::eOk) {
    // The database has not taken the object, so it is deleted here; once added, later failures
    // erase it instead.
    delete dependency;
    return status;
  }
  AcDbCompoundObjectId compound;
  compound.set(dimensionId);
  Acad::ErrorStatus status = dependency->attachToObject(compound);
  // Closed before the status is looked at, so both outcomes leave it closed.
  dependency->close();
  if (status != Acad::eOk) {
    assoc::SetErased(newDependencyId, true);
    return status;
  }
  auto* body = new AcDbAssocDimDependencyBody();
  body->m_dependencyId = newDependencyId;
  body->m_dimensionId = dimensionId;
  AcDbObjectId newBodyId;
  status = database->addAcDbObject(newBodyId, body);
  if (status != Acad::eOk) {
    delete body;
    // The pair is not in the table yet, so erasing the dependency here finds no body and leaves
    // the caller's dimension alone, even while the erase setting is on.
    assoc::SetErased(newDependencyId, true);
    return status;
  }
  body->setOwnerId(newDependencyId);
  body->close();
  // Recorded only after both objects are in the database, so a failed creation leaves no entry.
  State().bodyOfDependency[newDependencyId] = newBodyId;
  dependencyId = newDependencyId;
  bodyId = newBodyId;
  return Acad::eOk;
}
