// The construction-line component's rows.
#include "ConstructionLine/ConstructionLineRows.h"

#include "ConstructionLine/CKvConstructionLine.h"

// Routes the event bridge's command-ended call to the function finishing the pending circle.
constinit WiringRow<void(const WCHAR*, int)> FinishConstructionCircle(&FinishKvConstructionCircle);
