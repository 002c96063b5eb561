// The host's run-time classes: the root object, class descriptors, dictionaries and the abort hook.
//
// Implementation notes:
// - Every class is an AcRxClass in the class dictionary ("ClassDictionary" of the system registry).
//   The host's own classes are linked to their parents from the start; a class made with newAcRxClass
//   is linked only at the next acrxBuildClassHierarchy, until then it is a root of its own.
// - Registering a name another class holds calls acrx_abort("Class mismatch"), which throws AcRxAbort.
// - deleteAcRxClass moves the class to a graveyard (never freed); any later use of it is misuse.
// - Objects made with new come from the host heap (null when that fails, the constructor then does not
//   run). Class names compare case-sensitively.
// - Registrations, removals, rebuilds and aborts are journaled to "host.classes".
// - The host layer defines its own classes with the private header src/rx/HostClass.h
//   (KVS_HOST_DEFINE_CLASS after ACRX_DECLARE_MEMBERS in the class).
#pragma once

#include <Host/AcBase.h>

#include <cstddef>
#include <exception>
#include <string>

class AcRxClass;

// The root of every run-time object.
class KVS_HOST_API AcRxObject {
 public:
  AcRxObject() = default;
  virtual ~AcRxObject();

  static void* operator new(std::size_t size) noexcept;
  static void operator delete(void* block) noexcept;
  // Placement forms, for objects built in storage the caller owns.
  static void* operator new(std::size_t, void* where) noexcept { return where; }
  static void operator delete(void*, void*) noexcept {}

  // The class "AcRxObject".
  static AcRxClass* desc();
  // The object when it is non-null (the root class holds every object).
  static AcRxObject* cast(const AcRxObject* object) { return const_cast<AcRxObject*>(object); }
  // The object's class.
  virtual AcRxClass* isA() const;
  // True when the object's class is the given class or derives from it (null: false).
  bool isKindOf(const AcRxClass* aClass) const;
  // The protocol extension of the given class attached to the object's class or the nearest ancestor
  // that has one; null when none.
  AcRxObject* queryX(const AcRxClass* protocolClass) const;
  // As queryX.
  AcRxObject* x(const AcRxClass* protocolClass) const { return queryX(protocolClass); }

  // A new object of the same class made by its pseudo-constructor, then copyFrom(this); null when the
  // class has none or the copy fails.
  virtual AcRxObject* clone() const;
  // The root copies nothing: eOk when other is of this object's class, eNotApplicable otherwise.
  [[nodiscard]] virtual Acad::ErrorStatus copyFrom(const AcRxObject* other);
  // Identity.
  virtual bool isEqualTo(const AcRxObject* other) const { return other == this; }
};

// Declares the run-time members of a class derived from AcRxObject: isA, desc and cast. The class's
// source defines isA and desc (for example with ACRX_NO_CONS_DEFINE_MEMBERS or by hand).
#define ACRX_DECLARE_MEMBERS(CLASS)                                                          \
  AcRxClass* isA() const override;                                                           \
  static AcRxClass* desc();                                                                  \
  static CLASS* cast(const AcRxObject* object) {                                             \
    return object && object->isKindOf(CLASS::desc())                                         \
               ? const_cast<CLASS*>(static_cast<const CLASS*>(object))                       \
               : nullptr;                                                                    \
  }

