// The associative framework's database objects: evaluation values, compound ids, actions, networks,
// dependencies and variables. Included by Host/AcDbAssoc.h.
//
// Implementation notes:
// - Storage only: nothing is evaluated but the expressions of variables.
// - The owner → network link is a table of the stand-in (per owner id and dictionary key), not filed;
//   the top-level network of a database is the network of its named-objects dictionary.
// - The classes file their base fields only: a saved drawing reloads them empty.
// - The data below (a network's actions, an action's network, a variable's name, expression,
//   evaluator id and value, a dependency's object and flags) change only with write access and come
//   back when a transaction that fetched the object for write aborts (kvsSnapshot).
#pragma once

#include <Host/AcDb.h>
#include <Host/AcDbSubent.h>

#include <string>
#include <vector>

class AcDbAssocNetwork;

// Statuses of the associative framework (numbers of Acad::ErrorStatus).
namespace Acad {
// Status 1: what the class does not do (the base transformActionBy).
inline constexpr ErrorStatus eNotImplemented = eNotImplementedYet;
// Status 260: the geometry is in the constraint group already (callers count it as success).
inline constexpr ErrorStatus eAlreadyInGroup = static_cast<ErrorStatus>(260);
}  // namespace Acad

// A value of an associative variable or of a dynamic block's property. Type codes: 1 a real, 2 a
// 32-bit, 3 a 16-bit, 4 an 8-bit and 13 a 64-bit integer (the numeric ones), 5 a text, 6 a 2D point,
// 7 a 3D point, 0 none. The result-buffer type follows from the stored form: 1 text, 40 real, 70 16-bit
// integer, 90 32-bit integer, 280 8-bit integer, 160 64-bit integer, 5002 2D point, 5009 3D point, 0 none.
class KVS_HOST_API AcDbEvalVariant {
 public:
  enum Type : int { kNone = 0, kReal = 1, kInt32 = 2, kInt16 = 3, kInt8 = 4, kText = 5, kPoint2d = 6, kPoint3d = 7,
                    kInt64 = 13 };
  // Result-buffer types of the stored forms.
  enum ResType : int { kResNone = 0, kResText = 1, kResReal = 40, kResInt16 = 70, kResInt32 = 90, kResInt64 = 160,
                       kResInt8 = 280, kResPoint2d = 5002, kResPoint3d = 5009 };

  AcDbEvalVariant() = default;
  explicit AcDbEvalVariant(double value) : m_type(kReal), m_real(value) {}
  explicit AcDbEvalVariant(const ACHAR* text) : m_type(kText), m_text(text ? text : u"") {}
  explicit AcDbEvalVariant(const AcGePoint2d& point) : m_type(kPoint2d), m_point(point.x, point.y, 0.0) {}
  explicit AcDbEvalVariant(const AcGePoint3d& point) : m_type(kPoint3d), m_point(point) {}
  // An integer of one of the integer types (another type gives a real of the value).
  static AcDbEvalVariant integer(Type type, Adesk::Int64 value);

  Type getType() const { return m_type; }
  // The result-buffer type of the stored form.
  int restype() const;
  static bool isNumericType(int type) { return type == kReal || type == kInt32 || type == kInt16 || type == kInt8 || type == kInt64; }
  bool isNumeric() const { return isNumericType(m_type); }
  // eOk for a numeric value; eInvalidInput for text or none (value left as it was).
  Acad::ErrorStatus getValue(double& value) const;
  // The text of a text value; eInvalidInput otherwise.
  Acad::ErrorStatus getValue(std::u16string& text) const;
  // The integer of an integer value (a 64-bit one saturated); eInvalidInput otherwise.
  Acad::ErrorStatus getValue(Adesk::Int32& value) const;
  // The point of a point value of that dimension; eInvalidInput otherwise.
  Acad::ErrorStatus getValue(AcGePoint2d& point) const;
  Acad::ErrorStatus getValue(AcGePoint3d& point) const;

  bool operator==(const AcDbEvalVariant& other) const;

 private:
  Type m_type = kNone;
  double m_real = 0.0;
  Adesk::Int64 m_integer = 0;
  std::u16string m_text;
  AcGePoint3d m_point;
};

// An object reached through a path of ids; the stand-in keeps the one object (no database of its own).
class KVS_HOST_API AcDbCompoundObjectId {
 public:
  AcDbCompoundObjectId() = default;
  explicit AcDbCompoundObjectId(const AcDbObjectId& id) : m_id(id) {}
  [[nodiscard]] Acad::ErrorStatus set(const AcDbObjectId& id) {
    m_id = id;
    return Acad::eOk;
  }
  AcDbObjectId leafId() const { return m_id; }
  AcDbObjectId topId() const { return m_id; }
  bool isNull() const { return m_id.isNull(); }
  bool isValid() const { return m_id.isValid(); }

