// IKv3dBodyObjectSource: an entity part whose 3D body is a platform object of its own (the 3D modeller's
// part). The platform entity lists that object among its children when its host entity lists none.
#pragma once

#include <IKvObjects.h>
#include <KvsIds.h>

class IKv3dBodyObjectSource : public virtual IKvObject {
 public:
  // 0: the platform object holding the body; null when there is none. No reference is added: the part
  // keeps the object alive.
  virtual IKvObject* bodyObject() = 0;
};
