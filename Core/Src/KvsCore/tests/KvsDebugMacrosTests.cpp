// The reporting macros: text, code, sink, action and single evaluation of every form.
#include <KvsDebug.h>

#include "MonitorWindow.h"

#include <gtest/gtest.h>

#include <string>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::core::MonitorWindow;

// The monitor prints this code as 80070057, the number expected in each line of the first table
// test.
constexpr HRESULT kCode = E_INVALIDARG;  // code passed by the condition forms
// Differs from kCode, so a form that logs one and returns the other cannot pass with the two mixed
// up.
constexpr HRESULT kValue = 7;            // value returned by the forms that return a value
// Must differ from kCode, kValue and S_FALSE: KVS_RUN takes a returned value other than this one
// as proof that the macro itself returned.
constexpr HRESULT kWentOn = 0x4242;      // the runner's result when the macro let it go on

// The arguments of a macro: each evaluation is counted. Firing, a condition holds and a code or
// expression yields kCode; otherwise the condition is false and the value S_FALSE.
struct Args {
  bool fire = false;
  int evaluations = 0;
  // Set by the runner just before the macro use. Both stand in one KVS_RUN expansion and so share
  // a line number, even where a table entry is wrapped over several lines.
  int line = 0;
  bool cond() {
    ++evaluations;
    return fire;
  }
  // The quiet value is S_FALSE, not S_OK, so the quiet pass also shows that a nonzero success code
  // is not reported.
  HRESULT value() {
    ++evaluations;
    return fire ? kCode : S_FALSE;
  }
  // Null when firing, so that `a.pointer() == NULL` holds; the condition puts the macro NULL into
  // the argument whose source text is checked.
  const void* pointer() {
    ++evaluations;
    return fire ? nullptr : this;
  }
};

// KVS_RUN starts out with Broke, because a break leaves the loop before any later statement can
// record it. Continued is recorded by the second pass, WentOn by the statement after the macro,
// and Returned and Threw outside the loop.
enum class Act { WentOn, Returned, Continued, Broke, Threw };
// The default result lets table rows name just the act when no code is returned, thrown or stored.
// Outcome{Act::Broke} therefore expects kWentOn as its result.
struct Outcome {
  Act act;
  HRESULT result = kWentOn;
};

// Runs one macro use in the first pass of a two-pass loop inside a function, and tells what it did.
// `hr` is the result variable LOGERRIF_OPER writes.
#define KVS_RUN(use)                                  \
  [](Args& a) -> Outcome {                            \
    Outcome out{Act::Broke};                          \
    try {                                             \
      const HRESULT returned = [&]() -> HRESULT {     \
        for (int pass = 0; pass < 2; ++pass) {        \
          if (pass == 1) {                            \
            out = {Act::Continued};                   \
            break;                                    \
          }                                           \
          HRESULT hr = kWentOn;                       \
          a.line = __LINE__;                          \
          use;                                        \
          out = {Act::WentOn, hr};                    \
          break;                                      \
        }                                             \
        return kWentOn;                               \
      }();                                            \
      if (returned != kWentOn) out = {Act::Returned, returned}; \
    } catch (KvsThrowCode code) {                     \
      out = {Act::Threw, code};                       \
    }                                                 \
    return out;                                       \
  }

// The same for the form that returns from a void function.
#define KVS_RUN_VOID(use)                                                           \
  [](Args& a) -> Outcome {                                                          \
    bool wentOn = false;                                                            \
    [&] {                                                                           \
      a.line = __LINE__;                                                            \
      use;                                                                          \
      wentOn = true;                                                                \
    }();                                                                            \
    return wentOn ? Outcome{Act::WentOn} : Outcome{Act::Returned};                  \
  }

// One row for each macro form: how to run it, what it logs and what it does when its argument
// fires.
struct MacroCase {
  const char* name;
  // A plain function pointer is enough because the runner lambdas capture nothing; their state
  // comes in through Args.
  Outcome (*run)(Args&);
  const char16_t* text;
  // Such a form has no quiet case, so the test skips the run with fire false.
  bool always;   // reports whatever its argument
  bool warning;  // warning sink
  // Expected when firing only; a quiet run is expected to go on with the result kWentOn.
  Outcome fired;
};