 private:
  AcDbObjectId m_id;
};

// An action of an associative network.
class KVS_HOST_API AcDbAssocAction : public AcDbObject {
 public:
  ACRX_DECLARE_MEMBERS(AcDbAssocAction)
  // The network that lists the action (its owner when the network owns it); null when none.
  AcDbObjectId owningNetwork() const;
  // Moves what the action keeps by the matrix: eNotImplemented here.
  virtual Acad::ErrorStatus transformActionBy(const AcGeMatrix3d& transform);

  std::function<void()> kvsSnapshot() override;

 private:
  friend class AcDbAssocNetwork;
  AcDbObjectId m_owningNetwork;
};

// An ordered list of actions of one database.
class KVS_HOST_API AcDbAssocNetwork : public AcDbAssocAction {
 public:
  ACRX_DECLARE_MEMBERS(AcDbAssocNetwork)

  // The network of the owner under the dictionary key (null or "" the default one). A null, stale or
  // erased owner gives the null id whatever is asked; without a network the null id unless creation
  // is asked. A new network is resident in the owner's database with the owner as its owner and,
  // when asked, is an action of the database's top-level network (listed there, not owned by it). A
  // network that was erased or undone counts as none. Null when a step of the creation fails (what was
  // made is erased).
  static AcDbObjectId getInstanceFromObject(const AcDbObjectId& owner, bool createIfDoesNotExist,
                                            bool addToTopLevelNetwork = true, const ACHAR* dictionaryKey = u"");
  // The database's top-level network (made when missing and asked for).
  static AcDbObjectId getInstanceFromDatabase(AcDbDatabase* database, bool createIfDoesNotExist,
                                              const ACHAR* dictionaryKey = u"");

  // Appends the action and makes this network its owning network (its owner too when ownsAction).
  // Needs this network open for write (eNotOpenForWrite). The action is written through the open its
  // maker still holds for write, else opened for write and closed here (that open's status is
  // answered: 82 while someone reads it). eNullObjectId for a null id, eNotThatKindOfClass for an
  // object that is no action, eInvalidInput for an action of another database or one another network
  // lists already, eDuplicateRecordName for a variable whose name a variable of this
  // network holds; eAlreadyInDb when this network lists it already.
  Acad::ErrorStatus addAction(const AcDbObjectId& actionId, bool ownsAction);
  // The actions in the order added; erased ones stay listed.
  const AcDbObjectIdArray& getActions() const;
  // Stand-in access to the list without an open (the host's own reads of a network it does not open).
  const AcDbObjectIdArray& kvsActions() const { return m_actions; }

  std::function<void()> kvsSnapshot() override;

 private:
  AcDbObjectIdArray m_actions;
};

// A link from an action to an object it depends on. While the dependency is attached and not erased it
// is one of that object's persistent reactors (added and removed without opening the object, journaled
// to "host.reactors").
class KVS_HOST_API AcDbAssocDependency : public AcDbObject {
 public:
  ACRX_DECLARE_MEMBERS(AcDbAssocDependency)
  AcDbObjectId dependentOnObject() const { return m_dependentOn; }
  // Attaches to the object (needs write access; eNullObjectId for a null id, eWasErased for an erased
  // object); the previous object's reactor goes.
  Acad::ErrorStatus attachToObject(const AcDbCompoundObjectId& compoundId);
  Acad::ErrorStatus detachFromObject();
  bool isReadDependency() const { return m_read; }
  bool isWriteDependency() const { return m_write; }
  // Both true for a new dependency.
  void setIsReadDependency(bool yes);
  void setIsWriteDependency(bool yes);
  // Brings the object up to date: nothing here, eOk.
  virtual Acad::ErrorStatus updateDependentOnObject();

  std::function<void()> kvsSnapshot() override;

 protected:
  Acad::ErrorStatus subErase(bool erasing) override;

 private:
  AcDbObjectId m_dependentOn;
  bool m_read = true;
  bool m_write = true;
};

// A persistent sub-entity id: the sub-entity id it was made for.
class KVS_HOST_API AcDbAssocPersSubentId : public AcRxObject {
 public:
  ACRX_DECLARE_MEMBERS(AcDbAssocPersSubentId)
  AcDbAssocPersSubentId() = default;
  explicit AcDbAssocPersSubentId(const AcDbSubentId& subentId) : m_subentId(subentId) {}
  AcDbSubentId subentId() const { return m_subentId; }
  AcDb::SubentType subentType() const { return m_subentId.type(); }

 private:
  AcDbSubentId m_subentId;
};

