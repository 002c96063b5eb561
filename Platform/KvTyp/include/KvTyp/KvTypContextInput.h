// The platform context's pending input: a further operation of the context, called without arguments
// before a module's user interface runs a platform command, that finishes what the user is editing
// (its effect is the platform's). A part of its own, so that IKvContext keeps its layout; a context
// that has no such part answers null.
#pragma once

#include <KvTyp/KvTyp.h>

struct IKvContextInput {
  virtual void CommitPendingInput() = 0;

 protected:
  ~IKvContextInput() = default;
};

// The context's pending-input part; null for a null context or one without it.
inline IKvContextInput* KvContextInput(IKvContext* context) {
  return context ? dynamic_cast<IKvContextInput*>(context) : nullptr;
}
