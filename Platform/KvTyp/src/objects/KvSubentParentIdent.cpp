// The sub-entity service's parent and marker operations, reached through the installed service.
#include <KvTyp/KvTypSubentParent.h>

IKvSubentParentIdent* KvSubentParentIdent() {
  return dynamic_cast<IKvSubentParentIdent*>(gpKvSubentIdent);
}
