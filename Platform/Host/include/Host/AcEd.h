// The host's editor services: system variables, the command stack and command input.
#pragma once

#include <Host/AcBase.h>
#include <Host/AcCm.h>
#include <Host/AcGe.h>
#include <Host/AcRx.h>

#include <Windows/Types.h>

#include <string>
#include <vector>

namespace kvs::standin::host {
class CommandStack;
}

// System variables. One table holds the session variables and the header variables of the working
// database; names compare without regard to case. Each variable has one type: integers are read and
// written as RTSHORT, reals as RTREAL, texts as RTSTR (acedGetVar gives a copy freed with acutDelString),
// points as RTPOINT (x, y) or RT3DPOINT (x, y, z).
//
// | name      | kept by                | type    | default | accepted values          |
// |-----------|------------------------|---------|---------|----------------------------|
// | TILEMODE  | the working database   | RTSHORT | 1       | 0, 1                     |
// | DWGTITLED | the working database   | RTSHORT | 0       | read-only (1 once saved) |
// | TEXTSIZE  | the working database   | RTREAL  | 2.5     | above 0                  |
// | HPSCALE   | the working database   | RTREAL  | 1.0     | above 0                  |
// | HPSPACE   | the working database   | RTREAL  | 1.0     | above 0                  |
// | CLAYER    | the working database   | RTSTR   | "0"     | a layer that is not frozen |
// | DIMSTYLE  | the working database   | RTSTR   | "Standard" | a dimension style of the drawing |
// | LUPREC    | the working database   | RTSHORT | 4       | 0..8                     |
// | AUPREC    | the working database   | RTSHORT | 0       | 0..8                     |
// | LTSCALE   | the working database   | RTREAL  | 1.0     | above 0                  |
// | CELTSCALE | the working database   | RTREAL  | 1.0     | above 0                  |
// | PSLTSCALE | the working database   | RTSHORT | 1       | 0, 1                     |
// | SAVEPROXYGRAPHICS | the working database | RTSHORT | 1 | 0, 1                     |
// | LIMMIN    | the working database   | RTPOINT | (0, 0)  | finite (x, y; z ignored, read as 0) |
// | LIMMAX    | the working database   | RTPOINT | (12, 9) | finite                   |
// | TEXTSTYLE | the working database   | RTSTR   | "Standard" | a text style of the drawing |
// | CTAB      | the working database   | RTSTR   | "Model" | a layout of the drawing (its name only) |
// | CVPORT    | the session            | RTSHORT | 2       | 1 and above              |
// | CMDECHO   | the session            | RTSHORT | 1       | 0, 1                     |
// | OSMODE    | the session            | RTSHORT | 4133    | 0 and above (snap bits)  |
// | AUTOSNAP  | the session            | RTSHORT | 63      | 0..63                    |
// | APERTURE  | the session            | RTSHORT | 10      | 1..50 (pick box, pixels) |
// | LASTPOINT | the session            | RT3DPOINT | (0, 0, 0) | finite (the last point entered) |
// | ERRNO     | the session            | RTSHORT | 0       | any (the last input's error code) |
// | GRIPSIZE  | the session            | RTSHORT | 5       | 1..255 (grip box, pixels) |
//
// A successful set notifies inside the setter: for a database variable the database's reactors get
// headerSysVarChanged ("headerSysVarChanged db<n> NAME" in "host.events"), then the editor reactors get
// sysVarChanged ("sysVarChanged NAME 1"); a session variable only the latter.

// DIMSCALE and the other DIM variables are the current dimension values (Host/AcDbDimVariables.h).
//
// Fills result (restype and value, rbnext null) and answers RTNORM. RTERROR, result untouched, for an
// unknown name, a null argument, or a database variable while there is no working database.
KVS_HOST_API int acedGetVar(const ACHAR* name, resbuf* result);
// Sets the variable from value and answers RTNORM; journaled to "host.sysvar" as "set NAME=value".
// RTERROR, nothing changed, for an unknown name, a null argument, a value of another type, a value the
// variable does not accept or a read-only variable (journaled as "refused NAME=value"), or a database
// variable without a working database.
[[nodiscard]] KVS_HOST_API int acedSetVar(const ACHAR* name, const resbuf* value);

