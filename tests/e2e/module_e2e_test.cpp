// End to end: the built module, loaded by the substitute host (dlopen, or LoadLibrary on Windows).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

#include "aax/aax_interfaces.h"
#include "host/host_description.h"
#include "host/orvo_host.h"
#include "host/stdout_capture.h"
#ifdef _WIN32
#include "platform/win32.h"
#endif

namespace {

using namespace orvo_host;
using Buffers = std::vector<std::vector<float>>;

#ifdef _WIN32
// The names in the DLL's export directory, read from its image mapped as a resource: the loader neither
// runs it nor resolves its imports.
std::set<std::string> ExportedSymbols(const std::string& path) {
  // Names go into a set, so the test's comparison ignores export order. A module that fails to
  // load gives the empty set, which then fails the equality check against the seven expected
  // names.
  std::set<std::string> names;
  HMODULE handle = LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (!handle) return names;
  // The handle of an image mapped as a resource carries a flag in its low bits.
  const auto* base =
      reinterpret_cast<const unsigned char*>(reinterpret_cast<uintptr_t>(handle) & ~uintptr_t{3});
  // The DOS header's e_lfanew gives the offset of the NT headers, whose optional header holds the
  // data directories. Reading them through IMAGE_NT_HEADERS64 means the module must be a 64-bit
  // image.
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  // A zero-size export directory means the image exports nothing, and the set stays empty.
  if (directory.Size != 0) {
    const auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + directory.VirtualAddress);
    // AddressOfNames is the RVA of an array of NumberOfNames RVAs, each pointing at a
    // NUL-terminated name. The image is mapped with its sections laid out, so base plus RVA
    // reaches the text directly.
    const auto* nameRvas = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
    for (DWORD i = 0; i < exports->NumberOfNames; ++i)
      names.insert(reinterpret_cast<const char*>(base + nameRvas[i]));
  }
  // The name pointers point into the mapping, so it is freed only after every name has been copied
  // into the set as a std::string.
  FreeLibrary(handle);
  return names;
}
#else
std::set<std::string> ExportedSymbols(const std::string& path) {
  std::set<std::string> names;
  // nm prints each defined dynamic symbol as a line of address, type letter and name. The path is
  // single-quoted for the shell.
  FILE* pipe = popen(("nm -D --defined-only '" + path + "'").c_str(), "r");
  if (!pipe) return names;
  char line[512];
  while (std::fgets(line, sizeof line, pipe)) {
    std::string text(line);
    // The name is the text after the last space, up to the last character that is not a newline.
    // For "0000000000001234 T ACFStartup\n" the space is at index 18 and the last non-newline
    // character at 28, giving 10 characters: "ACFStartup".
    const size_t space = text.find_last_of(' ');
    names.insert(text.substr(space + 1, text.find_last_not_of("\n") - space));
  }
  pclose(pipe);
  return names;
}
#endif

// Each sample is 0.4 * sin(0.05 (s + phase) + c). Adding the channel index makes the channels
// differ. Passing a block's first sample index as phase lets consecutive blocks join into one
// continuous wave.
Buffers Sine(int channels, int32_t frames, double phase = 0.0) {
  Buffers b(static_cast<size_t>(channels), std::vector<float>(static_cast<size_t>(frames)));
  for (int c = 0; c < channels; ++c)
    for (int32_t s = 0; s < frames; ++s) b[c][s] = float(0.4 * std::sin(0.05 * (s + phase) + c));
  return b;
}

