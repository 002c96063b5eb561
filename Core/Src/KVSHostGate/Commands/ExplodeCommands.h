// The explode commands: "ExplodeAll" (every module entity, after confirmation), "ex" and "fex" (the
// selected objects, one level or all the way down) and "ExplodePseudo" (every pseudo-primitive, after
// confirmation). The explodes run with the object manager's mode at 8; the previous mode comes back
// however the command ends.
#pragma once

// Nothing without a working drawing; otherwise asks (OK/Cancel over the host's main window, captioned
// with the context's name) and on OK explodes every module entity of the working drawing.
void KvExplodeAllCommand(void* argument);
// The object manager's selection ("Select objects"); nothing for an empty selection or an error. Each
// selected object's host entity is replaced by its parts (one level).
void KvExCommand(void* argument);
// As KvExCommand, the parts exploded again down to parts that explode no further.
void KvFexCommand(void* argument);
// Asks; on OK explodes every pseudo-primitive of the working drawing one level, with the progress
// shown, and prints the count.
void KvExplodePseudoCommand(void* argument);