// The current user coordinate system as a matrix from its coordinates to world coordinates: the
// identity unless a test set another (kvs::testing::host::setCurrentUCS) or acedSetCurrentUCS changed
// it; one for the session, back to the identity at the host reset. The fault point "host.ucs.get"
// answers its status (0: eInvalidInput) with the matrix unchanged.
KVS_HOST_API Acad::ErrorStatus acedGetCurrentUCS(AcGeMatrix3d& matrix);

// Makes the matrix the session's current user coordinate system. eInvalidInput for a matrix with an
// entry that is not finite or a zero determinant; the fault point "host.ucs.set" answers its status
// (0: eInvalidInput). Nothing changes on a refusal.
KVS_HOST_API Acad::ErrorStatus acedSetCurrentUCS(const AcGeMatrix3d& matrix);

// Brings the display up to date: journaled "updateDisplay" to "host.gfx".
KVS_HOST_API void acedUpdateDisplay();

// Switches the editor of the working drawing to paper space: CVPORT becomes 1 (set as acedSetVar sets
// it), journaled "pspace" to "host.layout". eNoDatabase without a working database, eNotApplicable
// while TILEMODE is 1 (nothing changes).
KVS_HOST_API Acad::ErrorStatus acedPspace();

// The status bar's progress meter. Under the test main each call is journaled to "host.ui":
// "progressMeter <min> <max> <label>" (" <label>" left out when empty), "progressMeterPos <pos>",
// "restoreStatusBar"; a program shows nothing. The meter shows label and a bar from minPos to maxPos; a
// null label is an empty one. Both answer 0.
KVS_HOST_API int acedSetStatusBarProgressMeter(const ACHAR* label, int minPos, int maxPos);
KVS_HOST_API int acedSetStatusBarProgressMeterPos(int pos);
// Takes the meter down and gives the status bar back its usual content.
KVS_HOST_API void acedRestoreStatusBar();

// The tabs of the true-colour dialog.
enum AcEdColorDialogTabs { kACITab = 1, kTrueColorTab = 2, kColorBookTab = 4, kAllTabs = 7 };

// The true-colour dialog: shows color, offers ByLayer and ByBlock when allowMetaColor, and shows the
// current layer's colour. true with the chosen colour in color on OK; false, color unchanged, on
// cancel. Under the test main it is journaled to "host.ui" as "colorDialog <color> meta=<0|1>
// layer=<layer color> tabs=<tabs>" (colours as their 0x-word) and answers the script's
// kvs::testing::host::ColorDialogAnswer; in a program it answers cancel.
KVS_HOST_API bool acedSetColorDialogTrueColor(AcCmColor& color, bool allowMetaColor,
                                              const AcCmColor& currentLayerColor, int tabs = kAllTabs);

// ---- Commands --------------------------------------------------------------------------------
// Command flags the host looks at; the others are kept with the command and passed back unchanged.
inline constexpr Adesk::Int32 ACRX_CMD_MODAL = 0x0;
inline constexpr Adesk::Int32 ACRX_CMD_TRANSPARENT = 0x1;  // may run while another command runs
inline constexpr Adesk::Int32 ACRX_CMD_USEPICKSET = 0x2;
inline constexpr Adesk::Int32 ACRX_CMD_REDRAW = 0x4;
inline constexpr Adesk::Int32 ACRX_CMD_NOPAPERSPACE = 0x40;
inline constexpr Adesk::Int32 ACRX_CMD_SESSION = 0x200000;  // runs without the document's write lock
inline constexpr Adesk::Int32 ACRX_CMD_INTERRUPTIBLE = 0x400000;

// The name of the command stack's service in the service dictionary.
inline constexpr const ACHAR* ACRX_COMMAND_DOCK = u"ACAD_REGISTERED_COMMANDS";

using AcRxFunctionPtr = void (*)();
class AcEdUIContext;

// A command of the stack; owned by the stack, valid until its group is removed (then kept until the
// test's reset, so a running command may remove its own group).
class KVS_HOST_API AcEdCommand : public AcRxObject {
 public:
  const ACHAR* globalName() const { return m_global.c_str(); }
  const ACHAR* localName() const { return m_local.c_str(); }
  const ACHAR* groupName() const { return m_group.c_str(); }
  Adesk::Int32 commandFlags() const { return m_flags; }
  AcRxFunctionPtr functionAddr() const { return m_function; }
  AcEdUIContext* UIContext() const { return m_pUIContext; }
  int functionCode() const { return m_functionCode; }
  HINSTANCE resourceHandle() const { return m_resourceHandle; }

