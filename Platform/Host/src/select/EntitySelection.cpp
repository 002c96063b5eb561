// acedEntSel: one entity picked over the editor's input loop.
#include <Host/AcEd.h>
#include <Host/AcEdInput.h>
#include <Host/AcEdSelection.h>
#include <Host/Testing/InputTesting.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Journal.h>

#include <string_view>

#include "editor/KeywordInput.h"
#include "editor/KeywordList.h"
#include "editor/ScriptedInput.h"
#include "select/SelectionFilters.h"

namespace {

namespace test = kvs::testing::host;
using kvs::standin::host::ScriptedInput;

// The ERRNO values of a failed pick.
constexpr Adesk::Int16 kErrnoPickedNothing = 7;
constexpr Adesk::Int16 kErrnoEmptyInput = 52;

// The value goes through the system variable ERRNO as a short. Whether acedSetVar accepted it is
// not checked.
void SetErrno(Adesk::Int16 value) {
  resbuf rb{};
  rb.restype = RTSHORT;
  rb.resval.rint = value;
  acedSetVar(u"ERRNO", &rb);
}

// Starts out as a cancel, so an input loop that ends without an accepted event returns RTCAN with
// no entity.
struct PickAnswer {
  int status = RTCAN;
  AcDbObjectId id;
  AcGePoint3d point;
  std::u16string keyword;
};

}  // namespace

int acedEntSel(const ACHAR* prompt, ads_name entity, ads_point point) {
  using namespace kvs::standin::host;
  const InitGetSetup setup = TakeInitGet();
  const std::u16string text = prompt ? prompt : u"Select object:";
  kvs::testing::record("host.prompt", "prompt", kvs::standin::ToUtf8(text));
  const KeywordList keywords(setup.keywords);
  ScriptedInput input("entsel", text, {"Pick", "PickNothing", "EmptyInput", "Type", "Enter", "Escape"});
  input.SetMenuItems(keywords.Locals());
  PickAnswer answer;
  // The return value steers the loop: true ends the prompt with what is in answer, false leaves it
  // open for another event.
  input.Run([&](const kvs::testing::ScriptEvent& event) {
    const std::string_view kind = event.kind();
    if (kind == "Pick") {
      const auto& pick = static_cast<const test::Pick&>(event);
      answer = {RTNORM, pick.id, pick.point, {}};
    } else if (kind == "PickNothing") {
      answer.status = RTERROR;
      SetErrno(kErrnoPickedNothing);
    } else if (kind == "EmptyInput" || kind == "Enter") {
      answer.status = RTERROR;
      SetErrno(kErrnoEmptyInput);
    } else if (kind == "Type") {
      const std::u16string& typed = static_cast<const test::Type&>(event).text;
      // Empty text is handled before matching, so it counts as an empty input like Enter and ends
      // the prompt instead of being rejected as an unknown keyword.
      if (typed.empty()) {
        answer.status = RTERROR;
        SetErrno(kErrnoEmptyInput);
        return true;
      }
      const int index = keywords.Match(typed);
      if (index < 0) {
        input.Reprompt();
        return false;
      }
      answer.status = RTKWORD;
      // The typed text is matched, but the global form of the keyword is kept, so the caller does
      // not depend on the local words shown in the menu.
      answer.keyword = keywords.Global(index);
    } else {
      answer.status = RTCAN;
    }
    return true;
  });
  // Other outcomes leave the last keyword input untouched.
  if (answer.status == RTKWORD) SetLastKeywordInput(answer.keyword);
  // A keyword has no prompt status of its own here: RTKWORD is reported to the filters as eError,
  // the same as RTERROR.
  const Acad::PromptStatus status = answer.status == RTNORM   ? Acad::eNormal
                                    : answer.status == RTCAN ? Acad::eCancel
                                                             : Acad::eError;
  // The filters are told about each outcome, cancel and errors included, before the caller's
  // entity and point are written.
  SelectionFilters::Pick(status, answer.id, answer.point);
  if (entity) {
    // The entity name is zeroed unless something was picked, so a stale name in the caller's array
    // does not survive a failed call.
    entity[0] = answer.status == RTNORM ? static_cast<Adesk::LongPtr>(answer.id.asOldId()) : 0;
    entity[1] = 0;
  }
  // Written whatever the status is, but just a Pick event fills answer.point, so the coordinates
  // mean something with RTNORM alone.
  if (point) {
    point[0] = answer.point.x;
    point[1] = answer.point.y;
    point[2] = answer.point.z;
  }
  return answer.status;
}
