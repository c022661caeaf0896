// The seven exports and the two creation procedures. Each export runs inside a handler that turns any
// exception into 0x8000FFFF; start-up and shutdown hold the host-services mutex, the others take no lock.
#include <memory>
#include <mutex>

#include "aax/aax_effect_gui.h"
#include "aax/aax_module_state.h"
#include "module/aax_describe.h"
#include "plugin/tarvik_orvo.h"

#ifdef _WIN32
#define ORVO_EXPORT extern "C"  // the module's .def file lists the exports
#else
#define ORVO_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

constexpr uint64_t kSdkVersion = 0x00000201007756BFull;

// The host-services holder lives from start-up to shutdown; exports may come from any thread.
std::mutex servicesMutex;
std::unique_ptr<AAX_VHostServices> hostServices;

template <class F>
AAX_Result Guarded(F work) {
  try {
    return work();
  } catch (...) {
    return aax_status::kUnexpected;
  }
}

}  // namespace

// The host calls the creation procedures directly, outside any export's handler: a construction that
// throws (out of memory, say) gives no object instead of an exception in the host.
AAX_IUnknown* MakeEffectInstance() {
  try {
    TarvikOrvo* instance = CreateEffectInstance();
    return instance ? static_cast<AAX_IEffectParameters*>(static_cast<AAX_CIPlugParameters*>(instance))
                    : nullptr;
  } catch (...) {
    return nullptr;
  }
}

AAX_IUnknown* MakeEditorBinding() {
  try {
    return static_cast<AAX_IEffectGUI*>(new AAX_CEffectGUI_IPLUG());
  } catch (...) {
    return nullptr;
  }
}

ORVO_EXPORT AAX_Result ACFRegisterPlugin(AAX_IUnknown* host, AAX_IUnknown** pluginDefinition) {
  return Guarded([&] {
    AAX_VCollection collection(host);
    AAX_Result result = DescribeEffect(collection);
    if (result == 0) {
      if (!pluginDefinition) return static_cast<AAX_Result>(aax_status::kHostObjectMissing);
      *pluginDefinition = nullptr;
      void* out = nullptr;
      AAX_IUnknown* hostCollection = collection.HostCollection();
      if (!hostCollection ||
          hostCollection->QueryInterface(aax_uid::kPluginDefinition, &out) != aax_status::kOk)
        result = aax_status::kHostObjectMissing;
      *pluginDefinition = static_cast<AAX_IUnknown*>(out);
    }
    return result;
  });
}

ORVO_EXPORT AAX_Result ACFRegisterComponent(AAX_IUnknown*, uint32_t, AAX_IUnknown** component) {
  return Guarded([&] {
    if (component) *component = nullptr;
    return aax_status::kOk;
  });
}

ORVO_EXPORT AAX_Result ACFGetClassFactory(AAX_IUnknown*, const AAX_Uid&, const AAX_Uid&, void** factory) {
  return Guarded([&] {
    if (factory) *factory = nullptr;
    return aax_status::kNotSupported;
  });
}

ORVO_EXPORT AAX_Result ACFCanUnloadNow(AAX_IUnknown*) { return AAX_LiveObjects().load(); }

ORVO_EXPORT AAX_Result ACFStartup(AAX_IUnknown* host) {
  return Guarded([&] {
    std::lock_guard<std::mutex> guard(servicesMutex);
    if (!hostServices && host)
      hostServices = std::make_unique<AAX_VHostServices>(host);
    else if (hostServices && !host)
      hostServices.reset();
    return aax_status::kOk;
  });
}

ORVO_EXPORT AAX_Result ACFShutdown(AAX_IUnknown*) {
  return Guarded([&] {
    std::lock_guard<std::mutex> guard(servicesMutex);
    hostServices.reset();
    return aax_status::kOk;
  });
}

ORVO_EXPORT AAX_Result ACFGetSDKVersion(uint64_t* version) {
  return Guarded([&] {
    if (version) *version = kSdkVersion;
    return aax_status::kOk;
  });
}