 private:
  friend class kvs::standin::host::CommandStack;
  AcEdCommand() = default;

  std::u16string m_group, m_global, m_local;
  Adesk::Int32 m_flags = 0;
  AcRxFunctionPtr m_function = nullptr;
  AcEdUIContext* m_pUIContext = nullptr;
  int m_functionCode = -1;
  HINSTANCE m_resourceHandle = nullptr;
};

// The registered commands, in groups. Lookup walks the groups from the newest to the oldest and, in a
// group, its commands; names compare without regard to case.
//
// Running a command (a line of the execute queue, see kvs::testing::host::drainQueue, or a token list of
// acedCommandS): commandWillStart(global name), the function, then exactly one of commandEnded,
// commandCancelled (an ESC line drained while it runs) or commandFailed (the function threw; the
// exception goes on to the caller). A command without ACRX_CMD_SESSION holds a write lock on the current
// document while it runs (lockDocument/unlockDocument, "host.locks"). While a command runs, only a
// transparent command (ACRX_CMD_TRANSPARENT) or one started by acedCommandS runs; another is refused
// ("busy NAME" in "host.cmd").
class KVS_HOST_API AcEdCommandStack : public AcRxService {
 public:
  // Adds the command to the group (made when new; a new group goes on top). The local name is the global
  // name when null or empty. Journaled to "host.cmd" as "addCommand GROUP GLOBAL LOCAL 0x<flags>".
  // eInvalidInput for a null or empty group or global name or a null function; eDuplicateRecordName
  // (journaled "refused addCommand ...") when the group holds the global name already. The new command
  // goes to *command when command is not null.
  virtual Acad::ErrorStatus addCommand(const ACHAR* groupName, const ACHAR* globalName, const ACHAR* localName,
                                       Adesk::Int32 flags, AcRxFunctionPtr function,
                                       AcEdUIContext* uiContext = nullptr, int functionCode = -1,
                                       HINSTANCE resourceHandle = nullptr, AcEdCommand** command = nullptr);
  virtual AcEdCommand* lookupGlobalCmd(const ACHAR* name);
  virtual AcEdCommand* lookupLocalCmd(const ACHAR* name);
  // By global (globalFlag) or local name.
  virtual AcEdCommand* lookupCmd(const ACHAR* name, bool globalFlag);
  // eKeyNotFound when the group or the command is not there. Journaled "removeCmd GROUP GLOBAL".
  virtual Acad::ErrorStatus removeCmd(const ACHAR* groupName, const ACHAR* globalName);
  // eKeyNotFound when the group is not there. Journaled "removeGroup GROUP".
  virtual Acad::ErrorStatus removeGroup(const ACHAR* groupName);

 private:
  friend class kvs::standin::host::CommandStack;
  AcEdCommandStack() = default;
};

// The command stack (also the service ACRX_COMMAND_DOCK of the service dictionary).
KVS_HOST_API AcEdCommandStack* kvsAcedRegCmds();
#define acedRegCmds (kvsAcedRegCmds())

// Runs a command from tokens: pairs of a type code and a value (RTSTR: const ACHAR*; RTSHORT and RTLONG:
// int; RTREAL: double; RTPOINT: const ads_real*, three coordinates), ended by RTNONE or 0. Journaled to
// "host.cmd" as "acedCommandS" with each token quoted ("\"_LINE\" \"1,2\" \"\""). When the first
// token names a registered command (leading "_" and "." removed), that command runs at once, nested in
// the running command, with the other tokens as its input. RTNORM, or RTERROR for a token of another type
// or no tokens at all.
KVS_HOST_API int acedCommandS(int rtype, ...);

// Records the help file and topic of a command (journaled to "host.help" as "setFunHelp NAME FILE
// TOPIC"); replaces an earlier record of the name. RTNORM; RTERROR for a null or empty name.
KVS_HOST_API int acedSetFunHelp(const ACHAR* functionName, const ACHAR* helpFile, const ACHAR* helpTopic,
                                int command = 0);

// Queues an expression for the expression language, which the stand-in does not have: journaled to
// "host.cmd" as "queueexpr <text>" and never evaluated. RTNORM; RTERROR for a null text.
KVS_HOST_API int ads_queueexpr(const ACHAR* expression);

// The name of the innermost running command ("" when none).
KVS_HOST_API const ACHAR* kvsActiveCommandName();
