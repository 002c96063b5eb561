// The jig's acquisitions over the scripted input: what each event means to a point, distance, angle or
// text acquisition, and the journal of its prompt, keywords, controls and cursor.
#include <Host/AcEdJig.h>
#include <Host/Testing/InputTesting.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>

#include "docs/DocumentList.h"
#include "editor/InputPoints.h"
#include "editor/KeywordList.h"
#include "editor/LastPoint.h"
#include "editor/ScriptedInput.h"
#include "editor/TypedValues.h"
#include "module/HostReset.h"

namespace {

namespace host = kvs::testing::host;
using kvs::standin::host::HoverOutcome;
using kvs::standin::host::ParsePoint;
using kvs::standin::host::ParseReal;

constexpr double kPi = 3.14159265358979323846;
constexpr double kZero = 1e-10;

void Journal(const char* kind, std::string text) {
  kvs::testing::record("host.prompt", kind, std::move(text));
}

std::string CursorName(AcEdJig::CursorType cursor) {
  switch (cursor) {
    case AcEdJig::kNoSpecialCursor:
      return "none";
    case AcEdJig::kCrosshair:
      return "crosshair";
    case AcEdJig::kRubberBand:
      return "rubberBand";
    case AcEdJig::kEntitySelect:
      return "entitySelect";
    default:
      return std::to_string(static_cast<int>(cursor));
  }
}

double PlanarDistance(const AcGePoint3d& a, const AcGePoint3d& b) {
  return std::hypot(b.x - a.x, b.y - a.y);
}

double PlanarAngle(const AcGePoint3d& from, const AcGePoint3d& to) {
  double angle = std::atan2(to.y - from.y, to.x - from.x);
  if (angle < 0) angle += 2 * kPi;
  return angle;
}

std::string Hex(int value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%x", static_cast<unsigned>(value));
  return buffer;
}

}  // namespace

// One acquisition of a jig: the meaning of each event to it.
class kvsJigAcquisition {
 public:
  enum class Kind { Point, Dist, Angle, String };
  struct Answer {
    AcEdJig::DragStatus status = AcEdJig::kNormal;
    AcGePoint3d point;
    double value = 0;
    std::u16string text;
  };

  kvsJigAcquisition(AcEdJig& jig, Kind kind, std::optional<AcGePoint3d> base)
      : m_jig(jig), m_kind(kind), m_base(base), m_keywords(jig.m_keywords) {}

  Answer Run() {
    kvs::standin::host::EnsureReset();
    if (m_jig.m_acquiring) kvs::testing::misuse("AcEdJig: an acquisition while another one of the jig runs");
    static const char* const kNames[] = {"acquirePoint", "acquireDist", "acquireAngle", "acquireString"};
    Journal(kNames[static_cast<int>(m_kind)], "");
    Journal("prompt", kvs::testing::text(m_jig.m_prompt));
    Journal("keywords", kvs::testing::text(m_jig.m_keywords));
    Journal("controls", Hex(m_jig.m_controls));
    Journal("cursor", CursorName(m_jig.m_cursor));
    m_jig.m_acquiring = true;
    m_jig.m_lastText.reset();
    struct Clear {
      AcEdJig& jig;
      ~Clear() { jig.m_acquiring = false; }
    } clear{m_jig};

    const char* consumer = kNames[static_cast<int>(m_kind)];
    static const std::initializer_list<const char*> kGeometric = {"Hover", "Click", "Type", "Enter",
                                                                  "Escape"};
    static const std::initializer_list<const char*> kText = {"Type", "Enter", "Escape"};
    kvs::standin::host::ScriptedInput input(consumer, m_jig.m_prompt, Geometric() ? kGeometric : kText);
    input.SetMenuItems(m_keywords.Locals());
    m_input = &input;
    std::optional<Answer> answer;
    input.Run([&](const kvs::testing::ScriptEvent& event) {
      answer = OnEvent(event);
      return answer.has_value();
    });
    return *answer;
  }

 private:
  bool Controls(int bits) const { return (m_jig.m_controls & bits) != 0; }
  bool Geometric() const { return m_kind != Kind::String; }

  // An event the acquisition accepts; an answer ends the acquisition.
  std::optional<Answer> OnEvent(const kvs::testing::ScriptEvent& event) {
    const std::string kind = event.kind();
    if (kind == "Type") return OnText(static_cast<const host::Type&>(event).text);
    if (kind == "Enter") return OnNull();
    if (kind == "Escape") return Cancelled();
    if (kind == "Hover") {
      m_lastPass = kvs::standin::host::InputPoints::Pass(Document(), static_cast<const host::Hover&>(event));
      return std::nullopt;
    }
    const auto& click = static_cast<const host::Click&>(event);
    if (click.point && (!m_lastPass || !(m_lastPass->raw == *click.point)))
      m_lastPass = kvs::standin::host::InputPoints::Pass(Document(), host::Hover(*click.point));
    if (!m_lastPass) kvs::testing::misuse("script: Click without a point before any Hover");
    const AcGePoint3d point = m_lastPass->point;
    Answer answer;
    answer.point = point;
    if (m_kind == Kind::Dist) answer.value = PlanarDistance(*m_base, point);
    if (m_kind == Kind::Angle) answer.value = PlanarAngle(*m_base, point);
    if (m_kind != Kind::Point && Refused(answer.value)) return Reprompt();
    kvs::standin::host::SetLastPoint(point);
    return answer;
  }

