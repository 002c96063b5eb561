// The host's associative framework: networks, actions, dependencies and variables, 2D constraint
// groups with their geometry and constraints, and the sub-entity protocol extension.
#pragma once

#include <Host/AcDbAssocConstraints.h>
#include <Host/AcDbAssocCore.h>
#include <Host/AcDbAssocDimDependency.h>
#include <Host/AcDbAssocSubent.h>