// One block of exactly `frames` through the module (the host's own splitting is not involved).
Buffers Render(EffectInstance& fx, Buffers& in, int32_t frames, int32_t length = -1) {
  // Output is pre-filled with -7 so a test can see which samples the module never wrote. A length
  // other than frames lets the buffer be sized even when frames is zero or negative.
  Buffers out(in.size(), std::vector<float>(static_cast<size_t>(length < 0 ? frames : length), -7.0f));
  std::vector<const float*> ins;
  std::vector<float*> outs;
  // Only the data pointers reach RenderBlock, so both buffer sets must stay alive until it
  // returns; there is one pointer per input channel.
  for (size_t c = 0; c < in.size(); ++c) {
    ins.push_back(in[c].data());
    outs.push_back(out[c].data());
  }
  fx.RenderBlock(ins.data(), outs.data(), frames);
  return out;
}

TEST(ModuleEndToEnd, ExportsSevenEntryPointsAndDescribesTheEffect) {
  EXPECT_EQ(
      ExportedSymbols(ORVO_MODULE_PATH),
      (std::set<std::string>{"ACFCanUnloadNow", "ACFGetClassFactory", "ACFGetSDKVersion",
                             "ACFRegisterComponent", "ACFRegisterPlugin", "ACFShutdown", "ACFStartup"}));
  auto module = Module::Open(ORVO_MODULE_PATH);
  const EffectDescription& d = module->Description();
  EXPECT_EQ(d.effectId, "com.Tarvik.aax.TarvikOrvo");
  EXPECT_EQ(d.names, std::vector<std::string>{"TarvikOrvo"});
  EXPECT_EQ(d.manufacturer, "Tarvik");
  // The module's printed lines are compared exactly, order included.
  EXPECT_EQ(module->Diagnostics(),
            (std::vector<std::string>{"***** inputs 1 *****", "***** inputs 2 *****"}));
  // The assertion stops the test before indexing a second component that is not there. Within each
  // component the input and output stems are equal, while the two components differ in stems and
  // in both type IDs.
  ASSERT_EQ(d.components.size(), 2u);
  EXPECT_EQ(d.components[0].inputStem, 0x00000001);
  EXPECT_EQ(d.components[0].outputStem, 0x00000001);
  EXPECT_EQ(d.components[1].inputStem, 0x00010002);
  EXPECT_EQ(d.components[1].outputStem, 0x00010002);
  EXPECT_EQ(d.components[0].nativeTypeId, AAX_FourCC("EFN1"));
  EXPECT_EQ(d.components[0].audioSuiteTypeId, AAX_FourCC("EFA1"));
  EXPECT_EQ(d.components[1].nativeTypeId, AAX_FourCC("EFN2"));
  EXPECT_EQ(d.components[1].audioSuiteTypeId, AAX_FourCC("EFA2"));
  EXPECT_EQ(d.creationProcIds, (std::vector<int32_t>{0, 1}));

  // The entry point is looked up by name and cast to the signature it is called with; the null
  // check comes before the call.
  auto sdkVersion = reinterpret_cast<AAX_Result (*)(uint64_t*)>(module->Export("ACFGetSDKVersion"));
  uint64_t version = 0;
  ASSERT_NE(sdkVersion, nullptr);
  EXPECT_EQ(sdkVersion(&version), 0);
  EXPECT_EQ(version, 0x00000201007756BFull);

  EXPECT_EQ(module->LiveObjects(), 0);
  {
    auto fx = module->CreateInstance(Layout::Stereo, 48000);
    EXPECT_EQ(module->LiveObjects(), 1);
  }
  EXPECT_EQ(module->LiveObjects(), 0);
}

