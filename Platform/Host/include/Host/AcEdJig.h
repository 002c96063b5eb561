// The host's jig, used for its acquisitions only: a point, a distance, an angle or a text from the
// user, with a prompt, a keyword list, input controls and a cursor. Nothing is dragged.
//
// Implementation notes:
// - Each acquisition journals to "host.prompt", in order: "<acquisition>" (acquirePoint, acquireDist,
//   acquireAngle, acquireString), "prompt <prompt>", "keywords <list>", "controls 0x<bits>" and
//   "cursor <name>" (crosshair, rubberBand, entitySelect, ... or the number); a cursor set while an
//   acquisition runs is journaled "cursor <name>" again; a refused answer is journaled
//   "reprompt <prompt>" and the next event is taken.
// - An acquisition takes the script's events (Host/Testing/InputTesting.h). Point, distance and angle
//   acquisitions run the current document's input point manager for each Hover. A Click ends them with
//   the point of the last pass and sets LASTPOINT. Typed text: a keyword of the list (local, or global
//   with a leading "_", ignoring case) answers kKW1 + its index in the global half; a number is a
//   distance, or an angle in degrees; "x,y[,z]" is a point; a bare number in a point acquisition is a
//   direct distance from the base point (LASTPOINT without one) towards the last hover's raw point
//   (along +X without a hover). Other text answers kOther under kAcceptOtherInputString, else re-prompts.
// - kNoZeroResponseAccepted and kNoNegativeResponseAccepted refuse such distances and angles (clicked or
//   typed); an Enter is refused unless kNullResponseAccepted.
// - acquireString after another acquisition answers kNormal with the text typed for it (empty after a
//   click, an Enter or an Escape) without taking an event; otherwise it takes a Type (its text), an
//   Enter (kNull, empty text) or an Escape (kCancel). The text is cut to 2048 characters.
#pragma once

#include <Host/AcBase.h>
#include <Host/AcGe.h>

#include <optional>
#include <string>

class KVS_HOST_API AcEdJig {
 public:
  // Input controls; bits not named here are kept and ignored.
  enum UserInputControls : int {
    kNullResponseAccepted = 0x2,
    kNoZeroResponseAccepted = 0x20,
    kNoNegativeResponseAccepted = 0x40,
    kAccept3dCoordinates = 0x80,
    kAcceptOtherInputString = 0x800,
  };
  // Answers of the acquisitions: kKW1 + n for the keyword at index n of the list's global half.
  enum DragStatus : int { kCancel = -4, kOther = -3, kNull = -1, kNormal = 0, kKW1 = 1 };
  enum CursorType : int {
    kNoSpecialCursor = -1,
    kCrosshair = 0,
    kRectCursor = 1,
    kRubberBand = 2,
    kNotRotated = 3,
    kTargetBox = 4,
    kRotatedCrosshair = 5,
    kCrosshairNoRotate = 6,
    kInvisible = 7,
    kEntitySelect = 8,
  };

  AcEdJig() = default;
  virtual ~AcEdJig() = default;

  // The prompt shown by the next acquisitions (a null prompt is empty).
  void setDispPrompt(const ACHAR* prompt);
  const ACHAR* dispPrompt() const { return m_prompt.c_str(); }
  // "L1 L2 _ G1 G2", or words that are both local and global (a null list is empty).
  void setKeywordList(const ACHAR* keywords);
  const ACHAR* keywordList() const { return m_keywords.c_str(); }
  void setUserInputControls(UserInputControls controls) { m_controls = controls; }
  UserInputControls userInputControls() const { return m_controls; }
  void setSpecialCursorType(CursorType cursor);
  CursorType specialCursorType() const { return m_cursor; }

  // A point: clicked, typed "x,y[,z]", or a direct distance. point is written only on kNormal.
  DragStatus acquirePoint(AcGePoint3d& point);
  DragStatus acquirePoint(AcGePoint3d& point, const AcGePoint3d& basePoint);
  // A distance from the base point in the XY plane, clicked or typed.
  DragStatus acquireDist(double& distance, const AcGePoint3d& basePoint);
  // An angle in radians, counter-clockwise from +X in the XY plane, clicked (from the base point, in
  // [0, 2pi)) or typed in degrees.
  DragStatus acquireAngle(double& angle, const AcGePoint3d& basePoint);
  // The text of the last acquisition, or a typed text (see the notes); the buffer always ends with a
  // null character.
  DragStatus acquireString(ACHAR (&text)[2049]);

 private:
  friend class kvsJigAcquisition;

  std::u16string m_prompt;
  std::u16string m_keywords;
  UserInputControls m_controls = static_cast<UserInputControls>(0);
  CursorType m_cursor = kNoSpecialCursor;
  bool m_acquiring = false;
  std::optional<std::u16string> m_lastText;  // the text of the last acquisition, until acquireString
};
