// The transient-graphics client CKvsGraphics3 of the graphics component, reached through a replaceable
// hook until that component supplies it.
#pragma once

struct IKvsGraphics;

using NewKvsGraphics3Hook = IKvsGraphics* (*)();

// A new transient-graphics client (one reference for the caller) from the installed hook; null when
// memory runs out. The default hook makes none.
IKvsGraphics* NewKvsGraphics3();
// Installs a hook (null: the default) and answers the one it replaced.
NewKvsGraphics3Hook SetNewKvsGraphics3Hook(NewKvsGraphics3Hook hook);