TEST(ModuleEndToEnd, ModuleObjectsAnswerTheirQueriesAndAreCountedUntilReleased) {
  auto module = Module::Open(ORVO_MODULE_PATH);
  auto getClassFactory =
      reinterpret_cast<decltype(&ACFGetClassFactory)>(module->Export("ACFGetClassFactory"));
  auto registerComponent =
      reinterpret_cast<decltype(&ACFRegisterComponent)>(module->Export("ACFRegisterComponent"));
  auto registerPlugin = reinterpret_cast<decltype(&ACFRegisterPlugin)>(module->Export("ACFRegisterPlugin"));
  // factory starts out pointing at itself, a non-null value, so the check below proves the refused
  // call wrote nullptr rather than leaving it untouched.
  void* factory = &factory;
  EXPECT_EQ(getClassFactory(nullptr, aax_uid::kRoot, aax_uid::kRoot, &factory), -20009);
  EXPECT_EQ(factory, nullptr);
  // Same trick: component starts non-null so the call is seen to clear it.
  AAX_IUnknown* component = reinterpret_cast<AAX_IUnknown*>(&factory);
  EXPECT_EQ(registerComponent(nullptr, 0, &component), 0);
  EXPECT_EQ(component, nullptr);

  // Both creation procedures, as a registration hands them to the host.
  Ref<HostRoot> root(new HostRoot());
  AAX_IUnknown* definition = nullptr;
  StdoutCapture capture(true);
  // Begin and End bracket only the registration, so whatever it prints is taken away from the
  // test's output.
  capture.Begin();
  const AAX_Result registered = registerPlugin(root.get(), &definition);
  capture.End();
  ASSERT_EQ(registered, 0);
  // The definition is cast to the collection-host interface first, then dynamic_cast finds the
  // HostCollection behind it. A null result means the registration handed back some other object.
  Ref<HostCollection> collection(
      dynamic_cast<HostCollection*>(static_cast<AAX_ICollectionHost*>(definition)));
  ASSERT_TRUE(collection);
  // The first effect's creation procedures, in registration order. As the queries below check,
  // index 0 creates the object that answers the parameter interfaces, and index 1 the one that
  // answers the GUI interface.
  const auto& procs = collection->effects.at(0).second->creationProcs;
  AAX_IUnknown* instance = procs.at(0)();
  AAX_IUnknown* binding = procs.at(1)();
  ASSERT_TRUE(instance && binding);
  // Each created object counts as one live object until its last reference is released.
  EXPECT_EQ(module->LiveObjects(), 2);

  const AAX_Result noInterface = static_cast<AAX_Result>(0x80000004);
  // out again starts non-null, so each refused query is seen to clear it.
  void* out = &out;
  EXPECT_EQ(instance->QueryInterface(aax_uid::kEffectGUI, &out), noInterface);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(binding->QueryInterface(aax_uid::kEffectParameters, &out), noInterface);
  EXPECT_EQ(out, nullptr);
  const std::pair<AAX_IUnknown*, AAX_Uid> answered[] = {{instance, aax_uid::kEffectParameters},
                                                        {instance, aax_uid::kEffectParameters2},
                                                        {instance, aax_uid::kRoot},
                                                        {binding, aax_uid::kEffectGUI},
                                                        {binding, aax_uid::kRoot}};
  for (const auto& [object, iid] : answered) {
    ASSERT_EQ(object->QueryInterface(iid, &out), 0);
    // The creation reference is still held, so releasing the query's reference leaves exactly 1.
    EXPECT_EQ(static_cast<AAX_IUnknown*>(out)->Release(), 1u);  // the answer added a reference
  }

  // Dropping the creation reference destroys each object in turn, and the live count falls by one
  // each time.
  EXPECT_EQ(instance->Release(), 0u);
  EXPECT_EQ(module->LiveObjects(), 1);
  EXPECT_EQ(binding->Release(), 0u);
  EXPECT_EQ(module->LiveObjects(), 0);
}