// Texts are compared character by character, including the space some forms have after "expr:" and
// the one before the closing quote. LOGERRIF_OPER is the one form that goes on with a result of
// kCode, since it writes the runner's hr, which starts as kWentOn.
const MacroCase kMacroCases[] = {
    {"RETERRIF", KVS_RUN(RETERRIF(a.cond(), kCode)), u"RETERRIF marco, expr: a.cond() ", false, false,
     {Act::Returned, kCode}},
    {"RETERRIF3", KVS_RUN(RETERRIF3(a.cond(), kCode, kValue)), u"RETERRIF3 marco, expr: a.cond() ", false, false,
     {Act::Returned, kValue}},
    {"RETERRIF3VOID", KVS_RUN_VOID(RETERRIF3VOID(a.cond(), kCode)), u"RETERRIF3VOID marco, expr: a.cond() ",
     false, false, {Act::Returned}},
    {"RETERR", KVS_RUN(RETERR(a.value())), u"RETERR marco", true, false, {Act::Returned, kCode}},
    {"ERRRET", KVS_RUN(ERRRET(a.value())), u"ERRRET marco", false, false, {Act::Returned, kCode}},
    {"ERRRET2", KVS_RUN(ERRRET2(a.value())), u"ERRRET2 marco, expr:a.value() ", false, false,
     {Act::Returned, kCode}},
    {"ERRRET3", KVS_RUN(ERRRET3(a.value(), kValue)), u"ERRRET3 marco, expr:a.value() ", false, false,
     {Act::Returned, kValue}},
    {"LOGERR", KVS_RUN(LOGERR(a.value())), u"LOGERR marco", true, false, {Act::WentOn}},
    {"LOGERR2", KVS_RUN(LOGERR2(a.value())), u"LOGERR2 marco, expr:a.value() ", false, false, {Act::WentOn}},
    {"LOGERRIF", KVS_RUN(LOGERRIF(a.cond(), kCode)), u"LOGERRIF marco, expr:a.cond() ", false, false,
     {Act::WentOn}},
    {"LOGERRIF_OPER", KVS_RUN(LOGERRIF_OPER(a.cond(), kCode)), u"LOGERRIF_OPER marco, expr:a.cond() ", false,
     false, {Act::WentOn, kCode}},
    {"CONTINUEERRIF", KVS_RUN(CONTINUEERRIF(a.cond(), kCode)), u"CONTINUEERRIF marco, expr: a.cond() ", false,
     false, {Act::Continued}},
    {"ERRCONTINUE", KVS_RUN(ERRCONTINUE(a.value())), u"ERRCONTINUE marco", false, false, {Act::Continued}},
    {"ERRCONTINUE2", KVS_RUN(ERRCONTINUE2(a.value())), u"ERRCONTINUE2 marco, expr:a.value() ", false, false,
     {Act::Continued}},
    {"BREAKERRIF", KVS_RUN(BREAKERRIF(a.cond(), kCode)), u"BREAKERRIF marco, expr: a.cond() ", false, false,
     {Act::Broke}},
    {"ERRBREAK", KVS_RUN(ERRBREAK(a.value())), u"ERRBREAK marco", false, false, {Act::Broke}},
    {"THROWERRIF", KVS_RUN(THROWERRIF(a.cond(), kCode)), u"THROWERRIF marco, expr:a.cond() ", false, false,
     {Act::Threw, kCode}},
    {"THROWERR", KVS_RUN(THROWERR(a.value())), u"THROWERR marco", true, false, {Act::Threw, kCode}},
    {"ERRTHROW2", KVS_RUN(ERRTHROW2(a.value())), u"ERRTHROW2 marco, expr:a.value() ", false, false,
     {Act::Threw, kCode}},
    {"RETWARNIF", KVS_RUN(RETWARNIF(a.cond(), kCode)), u"RETWARNIF marco, expr: a.cond() ", false, true,
     {Act::Returned, kCode}},
    {"RETWARNIF3", KVS_RUN(RETWARNIF3(a.cond(), kCode, kValue)), u"RETWARNIF3 marco, expr: a.cond() ", false,
     true, {Act::Returned, kValue}},
    {"LOGWARNIF", KVS_RUN(LOGWARNIF(a.cond(), kCode)), u"LOGWARNIF marco, expr:a.cond() ", false, true,
     {Act::WentOn}},
    {"LOGWARN2", KVS_RUN(LOGWARN2(a.value())), u"LOGWARN2 marco, expr:a.value() ", false, true, {Act::WentOn}},
};