// A dependency on one sub-entity of an entity (made by a constraint group for a node of its geometry).
class KVS_HOST_API AcDbAssocGeomDependency : public AcDbAssocDependency {
 public:
  ACRX_DECLARE_MEMBERS(AcDbAssocGeomDependency)
  ~AcDbAssocGeomDependency() override;
  // Null while none is set.
  const AcDbAssocPersSubentId* persistentSubentId() const { return m_pPersSubentId; }
  // Sets the sub-entity (needs write access).
  [[nodiscard]] Acad::ErrorStatus setSubentity(const AcDbSubentId& subentId);
  // The sub-entity ids the persistent one stands for now: the one it was made for.
  Acad::ErrorStatus getTransientSubentIds(AcArray<AcDbSubentId>& subentIds) const;

  std::function<void()> kvsSnapshot() override;

 private:
  AcDbAssocPersSubentId* m_pPersSubentId = nullptr;
};

// A dependency on a value (of a variable).
class KVS_HOST_API AcDbAssocValueDependency : public AcDbAssocDependency {
 public:
  ACRX_DECLARE_MEMBERS(AcDbAssocValueDependency)
};

// A named value of a network, with an optional expression over the other variables of that network.
//
// Names: an ASCII letter or "_" first, then ASCII letters, digits and "_", at most 100 characters;
// unique in the variable's network, compared case-sensitively (as the expressions read them).
//
// Expressions: numbers ("12", "12.5", "1e-3"), the names of variables of the same network, + - * /,
// signs in front of an operand (repeated signs are allowed: "--3" is 3, "- -3" too, "-+3" is -3), and
// parentheses; spaces between. The stored expression stays as given. Nothing else: no powers,
// comparisons, logic, conditionals, assignment, commas, strings, functions or constants ("sqrt(4)",
// "_pi" are refused), and no number glued to a name ("5e" is refused). Numbers use "." as decimal
// point whatever the locale.
class KVS_HOST_API AcDbAssocVariable : public AcDbAssocAction {
 public:
  ACRX_DECLARE_MEMBERS(AcDbAssocVariable)

  const ACHAR* name() const { return m_name.c_str(); }
  const ACHAR* expression() const { return m_expression.c_str(); }
  const ACHAR* evaluatorId() const { return m_evaluatorId.c_str(); }
  const AcDbEvalVariant& value() const { return m_value; }

  // Needs write access. eInvalidInput for a malformed name, eDuplicateRecordName for a name another
  // variable of the owning network holds. updateReferencingExpressions is accepted and not used.
  [[nodiscard]] Acad::ErrorStatus setName(const ACHAR* name, bool updateReferencingExpressions);
  // Parses and stores the expression with the evaluator id; the empty expression clears it. Refused
  // (eInvalidInput, errorMessage our text, the variable unchanged): a text outside the grammar, a name
  // that is no variable of the same network, and, when checkCyclicalDependencies is set, a cycle
  // (the expression reaching this variable through the other variables' expressions). Nothing is
  // evaluated; updateDependents and silentMode are accepted and not used.
  [[nodiscard]] Acad::ErrorStatus setExpression(const ACHAR* expression, const ACHAR* evaluatorId, bool checkCyclicalDependencies,
                                  bool updateDependents, std::u16string& errorMessage, bool silentMode = false);
  [[nodiscard]] Acad::ErrorStatus setExpression(const ACHAR* expression, const ACHAR* evaluatorId, bool checkCyclicalDependencies,
                                  bool updateDependents);
  [[nodiscard]] Acad::ErrorStatus setEvaluatorId(const ACHAR* evaluatorId);
  // Needs write access; any value is kept as given.
  [[nodiscard]] Acad::ErrorStatus setValue(const AcDbEvalVariant& value);
  // The expression computed from the current values of the variables it names (read without opening
  // them); the stored value without an expression. eInvalidInput for an unknown name, a variable
  // without a numeric value, a result that is not finite (a division by zero), or a text that no
  // longer parses; the message says which.
  Acad::ErrorStatus evaluateExpression(AcDbEvalVariant& value) const;
  Acad::ErrorStatus evaluateExpression(AcDbEvalVariant& value, std::u16string& errorMessage) const;

  std::function<void()> kvsSnapshot() override;

  // The name rule above.
  static bool isValidName(const std::u16string& name);

 private:
  std::u16string m_name;
  std::u16string m_expression;
  std::u16string m_evaluatorId;
  AcDbEvalVariant m_value;
};

// The evaluation callback a network evaluation would call; nothing evaluates here.
class KVS_HOST_API AcDbAssocEvaluationCallback {
 public:
  AcDbAssocEvaluationCallback() = default;
  virtual ~AcDbAssocEvaluationCallback() = default;
  AcDbAssocEvaluationCallback(const AcDbAssocEvaluationCallback&) = delete;
  AcDbAssocEvaluationCallback& operator=(const AcDbAssocEvaluationCallback&) = delete;
  virtual void beginActionEvaluation(AcDbAssocAction* /*action*/) {}
  virtual void endActionEvaluation(AcDbAssocAction* /*action*/) {}
  virtual bool cancelActionEvaluation() { return false; }
};