TEST(ModuleEndToEnd, ParametersAreListedAndSetFromDisplayTexts) {
  auto module = Module::Open(ORVO_MODULE_PATH);
  auto fx = module->CreateInstance(Layout::Stereo, 44100);
  std::vector<ParameterInfo> list = fx->Parameters();
  // Index 0 is the master bypass and index 1 is Level; the indices used below rely on this order.
  ASSERT_EQ(list.size(), 9u);
  EXPECT_EQ(list[1].name, "Level");
  EXPECT_EQ(list[1].valueText, "70.00%");
  EXPECT_EQ(list[0].valueText, "bypass");

  // A bare number is read in display units. The position of 0.5 for 25% shows the knob position
  // does not move linearly with the displayed value.
  fx->SetParameter("Level", "25");
  fx->SetParameter("attack", "25.00%");
  fx->SetParameter("Bright Mod", "on");
  list = fx->Parameters();
  EXPECT_EQ(list[1].valueText, "25.00%");
  EXPECT_DOUBLE_EQ(list[1].position, 0.5);
  EXPECT_EQ(list[2].valueText, "25.00%");
  EXPECT_EQ(list[7].valueText, "on");

  struct Case {
    const char* name;
    const char* text;
    const char* message;
  };
  // Each message is checked as a prefix (rfind at 0). So the unknown-name case only needs the
  // start of the parameter list that follows.
  const Case errors[] = {
      {"Volume", "1", "unknown parameter 'Volume'; parameters are: Master Bypass, Level,"},
      {"Level", "loud", "cannot read 'loud' for Level; expected a number in 0.00% .. 100.00%"},
      {"Level", "150", "'150' is out of range for Level (0.00% .. 100.00%)"},
      {"Bypass", "yes", "cannot read 'yes' for Bypass; accepted: off, on"},
      {"Master Bypass", "off", "cannot read 'off' for Master Bypass; accepted: bypass, on"},
  };
  for (const Case& c : errors) {
    // Returning without an exception counts as a failure; every case must throw HostError.
    try {
      fx->SetParameter(c.name, c.text);
      ADD_FAILURE() << c.name << " " << c.text << " was accepted";
    } catch (const HostError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
    }
  }
}

TEST(ModuleEndToEnd, RendersStereoAndMonoAndBypassesExactly) {
  auto module = Module::Open(ORVO_MODULE_PATH);
  for (Layout layout : {Layout::Mono, Layout::Stereo}) {
    auto fx = module->CreateInstance(layout, 44100);
    const int channels = layout == Layout::Mono ? 1 : 2;
    EXPECT_EQ(fx->InputChannels(), channels);
    double energy = 0.0;
    for (int block = 0; block < 8; ++block) {
      // The phase advances by 512 per block, so the eight blocks form one continuous sine.
      Buffers in = Sine(channels, 512, block * 512);
      Buffers out = Render(*fx, in, 512);
      for (const auto& channel : out)
        for (float v : channel) {
          ASSERT_TRUE(std::isfinite(v));
          energy += double(v) * v;
        }
    }
    EXPECT_GT(energy, 0.0);  // the engine starts from its parameters, not silent
    EXPECT_EQ(fx->LastRenderDiagnostic(), "attach input buffers: 0 - 2");

    // With the master bypass on, a block of a new length and a short last block both come through intact.
    fx->SetParameter("Master Bypass", "on");
    for (int32_t frames : {300, 300, 77}) {
      // With bypass on, the output must equal the input bit for bit and overwrite every sample of
      // the -7 fill.
      Buffers in = Sine(channels, frames);
      EXPECT_EQ(Render(*fx, in, frames), in) << frames;
    }
  }
}

