// The effect description, the exports and the module objects' interface queries.
#include <gtest/gtest.h>

#include "aax/aax_effect_gui.h"
#include "aax/aax_effect_parameters.h"
#include "host/host_controller.h"
#include "host/host_description.h"
#include "host/stdout_capture.h"
#include "module/aax_describe.h"

namespace {

using orvo_host::HostCollection;
using orvo_host::HostComponentDescriptor;
using orvo_host::HostRoot;
using orvo_host::Ref;

// What Describe gathers from one DescribeEffect run: the host collection it filled, its return
// value and everything it printed to stdout.
struct Described {
  Ref<HostCollection> collection;
  int32_t result = 0;
  std::string printed;
};

// The collection wrapper lives only inside this function, so the host collection gets an extra
// reference before Ref adopts it. Ref takes over a new object's reference without adding one, as
// with the HostRoot, and this way the collection outlives the wrapper.
Described Describe(const EffectTexts& texts) {
  Ref<HostRoot> root(new HostRoot());
  AAX_VCollection collection(root.get());
  Described d;
  orvo_host::StdoutCapture capture(true);
  capture.Begin();
  d.result = DescribeEffect(collection, texts);
  d.printed = capture.End();
  auto* host = dynamic_cast<HostCollection*>(static_cast<AAX_ICollectionHost*>(collection.HostCollection()));
  host->AddRef();
  d.collection = Ref<HostCollection>(host);
  return d;
}

// Linear search of a component's property list that returns -1 when the key is absent, so a result
// of -1 also stands for a missing property.
int32_t Property(const HostComponentDescriptor& c, uint32_t id) {
  for (const auto& [key, value] : c.properties->properties)
    if (key == id) return value;
  return -1;
}

TEST(Description, TheEffectHasAMonoAndAStereoComponent) {
  Ref<HostRoot> root(new HostRoot());
  AAX_VCollection collection(root.get());
  orvo_host::StdoutCapture capture(true);
  capture.Begin();
  ASSERT_EQ(DescribeEffect(collection), 0);
  // The two printed lines come one per component, in order.
  EXPECT_EQ(capture.End(), "***** inputs 1 *****\n***** inputs 2 *****\n");
  auto* host = dynamic_cast<HostCollection*>(static_cast<AAX_ICollectionHost*>(collection.HostCollection()));
  ASSERT_EQ(host->effects.size(), 1u);
  EXPECT_EQ(host->effects[0].first, "com.Tarvik.aax.TarvikOrvo");
  EXPECT_EQ(host->manufacturer, "Tarvik");
  EXPECT_EQ(host->packageVersion, 0x10001u);
  const auto& effect = *host->effects[0].second;
  EXPECT_EQ(effect.names, std::vector<std::string>{"TarvikOrvo"});
  EXPECT_EQ(effect.categories, std::vector<uint32_t>{2});
  EXPECT_EQ(effect.creationProcs.size(), 2u);
  ASSERT_EQ(effect.components.size(), 2u);
  const uint32_t types[2][2] = {{AAX_FourCC("EFN1"), AAX_FourCC("EFA1")},
                                {AAX_FourCC("EFN2"), AAX_FourCC("EFA2")}};
  const int32_t stems[2] = {0x00000001, 0x00010002};
  for (int i = 0; i < 2; ++i) {
    const HostComponentDescriptor& c = *effect.components[static_cast<size_t>(i)];
    EXPECT_EQ(Property(c, 51), stems[i]);
    EXPECT_EQ(Property(c, 52), stems[i]);
    EXPECT_EQ(static_cast<uint32_t>(Property(c, 13)), types[i][0]);
    EXPECT_EQ(static_cast<uint32_t>(Property(c, 14)), types[i][1]);
    EXPECT_EQ(static_cast<uint32_t>(Property(c, 11)), AAX_FourCC("TrVk"));
    EXPECT_EQ(static_cast<uint32_t>(Property(c, 12)), AAX_FourCC("Orvo"));
    EXPECT_EQ(Property(c, 56), 0);
    EXPECT_EQ(Property(c, 60), 1);
    EXPECT_EQ(Property(c, 151), -1);
    EXPECT_NE(c.processProc, nullptr);
  }
}

// Each layout string is split into tokens; the cases show which tokens yield components and how
// the name text becomes a name list.
TEST(Description, LayoutTokensAndNameLists) {
  struct Case {
    const char* channels;
    const char* names;
    std::vector<std::pair<int32_t, int32_t>> stems;
    std::vector<uint32_t> nativeIds;
    size_t nameCount;
  };
  // In the second case the token x-2 yields no component, so the 2-2 token becomes the second
  // component and gets EFN2. In the first case each component's two stem values differ.
  const Case cases[] = {
      {"0-2 2-0",
       "A\n",
       {{0x00000001, 0x00010002}, {0x00010002, static_cast<int32_t>(0xFF9C0000)}},
       {AAX_FourCC("EFN1"), AAX_FourCC("EFN2")},
       1},
      {"1-1 x-2 2-2", "A\n", {{1, 1}, {0x00010002, 0x00010002}}, {AAX_FourCC("EFN1"), AAX_FourCC("EFN2")}, 1},
      {"1-1", "Long Name\nShort\n", {{1, 1}}, {AAX_FourCC("EFN1")}, 2},
      {"1-1", "A\n\nB\n", {{1, 1}}, {AAX_FourCC("EFN1")}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.channels);
    Described d = Describe({c.channels, c.names, "M\n", "id"});
    EXPECT_EQ(d.result, 0);
    const auto& effect = *d.collection->effects.at(0).second;
    ASSERT_EQ(effect.components.size(), c.stems.size());
    for (size_t i = 0; i < c.stems.size(); ++i) {
      EXPECT_EQ(Property(*effect.components[i], 51), c.stems[i].first);
      EXPECT_EQ(Property(*effect.components[i], 52), c.stems[i].second);
      EXPECT_EQ(static_cast<uint32_t>(Property(*effect.components[i], 13)), c.nativeIds[i]);
    }
    // The same count shows in the effect's names and in the package names: two for two lines, but
    // only one for A, an empty line and B.
    EXPECT_EQ(effect.names.size(), c.nameCount);
    EXPECT_EQ(d.collection->packageNames.size(), c.nameCount);
  }
}

// A root that answers nothing, and one that answers the factory query with a null factory.
class EmptyRoot : public orvo_host::HostObject<AAX_IUnknown> {
 public:
  EmptyRoot() : HostObject({}) {}
};
// Unlike EmptyRoot, which answers no query, BrokenRoot reports success for the factory query but
// hands back null, and registration answers the two with different codes.
class BrokenRoot : public orvo_host::HostObject<AAX_IUnknown> {
 public:
  BrokenRoot() : HostObject({}) {}
  AAX_Result QueryInterface(const AAX_Uid& iid, void** out) override {
    if (iid == aax_uid::kComponentFactory) {
      *out = nullptr;
      return aax_status::kOk;
    }
    return HostObject::QueryInterface(iid, out);
  }
};

// Exports called without a host root answer with fixed codes; registration needs a root whose
// factory query succeeds.
TEST(Exports, AnswerAsTheHostExpects) {
  uint64_t version = 0;
  EXPECT_EQ(ACFGetSDKVersion(&version), 0);
  EXPECT_EQ(version, 0x00000201007756BFull);

  // The out pointers start non-null so the test can see the exports clear them.
  void* factory = &version;
  EXPECT_EQ(ACFGetClassFactory(nullptr, aax_uid::kRoot, aax_uid::kRoot, &factory), -20009);
  EXPECT_EQ(factory, nullptr);
  AAX_IUnknown* component = reinterpret_cast<AAX_IUnknown*>(&version);
  EXPECT_EQ(ACFRegisterComponent(nullptr, 0, &component), 0);
  EXPECT_EQ(component, nullptr);

  // A full startup, registration and shutdown against the test root; the definition comes back
  // with a reference that the caller releases.
  Ref<HostRoot> root(new HostRoot());
  EXPECT_EQ(ACFStartup(root.get()), 0);
  AAX_IUnknown* definition = nullptr;
  orvo_host::StdoutCapture capture(true);
  capture.Begin();
  EXPECT_EQ(ACFRegisterPlugin(root.get(), &definition), 0);
  capture.End();
  ASSERT_NE(definition, nullptr);
  definition->Release();
  EXPECT_EQ(ACFShutdown(root.get()), 0);

  // Both faulty roots make registration fail, each with its own code.
  Ref<EmptyRoot> empty(new EmptyRoot());
  EXPECT_EQ(ACFRegisterPlugin(empty.get(), &definition), -20004);
  Ref<BrokenRoot> broken(new BrokenRoot());
  EXPECT_EQ(ACFRegisterPlugin(broken.get(), &definition), static_cast<AAX_Result>(0x8000FFFF));
}

TEST(Exports, UnloadQueryCountsInstancesAndEditorBindings) {
  // Counted relative to the start, so objects that other tests left alive do not matter.
  const int32_t before = ACFCanUnloadNow(nullptr);
  AAX_IUnknown* instance = MakeEffectInstance();
  AAX_IUnknown* binding = MakeEditorBinding();
  EXPECT_EQ(ACFCanUnloadNow(nullptr), before + 2);

  // out starts pointing at itself, so a failed query can be seen to null it.
  void* out = &out;
  // Each object answers only its own interfaces: the instance refuses the editor interface and the
  // binding refuses the parameter interfaces.
  EXPECT_EQ(instance->QueryInterface(aax_uid::kEffectGUI, &out), static_cast<AAX_Result>(0x80000004));
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(binding->QueryInterface(aax_uid::kEffectParameters, &out), static_cast<AAX_Result>(0x80000004));
  for (const AAX_Uid& iid : {aax_uid::kEffectParameters, aax_uid::kEffectParameters2, aax_uid::kRoot}) {
    ASSERT_EQ(instance->QueryInterface(iid, &out), 0);
    // The instance starts with one reference and each successful query adds one, so releasing the
    // result leaves 1 for each of the three interfaces.
    EXPECT_EQ(static_cast<AAX_IUnknown*>(out)->Release(), 1u);
  }
  ASSERT_EQ(binding->QueryInterface(aax_uid::kEffectGUI, &out), 0);
  static_cast<AAX_IUnknown*>(out)->Release();

  instance->Release();
  binding->Release();
  // Releasing both objects returns the count to where it started.
  EXPECT_EQ(ACFCanUnloadNow(nullptr), before);
}

// Wrappers built on a null host object still answer. The controller and automation calls give one
// code and the view container's queries another, while SetViewSize succeeds and NativeView gives
// null.
TEST(Wrappers, MissingHostObjectsAnswerWithTheirRule) {
  AAX_VController controller(nullptr);
  float rate = 0.0f;
  EXPECT_EQ(controller.GetSampleRate(&rate), -20004);
  EXPECT_EQ(controller.SetSignalLatency(3), -20004);
  AAX_VAutomationDelegate automation(nullptr);
  EXPECT_EQ(automation.PostTouchRequest("1"), -20004);
  AAX_VViewContainer view(nullptr);
  uint32_t modifiers = 0;
  EXPECT_EQ(view.GetModifiers(&modifiers), -20009);
  EXPECT_EQ(view.ParameterMouseDown("1", 0), -20009);
  EXPECT_EQ(view.SetViewSize(1.0f, 2.0f), 0);
  EXPECT_EQ(view.NativeView(), nullptr);
}

}  // namespace

