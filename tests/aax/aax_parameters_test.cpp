// The parameter bridge: host parameters built from the plug-in's, the host's queries with their status
// codes, and the value flows in both directions.
#include <gtest/gtest.h>

#include <cmath>

#include "module/aax_describe.h"
#include "plugin/tarvik_orvo.h"
#include "tests/aax/aax_test_support.h"

namespace {

using aax_test::ProbePlugin;
using aax_test::TestInstance;

// Wraps a factory-made effect as an instance initialised on two channels; the TestInstance takes
// the object over and releases it when it goes.
TestInstance MakeOrvo() { return TestInstance(static_cast<TarvikOrvo*>(CreateEffectInstance()), 2); }

// An instance made by the factory that no host has initialised, as a new instance recalling a state is.
struct TestOrvoFresh {
  TarvikOrvo* orvo = CreateEffectInstance();
  // Deletes the object directly, since no TestInstance adopted it.
  ~TestOrvoFresh() { delete orvo; }
  TarvikOrvo* operator->() { return orvo; }
};

// Ignores the status, so an index with no parameter yields whatever the call left in id;
// out-of-range indexes are checked with their status in the next test.
std::string IdAt(AAX_IEffectParameters& p, int32_t index) {
  AAX_CString id;
  p.ParameterIdAt(index, &id);
  return id.Str();
}

TEST(HostParameters, TheEffectShowsNineWithTheirTapersAndDisplays) {
  TestInstance fx = MakeOrvo();
  AAX_IEffectParameters& p = fx.params;
  int32_t count = 0;
  p.ParameterCount(&count);
  ASSERT_EQ(count, 9);
  const char* names[9] = {"Master Bypass", "Level",   "Attack",     "Sustain", "Analog Saturation",
                          "Analog Hiss",   "Dry/Wet", "Bright Mod", "Bypass"};
  // Switches and both bypasses have two steps; the continuous parameters have 128.
  const int32_t steps[9] = {2, 128, 128, 128, 2, 2, 128, 2, 2};
  for (int32_t i = 0; i < 9; ++i) {
    const std::string id = IdAt(p, i);
    // Index 0 is the master bypass with the empty id; every other index i has the id
    // std::to_string(i).
    EXPECT_EQ(id, i == 0 ? "" : std::to_string(i));
    AAX_CString name;
    p.ParameterName(id.c_str(), &name);
    EXPECT_EQ(name.Str(), names[i]);
    int32_t s = 0, type = -1, index = -1;
    p.StepCount(id.c_str(), &s);
    p.ParameterType(id.c_str(), &type);
    p.ParameterIndex(id.c_str(), &index);
    EXPECT_EQ(s, steps[i]) << names[i];
    // The type follows the step count: 0 for two steps, 1 for 128.
    EXPECT_EQ(type, steps[i] == 2 ? 0 : 1) << names[i];
    EXPECT_EQ(index, i);
  }
  // Seeded with x so that an unwritten output would not pass for the empty master-bypass id.
  AAX_CString bypass("x");
  p.MasterBypassId(&bypass);
  EXPECT_EQ(bypass.Str(), "");

  // Text to position and back, through every kind of display; limits apply to the position's text.
  struct Case {
    const char* id;
    const char* text;
    double position;
    int32_t limit;
    const char* shown;
  };
  // Level maps 25 to position 0.5 and 100 to 1.0. At limit 5 the six-character 25.00% drops its
  // unit. At limit 4, where neither 100.00% nor 100.00 fits, 100% is shown. Dry/Wet maps 40 to 0.4
  // and shows no unit. A switch still shows on at limit 1, and the master bypass takes both on and
  // bypass.
  const Case cases[] = {
      {"1", "25", 0.5, 32, "25.00%"}, {"1", "25.00%", 0.5, 32, "25.00%"}, {"1", "25", 0.5, 5, "25.00"},
      {"1", "100", 1.0, 4, "100%"},   {"6", "40", 0.4, 32, "40.00"},      {"4", "off", 0.0, 32, "off"},
      {"8", "on", 1.0, 1, "on"},      {"", "on", 1.0, 32, "on"},          {"", "bypass", 0.0, 32, "bypass"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " " + c.text);
    double position = -1.0;
    ASSERT_EQ(p.PositionFromText(c.id, &position, AAX_CString(c.text)), 0);
    EXPECT_DOUBLE_EQ(position, c.position);
    AAX_CString shown;
    EXPECT_EQ(p.TextFromPosition(c.id, position, &shown, c.limit), 0);
    EXPECT_EQ(shown.Str(), c.shown);
  }
}

TEST(HostParameters, QueriesReportUnknownIdsBadTextAndBadStepCounts) {
  TestInstance fx = MakeOrvo();
  AAX_IEffectParameters& p = fx.params;
  double n = 0.0;
  int32_t i = 0;
  bool b = false;
  AAX_CString s;
  AAX_IParameter* object = nullptr;
  // 0 is not the master bypass, whose id is empty, and 9 is one past the last index; all four ids
  // must fail each query below with the same status.
  for (const char* id : {"9", "0", "x", "MasterBypassID"}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(p.IsAutomatable(id, &b), -20001);
    EXPECT_EQ(p.StepCount(id, &i), -20001);
    EXPECT_EQ(p.DefaultPosition(id, &n), -20001);
    EXPECT_EQ(p.Position(id, &n), -20001);
    EXPECT_EQ(p.SetPosition(id, 0.5), -20001);
    EXPECT_EQ(p.ParameterIndex(id, &i), -20001);
    EXPECT_EQ(p.ParameterObject(id, &object), -20001);
    // The output pointer must still be null after the failed lookup.
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(p.UpdatePosition(id, 0.5, 0), -20001);
    EXPECT_EQ(p.PositionFromText(id, &n, AAX_CString("1")), -20001);
    EXPECT_EQ(p.ParameterName(id, &s), 0);  // names of unknown ids are empty, not errors
    EXPECT_EQ(s.Str(), "");
  }
  // Nine parameters give valid indexes 0 to 8, so both 9 and -1 fall outside.
  EXPECT_EQ(p.ParameterIdAt(9, &s), -20001);
  EXPECT_EQ(p.ParameterIdAt(-1, &s), -20001);
  // ValueInformation is refused with its own status, even for a known id.
  EXPECT_EQ(p.ValueInformation("1", 0, &i), -20009);
  // The rejected texts are: not a number; 150 and -1, outside Level's 0..100; On, since only
  // lower-case on is accepted; 2 for a switch; and off for the master bypass, which takes on or
  // bypass.
  for (const auto& [id, text] : std::vector<std::pair<const char*, const char*>>{
           {"1", "abc"}, {"1", "150"}, {"1", "-1"}, {"8", "On"}, {"8", "2"}, {"", "off"}}) {
    EXPECT_EQ(p.PositionFromText(id, &n, AAX_CString(text)), -20002) << id << " " << text;
  }
  // A null output name is refused with the same status as bad text.
  EXPECT_EQ(p.ParameterNameWithin("1", nullptr, 4), -20002);

  ASSERT_EQ(p.ParameterObject("1", &object), 0);
  // The host object stores an unsigned step count that is reported as int32_t: 0 is refused, and
  // so is 0x80000000, which does not fit.
  for (uint32_t bad : {0u, 0x80000000u}) {
    object->SetStepCount(bad);
    EXPECT_EQ(p.StepCount("1", &i), -20033) << bad;
  }
  // 0x7FFFFFFF, the largest int32_t, passes through unchanged; the parameter keeps this count for
  // the rest of the test.
  object->SetStepCount(0x7FFFFFFFu);
  EXPECT_EQ(p.StepCount("1", &i), 0);
  EXPECT_EQ(i, 0x7FFFFFFF);
}

// The probe's name holds its short forms as lines, longest first. A length of 9 cannot hold the
// ten-character Input Gain, so Gain is taken; 3 leaves only G, and 0 gives the empty name.
TEST(HostParameters, ShortNamesPickTheLongestLineThatFits) {
  TestInstance fx(new ProbePlugin(), 2);
  const std::pair<int32_t, const char*> cases[] = {{20, "Input Gain"}, {9, "Gain"}, {4, "Gain"},
                                                   {3, "G"},           {1, "G"},    {0, ""}};
  for (const auto& [length, expected] : cases) {
    AAX_CString name;
    EXPECT_EQ(fx.params.ParameterNameWithin("1", &name, length), 0);
    EXPECT_EQ(name.Str(), expected) << length;
  }
  AAX_CString name("x");
  // 7 is no parameter of the probe, and the name seeded with x comes back empty.
  fx.params.ParameterNameWithin("7", &name, 5);
  EXPECT_EQ(name.Str(), "");
}

TEST(HostParameters, UpdatesReachThePluginAndCountChanges) {
  auto* probe = new ProbePlugin();
  TestInstance fx(probe, 2);
  AAX_IEffectParameters& p = fx.params;
  // Initialisation may already have reported changes; clearing the list and noting the counter
  // make the checks below count only this test's updates.
  probe->changes.clear();
  const int32_t start = probe->Changes();

  EXPECT_EQ(p.UpdatePosition("1", 0.5, 0), 0);
  // The probe's Input Gain has curve 2 over 0..100, so position 0.5 gives 0.5² × 100 = 25.
  EXPECT_DOUBLE_EQ(probe->ParamAt(0)->Value(), 25.0);
  EXPECT_EQ(p.UpdatePosition("2", 0.73, 0), 0);  // a switch takes the step the host landed on: off
  EXPECT_EQ(probe->ParamAt(1)->Value(), 0.0);
  AAX_CString shown;
  p.ValueText("2", &shown, 1);
  EXPECT_EQ(shown.Str(), "off");
  EXPECT_EQ(p.UpdatePosition("", 1.0, 0), 0);  // the master bypass changes no plug-in parameter
  EXPECT_TRUE(probe->MasterBypass()->Value());
  EXPECT_EQ(p.UpdatePosition("9", 1.0, 0), -20001);
  // From 0.5, a relative step of 0.75 would reach 1.25; it is held to 1, which is 100 on the
  // probe's range.
  EXPECT_EQ(p.UpdatePositionRelative("1", 0.75), 0);  // clamped to 1
  EXPECT_DOUBLE_EQ(probe->ParamAt(0)->Value(), 100.0);

  // There are four changes: the three plug-in updates and the master bypass, while the refused id
  // 9 adds none. Only the three plug-in updates reach ParameterChanged, each with source 1.
  EXPECT_EQ(probe->Changes() - start, 4);
  const std::vector<std::pair<int32_t, int32_t>> expected{{0, 1}, {1, 1}, {0, 1}};
  EXPECT_EQ(probe->changes, expected);
}

// A switch set between its positions must show, play and recall the same thing.
TEST(HostParameters, ASwitchBetweenItsPositionsShowsPlaysAndSavesOneStep) {
  TestInstance fx = MakeOrvo();
  auto& orvo = static_cast<TarvikOrvo&>(fx.plugin);
  struct Case {
    double position;
    const char* shown;
    bool hiss;
    double stored;
  } cases[] = {
      {0.7, "off", false, 0.0}, {0.999, "off", false, 0.0}, {1.0, "on", true, 1.0}, {0.2, "off", false, 0.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    fx.params.UpdatePosition("5", c.position, 0);  // Analog Hiss
    AAX_CString shown;
    fx.params.ValueText("5", &shown, 32);
    EXPECT_EQ(shown.Str(), c.shown);
    EXPECT_EQ(orvo.engine.hiss, c.hiss);
    // The plug-in stores the step, 0 or 1, not the raw position, so a saved state holds what was
    // heard.
    EXPECT_EQ(orvo.ParamAt(kHiss)->Value(), c.stored);

    StateChunk saved;
    orvo.SerializeState(saved);
    TestOrvoFresh other;
    // Recalled into a separate, uninitialised instance, the saved step must give both the same
    // stored value and the same engine hiss flag.
    other->RestoreState(saved, 0);
    EXPECT_EQ(other->ParamAt(kHiss)->Value(), c.stored);
    EXPECT_EQ(other->engine.hiss, c.hiss);
  }
}

// Positions outside 0..1 are held to the range where they enter; NaN changes nothing, on either side.
TEST(HostParameters, UpdatesOutsideTheRangeAreHeldToItAndNaNIsIgnored) {
  TestInstance fx = MakeOrvo();
  auto& orvo = static_cast<TarvikOrvo&>(fx.plugin);
  struct Case {
    const char* id;
    int32_t index;
    double position;
    double value;
    const char* shown;
  } cases[] = {
      {"1", kLevel, 0.5, 25.0, "25.00%"},    {"1", kLevel, NAN, 25.0, "25.00%"},
      {"1", kLevel, -0.5, 0.0, "0.00%"},     {"1", kLevel, 7.0, 100.0, "100.00%"},
      {"2", kAttack, -0.5, 0.0, "0.00%"},    {"2", kAttack, INFINITY, 100.0, "100.00%"},
      {"2", kAttack, NAN, 100.0, "100.00%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " " + std::to_string(c.position));
    EXPECT_EQ(fx.params.UpdatePosition(c.id, c.position, 0), 0);
    EXPECT_EQ(orvo.ParamAt(c.index)->Value(), c.value);
    AAX_CString shown;
    fx.params.ValueText(c.id, &shown, 32);
    EXPECT_EQ(shown.Str(), c.shown);
    double position = -1.0;
    fx.params.Position(c.id, &position);
    // Whatever came in, NaN included, the host-side position reads back inside 0..1.
    EXPECT_GE(position, 0.0);
    EXPECT_LE(position, 1.0);
  }
  // Level at 100 % reaches the engine as 1.0.
  EXPECT_EQ(orvo.engine.level, 1.0);
  EXPECT_EQ(orvo.engine.attackMs, 100.0);  // Attack at 100 % is the fastest
}

// What the host sees of an update: the module reports each new value to the host's automation once, as the
// position the host parameter now holds (a switch's step); an update to the value it has reports nothing.
TEST(HostParameters, UpdatesReportTheNewValueToTheHost) {
  TestInstance fx = MakeOrvo();
  // Initialisation may already have reported values; clearing them counts only this test's
  // updates.
  fx.automation.currentValues.clear();
  fx.params.UpdatePosition("1", 0.5, 0);
  fx.params.UpdatePosition("1", 0.5, 0);
  fx.params.UpdatePosition("5", 0.7, 0);  // Analog Hiss from on to off
  fx.params.UpdatePosition("8", 1.0, 0);
  fx.params.UpdatePosition("", 1.0, 0);
  fx.params.UpdatePosition("1", NAN, 0);
  // The repeated 0.5 adds nothing, and the hiss update at 0.7 is reported as its step, 0.0. The
  // NaN update reports nothing, while the switch and the master bypass each report 1.0.
  const std::vector<std::pair<std::string, double>> expected{{"1", 0.5}, {"5", 0.0}, {"8", 1.0}, {"", 1.0}};
  ASSERT_EQ(fx.automation.currentValues.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(fx.automation.currentValues[i].first, expected[i].first) << i;
    EXPECT_DOUBLE_EQ(fx.automation.currentValues[i].second, expected[i].second) << i;
  }
  double position = -1.0;
  fx.params.Position("5", &position);
  // The host parameter holds the step itself, not the 0.7 that was sent.
  EXPECT_EQ(position, 0.0);
}

TEST(HostParameters, EditorGesturesAskTheHostWhichConfirms) {
  auto* probe = new ProbePlugin();
  TestInstance fx(probe, 2);
  probe->changes.clear();
  // Counters and requests left from initialisation are cleared so that only this gesture is
  // counted.
  fx.automation.touches = fx.automation.releases = 0;
  fx.automation.setValueRequests.clear();

  probe->BeginHostEdit(0);
  probe->SetParameterFromGUI(0, 0.5);
  probe->EndHostEdit(0);
  // The probe has two parameters, so neither index 5 nor index -1 names one.
  probe->BeginHostEdit(5);  // no such parameter: nothing
  probe->NotifyHostOfValue(-1, 0.5);

  EXPECT_EQ(fx.automation.touches, 2);
  EXPECT_EQ(fx.automation.releases, 2);
  ASSERT_EQ(fx.automation.setValueRequests.size(), 1u);
  // The request carries the host id 1 for the probe's parameter 0.
  EXPECT_EQ(fx.automation.setValueRequests[0].first, "1");
  EXPECT_DOUBLE_EQ(fx.automation.setValueRequests[0].second, 0.5);
  // The host's confirmation arrives inside the gesture, then the editor's own notification.
  const std::vector<std::pair<int32_t, int32_t>> expected{{0, 1}, {0, 3}};
  EXPECT_EQ(probe->changes, expected);
  double position = 0.0;
  fx.params.Position("1", &position);
  EXPECT_DOUBLE_EQ(position, 0.5);
}

TEST(HostParameters, DefaultsAndSecondInitialisation) {
  auto* probe = new ProbePlugin();
  TestInstance fx(probe, 2);
  AAX_IEffectParameters& p = fx.params;
  double n = 0.0;
  p.DefaultPosition("1", &n);
  // The probe's default of 50 with curve 2 sits at the position p where p² × 100 = 50, that is
  // √0.5 ≈ 0.7071.
  EXPECT_DOUBLE_EQ(n, std::sqrt(0.5));
  // A default position above 1 is accepted and held to 1.
  EXPECT_EQ(p.SetDefaultPosition("1", 2.0), 0);
  p.DefaultPosition("1", &n);
  EXPECT_EQ(n, 1.0);

  // A second initialisation appends the identifiers again and keeps the first host parameters.
  ASSERT_EQ(p.Initialise(fx.controller.get()), 0);
  int32_t count = 0;
  p.ParameterCount(&count);
  // There are still three host parameters, the probe's two and the master bypass, though the id
  // list below has doubled.
  EXPECT_EQ(count, 3);
  EXPECT_EQ(probe->HostParamIds(), (std::vector<std::string>{"1", "2", "1", "2"}));
  // The master bypass still works after the second initialisation.
  EXPECT_EQ(p.UpdatePosition("", 1.0, 0), 0);
  EXPECT_TRUE(probe->MasterBypass()->Value());
}

}  // namespace
