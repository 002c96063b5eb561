// Dimension dependencies of the associative framework: a dependency on a dimension (one of its
// persistent reactors) with a body object, made together; the setting that decides whether erasing such
// a dependency erases its dimension; and the reading of a constraint dimension's text as a variable's
// name and expression. Included by Host/AcDbAssoc.h.
//
// Implementation notes:
// - The body knows its dependency and the dimension; the dependency → body link is a table of the
//   stand-in (not filed, forgotten at the host reset), read when a dependency is erased.
// - Erasing a dimension dependency erases its body always, and its dimension while the setting is on
//   (the default). deleteConstraint erases a constraint's dimension dependency that way, so the
//   dimension goes with the constraint unless the setting was cleared.
#pragma once

#include <Host/AcDbAssocCore.h>

#include <string>

// What dimension bodies share: the erase setting and the text rule.
class KVS_HOST_API AcDbAssocDimDependencyBodyBase : public AcDbObject {
 public:
  ACRX_DECLARE_MEMBERS(AcDbAssocDimDependencyBodyBase)

  AcDbObjectId dependencyId() const { return m_dependencyId; }
  AcDbObjectId dimensionId() const { return m_dimensionId; }

  // Whether erasing a dimension dependency erases its dimension (true until cleared; process-wide,
  // back to true at the host reset).
  static bool getEraseDimensionIfDependencyIsErased();
  static void setEraseDimensionIfDependencyIsErased(bool yes);

  // Our rule for a constraint dimension's text: "name=expression" gives both, spaces around each trimmed;
  // a text without "=" gives an empty name and the trimmed text as the expression. In the expression,
  // "<>" stands for the measurement written "%f" without trailing zeros (and without a trailing point),
  // as the constraint code writes a value of a dimension it cannot read; useMeasurement and isAngular are
  // accepted and not used. eInvalidInput (outputs emptied) for an empty expression, a second "=", a name
  // outside the variable name rule, or an expression outside the expression grammar (AcDbAssocVariable).
  static Acad::ErrorStatus getNameAndExpressionFromEntityText(const std::u16string& entityText, bool useMeasurement,
                                                              double measurement, bool isAngular,
                                                              std::u16string& name, std::u16string& expression);

 protected:
  friend class AcDbAssocDimDependencyBody;
  AcDbObjectId m_dependencyId;
  AcDbObjectId m_dimensionId;
};

// The body of a dependency on a dimension.
class KVS_HOST_API AcDbAssocDimDependencyBody : public AcDbAssocDimDependencyBodyBase {
 public:
  ACRX_DECLARE_MEMBERS(AcDbAssocDimDependencyBody)

  // Makes, in the dimension's database, a dependency attached to the dimension and its body. eNullObjectId
  // for a null id, the dimension's status when it does not exist, eNotThatKindOfClass for an object that
  // is no dimension; the fault "host.assoc.createAndPostToDatabase" (keyed by the dimension's id name)
  // answers its status. On failure nothing stays and both ids are null.
  static Acad::ErrorStatus createAndPostToDatabase(const AcDbObjectId& dimensionId, AcDbObjectId& dependencyId,
                                                   AcDbObjectId& bodyId);
};