namespace {

TEST(EditorBinding, NeedsAControllerAndReachesItsInstanceThroughIt) {
  AAX_IUnknown* created = MakeEditorBinding();
  auto* binding = static_cast<AAX_IEffectGUI*>(created);
  // Without a controller the binding has no way to reach an instance, so it refuses to initialise.
  EXPECT_EQ(binding->Initialise(nullptr), -20011);

  orvo_host::TransportState transport;
  Ref<orvo_host::HostController> controller(new orvo_host::HostController(44100.0f, 2, 2, transport));
  AAX_IUnknown* instance = MakeEffectInstance();
  auto* parameters = static_cast<AAX_IEffectParameters*>(instance);
  // Attach takes no reference of its own: the count of 3 below is the creation, the binding's
  // reference and that AddRef.
  controller->Attach(parameters);
  ASSERT_EQ(binding->Initialise(controller.get()), 0);
  EXPECT_EQ(instance->AddRef(), 3u);  // the binding holds the instance's parameters while initialised
  instance->Release();

  Ref<orvo_host::HostViewContainer> view(new orvo_host::HostViewContainer(nullptr));
  EXPECT_EQ(binding->SetViewContainer(view.get()), 0);
  EXPECT_EQ(binding->SetViewContainer(nullptr), 0);
  AAX_CString label;
  // With the container cleared again, CustomLabel answers with the same code as the wrappers built
  // on a null host object.
  EXPECT_EQ(binding->CustomLabel("1", &label), -20004);
  EXPECT_EQ(binding->Uninitialise(), 0);
  // After Uninitialise the binding's reference is gone, so the creation plus this AddRef gives 2.
  EXPECT_EQ(instance->AddRef(), 2u);
  instance->Release();

  // The controller is detached before the last Release frees the instance, so it is never left
  // pointing at a freed object.
  controller->Attach(nullptr);
  binding->Release();
  instance->Release();
}

}  // namespace