// Defines isA and desc of a class declared with ACRX_DECLARE_MEMBERS: desc looks the class up by name
// in the class dictionary and keeps a non-null answer.
#define ACRX_DEFINE_MEMBERS_BY_NAME(CLASS)                                                   \
  AcRxClass* CLASS::isA() const { return CLASS::desc(); }                                    \
  AcRxClass* CLASS::desc() {                                                                 \
    static AcRxClass* cached = nullptr;                                                      \
    if (!cached) cached = acrxFindAcRxClass(u## #CLASS);                                     \
    return cached;                                                                           \
  }

// A parameterless pseudo-constructor: a new object of its class, or null.
using AcRxPseudoConstructor = AcRxObject* (*)();
// Called when an application name changes when saving; kept, never called by the stand-in.
using AppNameChangeFuncPtr = void (*)(const AcRxClass* aClass, ACHAR*& newAppName, int saveVersion);

// A class descriptor.
class KVS_HOST_API AcRxClass : public AcRxObject {
 public:
  ~AcRxClass() override;
  static AcRxClass* desc();
  static AcRxClass* cast(const AcRxObject* object);
  AcRxClass* isA() const override;

  const ACHAR* name() const;
  // The parent class (null for "AcRxObject", and for a new class until the hierarchy is rebuilt).
  AcRxClass* myParent() const;
  const ACHAR* dxfName() const;  // "" when none
  const ACHAR* appName() const;  // "" when none
  int proxyFlags() const;
  Acad::ErrorStatus getClassVersion(int& dwgVersion, int& maintenanceVersion) const;
  AcRxPseudoConstructor constructor() const;
  AppNameChangeFuncPtr appNameCallbackPtr() const;
  // True when this class is aClass or a descendant of it through the linked parents.
  bool isDerivedFrom(const AcRxClass* aClass) const;
  // Calls exactly the registered pseudo-constructor; null when there is none.
  AcRxObject* create() const;

  // Attaches a protocol extension object for protocolClass to this class; answers the object it
  // replaces (or null). The class does not own the object.
  AcRxObject* addX(AcRxClass* protocolClass, AcRxObject* extension);
  // Detaches the extension for protocolClass from this class; answers it (null when none was here).
  AcRxObject* delX(AcRxClass* protocolClass);
  // The extension attached to this class itself (no parent walk).
  AcRxObject* getX(const AcRxClass* protocolClass) const;
  // The extension of this class or the nearest linked ancestor that has one.
  AcRxObject* queryX(const AcRxClass* protocolClass) const;

 private:
  friend class kvsRxClassAccess;
  AcRxClass();
  struct Data;
  Data* m_data;
};

// A dictionary of run-time objects by name (case-sensitive). It does not own its entries.
class KVS_HOST_API AcRxDictionary : public AcRxObject {
 public:
  static AcRxClass* desc();
  static AcRxDictionary* cast(const AcRxObject* object);
  AcRxClass* isA() const override;

  // The entry of that name, or null.
  virtual AcRxObject* at(const ACHAR* key) const = 0;
  // Stores the entry; answers the entry it replaces (or null).
  virtual AcRxObject* atPut(const ACHAR* key, AcRxObject* object) = 0;
  // Removes the entry; answers it (or null when there was none).
  virtual AcRxObject* remove(const ACHAR* key) = 0;
  virtual bool has(const ACHAR* key) const = 0;
  virtual Adesk::UInt32 numEntries() const = 0;
};

// A named service object in the service dictionary.
class KVS_HOST_API AcRxService : public AcRxObject {
 public:
  static AcRxClass* desc();
  static AcRxService* cast(const AcRxObject* object);
  AcRxClass* isA() const override;
};

// The application linker service ("DynamicLinker"). Its calls are journaled to "host.classes" as
// "unlockApplication 0x<id>" and "registerAppMDIAware 0x<id>"; both answer true.
class KVS_HOST_API AcRxDynamicLinker : public AcRxService {
 public:
  static AcRxClass* desc();
  static AcRxDynamicLinker* cast(const AcRxObject* object);
  AcRxClass* isA() const override;

  virtual bool unlockApplication(void* appId) const;
  virtual bool lockApplication(void* appId) const;
  virtual bool registerAppMDIAware(void* appId) const;
  virtual bool registerAppNotMDIAware(void* appId) const;
};

// The host's abort: thrown by acrx_abort.
class KVS_HOST_API AcRxAbort : public std::exception {
 public:
  explicit AcRxAbort(std::u16string message);
  const char* what() const noexcept override;  // the message, UTF-8
  const std::u16string& message() const { return m_message; }

 private:
  std::u16string m_message;
  std::string m_utf8;
};

// Keys of the system registry.
inline constexpr const ACHAR* ACRX_CLASS_DICTIONARY = u"ClassDictionary";
inline constexpr const ACHAR* ACRX_SERVICE_DICTIONARY = u"ServiceDictionary";

// The system registry: "ClassDictionary" and "ServiceDictionary".
KVS_HOST_API AcRxDictionary* acrxSysRegistry();
KVS_HOST_API AcRxDictionary* kvsAcrxClassDictionary();
KVS_HOST_API AcRxDictionary* kvsAcrxServiceDictionary();
KVS_HOST_API AcRxDynamicLinker* kvsAcrxDynamicLinker();
#define acrxClassDictionary (kvsAcrxClassDictionary())
#define acrxServiceDictionary (kvsAcrxServiceDictionary())
#define acrxDynamicLinker (kvsAcrxDynamicLinker())

// The class of that name in the class dictionary, or null.
KVS_HOST_API AcRxClass* acrxFindAcRxClass(const ACHAR* className);

// Registers a class (full form): name, parent name, DWG version, maintenance release, proxy flags,
// pseudo-constructor, DXF name, application name, application-name callback. A name another class
// holds aborts with "Class mismatch"; an unknown parent name is misuse. The class is linked to its
// parent at the next acrxBuildClassHierarchy.
KVS_HOST_API AcRxClass* newAcRxClass(const ACHAR* className, const ACHAR* parentClassName,
                                     int dwgVersion, int maintenanceVersion, int proxyFlags = 0,
                                     AcRxPseudoConstructor pseudoConstructor = nullptr,
                                     const ACHAR* dxfName = nullptr, const ACHAR* appName = nullptr,
                                     AppNameChangeFuncPtr callback = nullptr);
// Short form: DWG version and maintenance release 0.
KVS_HOST_API AcRxClass* newAcRxClass(const ACHAR* className, const ACHAR* parentClassName,
                                     int proxyFlags = 0,
                                     AcRxPseudoConstructor pseudoConstructor = nullptr,
                                     const ACHAR* dxfName = nullptr, const ACHAR* appName = nullptr);
// Removes the class from the class dictionary (and its parent's children) into the graveyard. A class
// with linked children, or one already deleted, is misuse.
KVS_HOST_API void deleteAcRxClass(AcRxClass* aClass);
// Links every class to its registered parent.
KVS_HOST_API void acrxBuildClassHierarchy();

// Registers a new service object under a name in the service dictionary ("registerService <name>");
// answers it, or null when the name is taken. acrxServiceIsRegistered asks whether the name is there.
KVS_HOST_API AcRxService* acrxRegisterService(const ACHAR* serviceName);
KVS_HOST_API bool acrxServiceIsRegistered(const ACHAR* serviceName);

// The abort hook: journals "abort <message>" to "host.classes" and throws AcRxAbort.
[[noreturn]] KVS_HOST_API void acrx_abort(const ACHAR* message);