// Runs each row firing and, unless it reports always, quiet, then checks the control flow, the
// counters and the monitor's record against the row.
TEST(ReportingMacros, ReportTheirTextAndCodeThenActOnceTheirArgumentFires) {
  MonitorWindow monitor;
  for (const MacroCase& c : kMacroCases) {
    for (const bool fire : {true, false}) {
      if (c.always && !fire) continue;
      SCOPED_TRACE(std::string(c.name) + (fire ? " firing" : " quiet"));
      // One monitor serves all the rows and its records pile up, so the count before the run marks
      // where this run's records begin.
      const std::size_t earlier = monitor.records().size();
      // The counters are global and keep growing, so the checks use differences instead of
      // absolute values.
      const std::int32_t errors = g_KtErrorCount, warnings = g_KtWarningCount;
      // Sets fire alone; the evaluation count starts again at 0 for each run.
      Args args{fire};
      const Outcome outcome = c.run(args);

      // Holds for quiet runs too. A macro that tested its argument and then named it again for the
      // log would count 2 when firing.
      EXPECT_EQ(args.evaluations, 1);
      // RETERRIF3 firing expects Returned with 7; quiet, it expects WentOn with 0x4242.
      const Outcome expected = fire ? c.fired : Outcome{Act::WentOn};
      EXPECT_EQ(outcome.act, expected.act);
      EXPECT_EQ(outcome.result, expected.result);
      // The condition groups as (fire && !c.warning) ? 1 : 0. RETWARNIF firing must therefore
      // leave the errors unchanged and add 1 to the warnings, so a report sent to the wrong sink
      // fails both checks.
      EXPECT_EQ(g_KtErrorCount - errors, fire && !c.warning ? 1 : 0);
      EXPECT_EQ(g_KtWarningCount - warnings, fire && c.warning ? 1 : 0);
      // Works on a copy, so the monitor's own list stays whole and the next run's starting count
      // remains right.
      auto records = monitor.records();
      records.erase(records.begin(), records.begin() + earlier);
      if (!fire) {
        EXPECT_TRUE(records.empty());
        continue;
      }
      // An ASSERT, since the checks below read records[0] and must not run on an empty list.
      ASSERT_EQ(records.size(), 1u);
      // The number is the code passed to the macro, not the value returned: RETERRIF3 returns 7
      // but still logs 80070057. For RETERR the whole line is ERROR(80070057) 'RETERR marco'.
      const std::u16string line = std::u16string(c.warning ? u"WARNING(80070057) '" : u"ERROR(80070057) '") +
                                  c.text + u"'";
      EXPECT_EQ(records[0].text, line);
      // The colour depends on the sink, while the category below is the same for errors and
      // warnings.
      EXPECT_EQ(records[0].record.colour, c.warning ? 0x0064BEu : 0x0000BEu);
      EXPECT_EQ(records[0].record.category, 0xC080100u);
      EXPECT_EQ(records[0].file, __FILE__);
      // Shows that the record carries the place where the macro is used, not a line inside the
      // header that defines it.
      EXPECT_EQ(records[0].record.line, static_cast<DWORD>(args.line));
    }
  }
}

// An argument that holds a macro is logged as written, not as the macro expands.
#define KVS_TEST_PASS(x) (x)

// Holds no expected outcome, because the first table covers what each form does.
struct SourceTextCase {
  const char* name;
  Outcome (*run)(Args&);
  const char16_t* text;
};

