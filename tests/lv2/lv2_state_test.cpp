// State through the LV2 state extension: the JSON state document saved by one instance restores the same
// settings in another, and a damaged value leaves the plug-in as it was.
#include <gtest/gtest.h>

#include <lv2/atom/atom.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "tests/lv2/lv2_test_host.h"

namespace {

using lv2_test::Channels;
using lv2_test::StoredState;
using lv2_test::TestInstance;
using lv2_test::TestSignal;

std::string DocumentOf(StoredState& state, TestInstance& fx) {
  const auto& value = state.values.at(fx.uris.Map(orvo_lv2::kStateDocumentUri));
  return std::string(value.bytes.data());
}

void Configure(TestInstance& fx) {
  fx.SetControl(kLevel, 25.0f);
  fx.SetControl(kSustain, 80.0f);
  fx.SetControl(kHiss, 0.0f);
  fx.SetControl(kBrightMod, 1.0f);
  fx.SetControl(kDryWet, 60.0f);
  fx.Render(TestSignal(2, 44100, 64), 64);
}

TEST(Lv2State, ASavedDocumentRestoresTheSameSettingsInANewInstance) {
  TestInstance saved(2, 44100);
  Configure(saved);
  StoredState state;
  ASSERT_EQ(saved.Save(state), LV2_STATE_SUCCESS);
  const auto& value = state.values.at(saved.uris.Map(orvo_lv2::kStateDocumentUri));
  EXPECT_EQ(value.type, saved.uris.Map(LV2_ATOM__String));
  EXPECT_EQ(value.flags, uint32_t{LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE});
  EXPECT_EQ(value.bytes.back(), '\0');
  EXPECT_NE(DocumentOf(state, saved).find("{\"name\":\"Level\",\"value\":25.0}"), std::string::npos);

  // The new instance's ports stay at their defaults, as when a host restores before touching them; the
  // restored settings hold, and render exactly as the saved instance does.
  TestInstance restored(2, 44100);
  restored.Render(TestSignal(2, 44100, 64), 64);
  ASSERT_EQ(restored.Restore(state), LV2_STATE_SUCCESS);
  EXPECT_EQ(restored.Values(), saved.Values());
  TestInstance fresh(2, 44100);
  ASSERT_EQ(fresh.Restore(state), LV2_STATE_SUCCESS);
  // Its first run matches the saved instance's settings with the same history as a configured one.
  const Channels input = TestSignal(2, 44100, 4000);
  TestInstance reference(2, 44100);
  Configure(reference);
  fresh.Render(TestSignal(2, 44100, 64), 64);
  EXPECT_EQ(fresh.Values(), reference.Values());
  EXPECT_EQ(fresh.Render(input, 512), reference.Render(input, 512));

  // A port the host moves afterwards overrides the restored value.
  restored.SetControl(kSustain, 10.0f);
  restored.Render(TestSignal(2, 44100, 16), 16);
  EXPECT_EQ(restored.Values()[kSustain], 10.0);
}

TEST(Lv2State, ADamagedValueLeavesThePluginAsItWas) {
  TestInstance source(1, 44100);
  StoredState good;
  ASSERT_EQ(source.Save(good), LV2_STATE_SUCCESS);
  const uint32_t key = source.uris.Map(orvo_lv2::kStateDocumentUri);
  const uint32_t stringType = source.uris.Map(LV2_ATOM__String);

  struct Case {
    const char* what;
    std::string bytes;
    bool otherType;
    LV2_State_Status expected;
  };
  const std::string text = DocumentOf(good, source);
  const Case cases[] = {
      {"not JSON", std::string("{\"params\":[", 12), false, LV2_STATE_ERR_UNKNOWN},
      {"cut short", text.substr(0, text.size() / 2) + '\0', false, LV2_STATE_ERR_UNKNOWN},
      {"no terminating zero", text, false, LV2_STATE_ERR_UNKNOWN},
      {"zero inside", text + '\0' + "x" + '\0', false, LV2_STATE_ERR_UNKNOWN},
      {"empty", std::string(1, '\0'), false, LV2_STATE_ERR_UNKNOWN},
      {"params an object", std::string("{\"params\":{\"Level\":1.0}}") + '\0', false, LV2_STATE_ERR_UNKNOWN},
      {"no params", std::string("{\"version\":\"1.0.1\"}") + '\0', false, LV2_STATE_ERR_UNKNOWN},
      {"a value as text",
       std::string(
           "{\"params\":[{\"name\":\"Level\",\"value\":5.0},{\"name\":\"Sustain\",\"value\":\"9\"}]}") +
           '\0',
       false, LV2_STATE_ERR_UNKNOWN},
      {"an entry a number", std::string("{\"params\":[{\"name\":\"Level\",\"value\":5.0},3]}") + '\0', false,
       LV2_STATE_ERR_UNKNOWN},
      {"the old byte layout", std::string("\x08\0\0\0", 4) + std::string(64, '\x40') + '\0', false,
       LV2_STATE_ERR_UNKNOWN},
      {"another type", text + '\0', true, LV2_STATE_ERR_BAD_TYPE},
  };
  for (const Case& c : cases) {
    TestInstance fx(1, 44100);
    Configure(fx);
    const std::vector<double> before = fx.Values();
    StoredState state;
    state.values[key] = {std::vector<char>(c.bytes.begin(), c.bytes.end()), c.otherType ? key : stringType,
                         0};
    EXPECT_EQ(fx.Restore(state), c.expected) << c.what;
    EXPECT_EQ(fx.Values(), before) << c.what;
  }

  // Without the property, or without a URID map, nothing is restored either.
  TestInstance fx(1, 44100);
  Configure(fx);
  StoredState empty;
  EXPECT_EQ(fx.Restore(empty), LV2_STATE_ERR_NO_PROPERTY);
  TestInstance unmapped(1, 44100, {.mapUris = false});
  EXPECT_EQ(unmapped.Save(empty), LV2_STATE_ERR_NO_FEATURE);
  EXPECT_EQ(unmapped.Restore(good), LV2_STATE_ERR_NO_FEATURE);
  EXPECT_TRUE(empty.values.empty());
}

// A sound document with names the effect does not know, or values beyond a range, restores what it can:
// unknown names are passed over and values are clamped, as the effect's own restore does.
TEST(Lv2State, UnknownNamesArePassedOverAndValuesClamped) {
  TestInstance fx(1, 44100);
  StoredState state;
  const std::string doc =
      "{\"params\":[{\"name\":\"Tone\",\"value\":3.0},{\"name\":\"Sustain\",\"value\":250.0},"
      "{\"name\":\"Attack\",\"value\":12.5}],\"version\":\"9.9\"}";
  state.values[fx.uris.Map(orvo_lv2::kStateDocumentUri)] = {
      std::vector<char>(doc.c_str(), doc.c_str() + doc.size() + 1), fx.uris.Map(LV2_ATOM__String), 0};
  EXPECT_EQ(fx.Restore(state), LV2_STATE_SUCCESS);
  EXPECT_EQ(fx.Values()[kSustain], 100.0);
  EXPECT_EQ(fx.Values()[kAttack], 12.5);
  EXPECT_EQ(fx.Values()[kLevel], 70.0);
}

// Hosts save while the audio thread runs. A save sees the settings of one moment: the run thread moves
// Level and Sustain together in every cycle (ports written and run, as one step under the plug-in's lock,
// since a save reads the ports too), and every saved document holds them equal.
TEST(Lv2State, ASaveWhileRunningSeesTheSettingsOfOneMoment) {
  TestInstance fx(2, 44100);
  const Channels input = TestSignal(2, 44100, 64);
  fx.SetControl(kLevel, 80.0f);
  fx.SetControl(kSustain, 80.0f);
  fx.Render(input, 64);
  std::atomic<bool> done{false};
  std::atomic<int> runs{0};
  std::thread audio([&] {
    for (int i = 0; !done.load(); ++i) {
      const float value = i % 2 == 0 ? 20.0f : 80.0f;
      IPlugLockGuard cycle(fx.adapter->Plugin());
      fx.SetControl(kLevel, value);
      fx.SetControl(kSustain, value);
      fx.Render(input, 64);
      ++runs;
    }
  });
  // Saves go on until both threads have done a fair share of their work side by side.
  int saves = 0, mismatched = 0;
  for (; saves < 200 || runs.load() < 200; ++saves) {
    StoredState state;
    ASSERT_EQ(fx.Save(state), LV2_STATE_SUCCESS);
    const std::string doc = DocumentOf(state, fx);
    const size_t level = doc.find("\"Level\",\"value\":");
    const size_t sustain = doc.find("\"Sustain\",\"value\":");
    ASSERT_NE(level, std::string::npos);
    ASSERT_NE(sustain, std::string::npos);
    mismatched += doc.substr(level + 16, 4) != doc.substr(sustain + 18, 4);
  }
  done = true;
  audio.join();
  EXPECT_EQ(mismatched, 0) << "of " << saves << " saves";
}

// A save right after a port change, with no run between, stores the port's value.
TEST(Lv2State, ASaveStoresPortValuesThatNoRunHasSeenYet) {
  TestInstance fx(1, 48000);
  fx.Render(TestSignal(1, 48000, 64), 64);
  fx.SetControl(kSustain, 12.5f);
  fx.SetControl(kHiss, 0.0f);
  StoredState state;
  ASSERT_EQ(fx.Save(state), LV2_STATE_SUCCESS);
  const std::string doc = DocumentOf(state, fx);
  EXPECT_NE(doc.find("\"Sustain\",\"value\":12.5"), std::string::npos) << doc;
  EXPECT_NE(doc.find("\"Analog Hiss\",\"value\":0"), std::string::npos) << doc;
}

}  // namespace
