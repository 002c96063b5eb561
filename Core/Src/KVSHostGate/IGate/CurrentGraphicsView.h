// The host's graphics-system view of the current viewport, the one lookup every native view slot uses.
#pragma once

class AcGsView;

// The view number of the host's active viewport: its id opened as a viewport table record (model
// space), else as a viewport entity (paper space); -1 when neither opens.
int KvGetCurrentViewportNumber();
// The graphics-system view of that number; null when the number is -1 or has no view.
AcGsView* KvGetCurrentGraphicsView();
