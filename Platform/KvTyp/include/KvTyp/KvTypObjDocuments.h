// The object manager's add of a new object to a given document, a further part of the object manager
// (the system's code reaches it through gpKvObjManager as addToDocument).
#pragma once

#include <KvTyp/KvTyp.h>
#include <Windows/Types.h>

class IKvObject;
class IKvDocument;

struct IKvObjDocumentAdd {
  // Adds a new object to the document, which then holds it (and makes its host object). E_INVALIDARG
  // for a null object or document.
  virtual HRESULT addToDocument(IKvObject* object, IKvDocument* document) = 0;

 protected:
  ~IKvObjDocumentAdd() = default;
};

// The document add of the object manager; null when the manager has none.
inline IKvObjDocumentAdd* KvObjDocumentAdd(IKvObjManager* manager) {
  return dynamic_cast<IKvObjDocumentAdd*>(manager);
}