// A run keeps standard output on the capture from its first block to its last instead of switching it
// round every block, and still knows the last block's line: at every collection and at the end.
TEST(ModuleEndToEnd, ARenderRunCapturesOnceAndKeepsTheLastLine) {
  auto module = Module::Open(ORVO_MODULE_PATH);
  // Device and inode identify the file standard output currently refers to. Redirecting it to a
  // capture changes the pair, so comparing against the caller's pair shows whether the capture is
  // in place.
  auto stdoutFile = [] {
    struct stat st {};
    fstat(STDOUT_FILENO, &st);
    return std::pair(st.st_dev, st.st_ino);
  };
  const auto caller = stdoutFile();
  Buffers in = Sine(1, 4);
  auto other = module->CreateInstance(Layout::Mono, 44100);
  // Counts below, at and above kRunCollectBlocks, the number of blocks after which a run collects
  // the captured line.
  for (int32_t blocks : {1, 5, EffectInstance::kRunCollectBlocks, EffectInstance::kRunCollectBlocks + 3}) {
    SCOPED_TRACE(blocks);
    auto fx = module->CreateInstance(Layout::Mono, 44100);
    {
      // The run lasts as long as this object. Standard output must be redirected during it and
      // back to the caller's file once the brace destroys it.
      EffectInstance::RenderRun run(*fx);
      for (int32_t b = 0; b < blocks; ++b) {
        Render(*fx, in, 4);
        ASSERT_NE(stdoutFile(), caller) << "block " << b;
      }
      Render(*other, in, 4);  // another instance's block joins the run instead of ending it
      ASSERT_NE(stdoutFile(), caller);
      // With fewer than kRunCollectBlocks of this instance's blocks, nothing has been collected
      // yet and the line is empty. At that count or more, a collection has already brought it in.
      EXPECT_EQ(fx->LastRenderDiagnostic(),
                blocks >= EffectInstance::kRunCollectBlocks ? "attach input buffers: 0 - 2" : "");
    }
    EXPECT_EQ(stdoutFile(), caller);
    // Once the run ends, the last line is known for every count, a single block included.
    EXPECT_EQ(fx->LastRenderDiagnostic(), "attach input buffers: 0 - 2");
  }
}

TEST(ModuleEndToEnd, StateRoundTripsThroughTheHost) {
  auto module = Module::Open(ORVO_MODULE_PATH);
  auto fx = module->CreateInstance(Layout::Stereo, 44100);
  fx->SetParameter("Sustain", "80");
  fx->SetParameter("Analog Hiss", "off");
  const std::vector<uint8_t> state = fx->SaveState();
  ASSERT_FALSE(state.empty());

  auto other = module->CreateInstance(Layout::Mono, 48000);
  // The counts are taken just before loading, so changes made while creating the instance are left
  // out of the differences.
  const int32_t changes = other->ChangeCount();
  const int64_t requests = other->SetValueRequestCount();
  // The state saved from a stereo instance at 44100 Hz loads into a mono instance at 48000 Hz.
  other->LoadState(state);
  EXPECT_EQ(other->SetValueRequestCount() - requests, 8);
  EXPECT_EQ(other->ChangeCount() - changes, 9);
  const std::vector<ParameterInfo> list = other->Parameters();
  EXPECT_EQ(list[3].valueText, "80.00%");
  EXPECT_EQ(list[5].valueText, "off");
  // Saving again yields the identical bytes, so the round trip loses nothing.
  EXPECT_EQ(other->SaveState(), state);
}

TEST(ModuleEndToEnd, BadFrameCountsAreHarmless) {
  auto module = Module::Open(ORVO_MODULE_PATH);
  auto fx = module->CreateInstance(Layout::Stereo, 44100);
  Buffers in = Sine(2, 64);
  // Zero and negative frame counts render nothing: every sample keeps the -7 fill.
  for (int32_t frames : {0, -1, -100000}) {
    const Buffers out = Render(*fx, in, frames, 64);
    EXPECT_EQ(out, Buffers(2, std::vector<float>(64, -7.0f))) << frames;
  }
  Buffers big = Sine(2, 70000);
  // A block of 70000 frames is answered with silence, every sample exactly 0.
  const Buffers silent = Render(*fx, big, 70000);
  EXPECT_EQ(silent, Buffers(2, std::vector<float>(70000, 0.0f)));
  Buffers after = Sine(2, 64);
  // After the oversized block, ordinary blocks still come out finite.
  for (const auto& channel : Render(*fx, after, 64))
    for (float v : channel) EXPECT_TRUE(std::isfinite(v));
}

}  // namespace
