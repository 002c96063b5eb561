// The multi-mode grip protocol extension: a class attaches one to its class object (addX), and the host
// asks it (queryX) for the modes of a grip data, shows them in its grip mode menu and switches them.
#pragma once

#include <Host/AcDb.h>
#include <Host/AcDbGripData.h>

#include <string>

class KVS_HOST_API AcDbMultiModesGripPE : public AcRxObject {
 public:
  ACRX_DECLARE_MEMBERS(AcDbMultiModesGripPE)

  enum GripType : int { kPrimary = 0, kSecondary = 1 };
  enum GripCursorType : int { kcNone = 0, kcCrosshair = 1, kcCheckmark = 2 };
  enum GripActionType : int { kImmediate = 0, kDragOn = 1, kCommand = 2 };

  // One mode of a grip, as the host shows it.
  struct GripMode {
    unsigned int Mode = 1;
    std::u16string DisplayString;
    std::u16string ToolTip;
    std::u16string CLIDisplayString;
    std::u16string CLIPromptString;
    std::u16string CLIKeywordList;
    int CursorType = 0;
    int ActionType = 0;
    std::u16string CommandString;
  };

  // The grip's modes and its current mode; false when it has none.
  virtual bool getGripModes(AcDbEntity* entity, AcDbGripData* grip, AcArray<GripMode>& modes,
                            unsigned int& curMode) const = 0;
  // The number of the grip's current mode.
  virtual unsigned int mode(AcDbEntity* entity, AcDbGripData* grip) const = 0;
  // The record of the grip's current mode.
  virtual GripMode modeEx(AcDbEntity* entity, AcDbGripData* grip) const = 0;
  // Switches the grip to the mode; whether it took it.
  virtual bool setMode(AcDbEntity* entity, AcDbGripData* grip, unsigned int newMode) = 0;
  virtual GripType gripType(AcDbEntity* entity, AcDbGripData* grip) const = 0;
  // Resets the entity's grips to their first modes.
  virtual void reset(AcDbEntity* entity) = 0;
};
