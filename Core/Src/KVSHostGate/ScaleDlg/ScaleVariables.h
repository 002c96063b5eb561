// The drawing scale and the drawing's variables: which scale rules apply now, and (Styles/KvScale.h)
// the variables that follow the current scale.
#pragma once

// False while paper space is active in the working drawing; otherwise whether the drafting-standard
// scale rules apply. The selector passed to the style manager's scale lists and names.
bool IsStandardScaleMode();

// The drafting-standard flag of the platform context's standard (the rules of the current document).
bool LikeScaleRules();

// Bit 24 of the platform context's flags word: the platform runs without its drawing rules.
bool ScaleContextFlag24();