  // Typed text (a Type, or a menu item's returned text).
  std::optional<Answer> OnText(const std::u16string& text) {
    if (text.empty()) return OnNull();
    Answer answer;
    answer.text = text;
    if (m_kind == Kind::String) return answer;
    const int keyword = m_keywords.Match(text);
    if (keyword >= 0) {
      answer.status = static_cast<AcEdJig::DragStatus>(AcEdJig::kKW1 + keyword);
      return answer;
    }
    double number = 0;
    if (m_kind == Kind::Point) {
      const int coordinates = ParsePoint(text, answer.point);
      if (coordinates == 3 && !Controls(AcEdJig::kAccept3dCoordinates)) return Reprompt();
      if (coordinates > 0) return Pointed(answer);
      if (ParseReal(text, number)) {
        answer.point = DirectDistance(number);
        return Pointed(answer);
      }
    } else if (ParseReal(text, number)) {
      answer.value = m_kind == Kind::Angle ? number * kPi / 180.0 : number;
      if (Refused(answer.value)) return Reprompt();
      return answer;
    }
    if (!Controls(AcEdJig::kAcceptOtherInputString)) return Reprompt();
    answer.status = AcEdJig::kOther;
    return answer;
  }

  std::optional<Answer> OnNull() {
    if (m_kind != Kind::String && !Controls(AcEdJig::kNullResponseAccepted)) return Reprompt();
    Answer answer;
    answer.status = AcEdJig::kNull;
    return answer;
  }

  Answer Cancelled() const {
    Answer answer;
    answer.status = AcEdJig::kCancel;
    return answer;
  }

  std::optional<Answer> Pointed(const Answer& answer) const {
    kvs::standin::host::SetLastPoint(answer.point);
    return answer;
  }

  bool Refused(double value) const {
    if (Controls(AcEdJig::kNoZeroResponseAccepted) && std::fabs(value) < kZero) return true;
    return Controls(AcEdJig::kNoNegativeResponseAccepted) && value < 0;
  }

  std::optional<Answer> Reprompt() const {
    m_input->Reprompt();
    return std::nullopt;
  }

  // From the base point (LASTPOINT without one) towards the last hover's raw point, along +X without a
  // hover or when the hover is at the origin point.
  AcGePoint3d DirectDistance(double distance) const {
    const AcGePoint3d from = m_base ? *m_base : kvs::standin::host::LastPoint();
    AcGeVector3d direction(1, 0, 0);
    if (m_lastPass && !(m_lastPass->raw == from)) direction = (m_lastPass->raw - from).normal();
    return from + direction * distance;
  }

  static AcApDocument* Document() { return kvs::standin::host::DocumentList::Instance().Current(); }

  AcEdJig& m_jig;
  Kind m_kind;
  std::optional<AcGePoint3d> m_base;
  kvs::standin::host::KeywordList m_keywords;
  kvs::standin::host::ScriptedInput* m_input = nullptr;
  std::optional<HoverOutcome> m_lastPass;
};

void AcEdJig::setDispPrompt(const ACHAR* prompt) {
  m_prompt = prompt ? prompt : u"";
}

void AcEdJig::setKeywordList(const ACHAR* keywords) {
  m_keywords = keywords ? keywords : u"";
}

void AcEdJig::setSpecialCursorType(CursorType cursor) {
  m_cursor = cursor;
  if (m_acquiring) Journal("cursor", CursorName(cursor));
}

AcEdJig::DragStatus AcEdJig::acquirePoint(AcGePoint3d& point) {
  const auto answer = kvsJigAcquisition(*this, kvsJigAcquisition::Kind::Point, std::nullopt).Run();
  if (answer.status == kNormal) point = answer.point;
  m_lastText = answer.text;
  return answer.status;
}

AcEdJig::DragStatus AcEdJig::acquirePoint(AcGePoint3d& point, const AcGePoint3d& basePoint) {
  const auto answer = kvsJigAcquisition(*this, kvsJigAcquisition::Kind::Point, basePoint).Run();
  if (answer.status == kNormal) point = answer.point;
  m_lastText = answer.text;
  return answer.status;
}

AcEdJig::DragStatus AcEdJig::acquireDist(double& distance, const AcGePoint3d& basePoint) {
  const auto answer = kvsJigAcquisition(*this, kvsJigAcquisition::Kind::Dist, basePoint).Run();
  if (answer.status == kNormal) distance = answer.value;
  m_lastText = answer.text;
  return answer.status;
}

AcEdJig::DragStatus AcEdJig::acquireAngle(double& angle, const AcGePoint3d& basePoint) {
  const auto answer = kvsJigAcquisition(*this, kvsJigAcquisition::Kind::Angle, basePoint).Run();
  if (answer.status == kNormal) angle = answer.value;
  m_lastText = answer.text;
  return answer.status;
}

AcEdJig::DragStatus AcEdJig::acquireString(ACHAR (&text)[2049]) {
  DragStatus status = kNormal;
  std::u16string typed;
  if (m_lastText) {
    typed = *m_lastText;
  } else {
    const auto answer = kvsJigAcquisition(*this, kvsJigAcquisition::Kind::String, std::nullopt).Run();
    status = answer.status;
    typed = answer.text;
  }
  m_lastText.reset();
  const std::size_t length = std::min<std::size_t>(typed.size(), 2048);
  std::copy_n(typed.data(), length, text);
  text[length] = u'\0';
  return status;
}
