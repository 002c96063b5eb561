// The gate's string table (English and Russian) and the local standard names read from it.
#pragma once

#include "EntCvt/EntCvtStyleNames.h"

#include <Windows/Resources.h>

#include <cstddef>
#include <string>

namespace kvs::gate {

enum GateStringId : UINT {
  IDS_OBJECTS_EXPLODED = 6,  // a format with the count of objects exploded
  IDS_CUSTOM_TOOLBAR = 7,    // the toolbar a button goes to when none is named
  IDS_SCALE_FROM_SELECTION = 8,  // scale menu items 200 to 204
  IDS_SCALE_TO_SELECTION = 9,
  IDS_SHOW_SCALE_TOOLBAR = 10,
  IDS_SYMBOL_SCALE = 11,
  IDS_MEASUREMENT_SCALE = 12,
  IDS_EXPLODE_LAYOUT_OBJECTS = 14,  // "ExplodeAll"'s question under context flag bit 27
  IDS_STANDARD_TEXT_STYLE = 15,
  IDS_SHEET = 19,  // the base of new layout names ("<base><n>")
  IDS_BY_OBJECT = 22,
  IDS_BY_LAYER = 23,
  IDS_BY_BLOCK = 24,
  IDS_CONTINUOUS = 25,
  IDS_KEYWORD_OR = 26,  // the word put before the keyword options of a prompt
  IDS_UNLOCK_VIEWPORT_TIP = 27,  // the viewport tool bar's lock button while the viewport is locked
  IDS_GRIP_KEYWORDS = 28,  // the keyword list of a grip mode without keywords of its own
  IDS_SCALE_PANE = 32777,  // the scale pane's name, a format with the product name
  IDS_SELECT_OBJECTS = 32779,
  IDS_SELECT_TABLE = 32988,  // the table conversion's entity prompt
  IDS_EXPLODE_ALL_OBJECTS = 32871,  // "ExplodeAll"'s question, a format with the context's name
  IDS_OBJECTS_CONVERSION = 32874,   // "ExplodePseudo"'s progress caption
  IDS_TRANSFORM_PSEUDO = 32875,     // "ExplodePseudo"'s question, a format with the context's name
  IDS_ACTIVATE_VIEWPORT_TIP = 32865,  // tool tips of the viewport tool bar's buttons
  IDS_LOCK_VIEWPORT_TIP = 32866,
  IDS_REFRESH_DIMENSIONS_TIP = 32867,
  IDS_CUT_VIEWPORT_TIP = 32868,
  IDS_ZOOM_ALL_TIP = 32869,
  IDS_SPECIFY_LINE = 32834,  // the prompt of the line pick of the direction keywords
  IDS_UNAVAILABLE = 32835,   // printed when a direction keyword needs a base point that is missing
  IDS_YES = 32944,  // a Yes/No property's true value in the palette
  IDS_NO = 32945,   // a Yes/No property's false value in the palette
  IDS_SCALE = 32947,            // the scale bar's title
  IDS_DIMENSION_STYLE = 32948,  // palette name and description of a "Dimension style" property
  IDS_TEXT_STYLE = 32949,       // palette name and description of a "Text style" property
  IDS_SET_SCALE_TIP = 32950,    // tool tip of the scale bar's button 5001
  IDS_GET_SCALE_TIP = 32951,    // tool tip of the scale bar's button 5002
  IDS_SPECIFY_VIEW_CENTER = 32955,      // the prompt of a viewport outline's placement
  IDS_VIEWPORT_NOT_FOUND = 32956,       // shown when no viewport lies under a new viewport's contour
  IDS_CURRENT_LAYER_READ_ONLY = 32959,  // shown when the current layer is locked
  IDS_LAYER_READ_ONLY = 32960,          // a format with the name of a locked layer
  IDS_NON_QX_ENTITY = 32962,    // display name of the foreign entity factory
  IDS_INSERT_PHASE_ONLY = 32963,  // printed by the insertion-only commands outside an insertion
  IDS_FIX266_QUESTION = 32977,    // "fix266"'s question before it removes the containers
  IDS_BLOCK_REFERENCE = 32965,  // display name of the block reference factory
  IDS_MODEL_UNITS = 32998,      // a scale menu item of a model unit, a format with the unit's name
  IDS_DYN_BLOCK_NAME = 32999,   // display name of a block reference's "DynBlockName"
  IDS_BLOCK_NAME = 33000,       // display name of a block reference's "BlockName"
  IDS_SELECT_OBJECT = 32966,    // the entity monitor's default prompt of a single selection
  IDS_INVALID_LAYER_NAME = 32968,  // a format with the refused layer name
  IDS_INVALID_KEYWORD = 32975,  // printed when a keyword prompt gets a word that is no keyword
  IDS_TABS_KEYWORDS = 32989,      // "Tabs"' keyword setup, a format with the default keyword's id
  IDS_TABS_PROMPT = 32990,
  IDS_PALETTE_NAME_PROMPT = 32992,
  IDS_PALETTE_OPERATION_PROMPT = 32993,
  IDS_PALETTE_OPERATIONS = 32994,  // "Tabs2"' keyword setup of Hide, Show, Join and sEparate
  IDS_PALETTE_SET_PROMPT = 32995,
  IDS_PALETTE_NOT_FOUND = 32996,   // a format with the name not found
};

// The module's strings in 1033 and 1049, static data for RegisterStringTable.
const StringResource* GateStringTable();
std::size_t GateStringCount();

// The scale dialog's template: a child dialog with the drop-down combo box of scale names.
inline constexpr UINT IDD_SCALE_DIALOG = 1004;
inline constexpr int IDC_SCALE_COMBO = 6007;
// The options page's template: an empty child page.
inline constexpr UINT IDD_OPTIONS_PAGE = 1007;

// The viewport tool bar's template: a pop-up dialog with the platform's scale control.
inline constexpr UINT IDD_VIEWPORT_TOOLBAR = 1001;
inline constexpr int IDC_VIEWPORT_SCALE = 6006;
// The drawing file dialog's template (its ids are the dialog's own, Documents/CDwgFileDialog.h).
inline constexpr UINT IDD_DWG_FILE_DIALOG = 30027;

// Registers the module's resources (its string table and dialog templates) under its instance handle,
// as the module's attach does; Unregister forgets them at detach. A null handle is ignored.
void RegisterGateResources(HINSTANCE module);
void UnregisterGateResources(HINSTANCE module);

// A string of the module's table in the resource language (LoadStringW); empty when the module has none.
std::u16string LoadGateString(HINSTANCE module, UINT id);

// Sets the local texts of the standard names (ByObject, ByBlock, ByLayer, Continuous, the drafting
// standard) from the module's string table in the resource language; a missing string leaves an empty
// text. The stored names and the context name are left as they are.
void FillLocalStandardNames(HINSTANCE module, StandardNames& names);

}  // namespace kvs::gate