// Only forms that log their expression appear here. A macro that handed its argument on to another
// macro before turning it into a string would log the expansion of NULL, or (a.value()) in place
// of KVS_TEST_PASS(a.value()).
const SourceTextCase kSourceTextCases[] = {
    {"RETERRIF", KVS_RUN(RETERRIF(a.pointer() == NULL, kCode)),
     u"RETERRIF marco, expr: a.pointer() == NULL "},
    {"RETERRIF3", KVS_RUN(RETERRIF3(a.pointer() == NULL, kCode, kValue)),
     u"RETERRIF3 marco, expr: a.pointer() == NULL "},
    {"RETERRIF3VOID", KVS_RUN_VOID(RETERRIF3VOID(a.pointer() == NULL, kCode)),
     u"RETERRIF3VOID marco, expr: a.pointer() == NULL "},
    {"ERRRET2", KVS_RUN(ERRRET2(KVS_TEST_PASS(a.value()))), u"ERRRET2 marco, expr:KVS_TEST_PASS(a.value()) "},
    {"ERRRET3", KVS_RUN(ERRRET3(KVS_TEST_PASS(a.value()), kValue)),
     u"ERRRET3 marco, expr:KVS_TEST_PASS(a.value()) "},
    {"LOGERR2", KVS_RUN(LOGERR2(KVS_TEST_PASS(a.value()))), u"LOGERR2 marco, expr:KVS_TEST_PASS(a.value()) "},
    {"LOGERRIF", KVS_RUN(LOGERRIF(a.pointer() == NULL, kCode)), u"LOGERRIF marco, expr:a.pointer() == NULL "},
    {"LOGERRIF_OPER", KVS_RUN(LOGERRIF_OPER(a.pointer() == NULL, kCode)),
     u"LOGERRIF_OPER marco, expr:a.pointer() == NULL "},
    {"CONTINUEERRIF", KVS_RUN(CONTINUEERRIF(a.pointer() == NULL, kCode)),
     u"CONTINUEERRIF marco, expr: a.pointer() == NULL "},
    {"ERRCONTINUE2", KVS_RUN(ERRCONTINUE2(KVS_TEST_PASS(a.value()))),
     u"ERRCONTINUE2 marco, expr:KVS_TEST_PASS(a.value()) "},
    {"BREAKERRIF", KVS_RUN(BREAKERRIF(a.pointer() == NULL, kCode)),
     u"BREAKERRIF marco, expr: a.pointer() == NULL "},
    {"THROWERRIF", KVS_RUN(THROWERRIF(a.pointer() == NULL, kCode)),
     u"THROWERRIF marco, expr:a.pointer() == NULL "},
    {"ERRTHROW2", KVS_RUN(ERRTHROW2(KVS_TEST_PASS(a.value()))),
     u"ERRTHROW2 marco, expr:KVS_TEST_PASS(a.value()) "},
    {"RETWARNIF", KVS_RUN(RETWARNIF(a.pointer() == NULL, kCode)),
     u"RETWARNIF marco, expr: a.pointer() == NULL "},
    {"RETWARNIF3", KVS_RUN(RETWARNIF3(a.pointer() == NULL, kCode, kValue)),
     u"RETWARNIF3 marco, expr: a.pointer() == NULL "},
    {"LOGWARNIF", KVS_RUN(LOGWARNIF(a.pointer() == NULL, kCode)),
     u"LOGWARNIF marco, expr:a.pointer() == NULL "},
    {"LOGWARN2", KVS_RUN(LOGWARN2(KVS_TEST_PASS(a.value()))),
     u"LOGWARN2 marco, expr:KVS_TEST_PASS(a.value()) "},
};

TEST(ReportingMacros, LogTheSourceTextOfAnArgumentThatHoldsAMacro) {
  MonitorWindow monitor;
  for (const SourceTextCase& c : kSourceTextCases) {
    SCOPED_TRACE(c.name);
    // Always firing, since a quiet form logs no text to compare.
    Args args{true};
    c.run(args);
    EXPECT_EQ(args.evaluations, 1);
    // A copy that outlives the reference taken from it below.
    const auto texts = monitor.texts();
    ASSERT_FALSE(texts.empty());
    const std::u16string& line = texts.back();
    // Cuts the line after its first quote, which drops the sink's name and the code, so error and
    // warning forms compare alike. What is left still ends in the closing quote, hence the one
    // added to the expected text.
    EXPECT_EQ(line.substr(line.find(u'\'') + 1), std::u16string(c.text) + u"'");
  }
}

TEST(ReportingMacros, ThrowFormsAreCaughtAsTheThrowCode) {
  MonitorWindow monitor;
  // The variable's name matters: ERRTHROW2 logs its argument as written, so the expected line ends
  // in "expr:failing ".
  const HRESULT failing = MakeHResult(0x80070057u);
  // Runs a form and returns the code it threw. A form that throws nothing yields 0, which matches
  // none of the failure codes expected below.
  const auto thrown = [](auto form) -> KvsThrowCode {
    try {
      form();
    } catch (KvsThrowCode code) {
      return code;
    }
    return 0;
  };
  EXPECT_EQ(thrown([&] { ERRTHROW2(failing); }), failing);
  EXPECT_EQ(thrown([] { THROWERR(E_FAIL); }), E_FAIL);
  EXPECT_EQ(thrown([] { THROWERRIF(true, E_POINTER); }), E_POINTER);
  // The whole list is compared, so the three reports must come in call order with nothing before
  // or between them. THROWERR logs no expression; THROWERRIF logs the literal true.
  EXPECT_EQ(monitor.texts(), (std::vector<std::u16string>{u"ERROR(80070057) 'ERRTHROW2 marco, expr:failing '",
                                                          u"ERROR(80004005) 'THROWERR marco'",
                                                          u"ERROR(80004003) 'THROWERRIF marco, expr:true '"}));
}

}  // namespace KVS_UNITY_ID
}  // namespace
