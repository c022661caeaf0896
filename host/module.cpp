// Loading a module, starting it and reading its description.
#include "host/host_internal.h"
#include "host/module_library.h"

namespace orvo_host {
namespace {

// Resolves one export into the function pointer out. A missing name throws, and during Open that
// unwinds through Impl's destructor, which still closes the library because shutdown and the
// unload query may be unbound at that point.
template <class F>
void Bind(void* library, const char* name, F& out) {
  out = reinterpret_cast<F>(ModuleLibrarySymbol(library, name));
  if (!out) throw HostError(std::string("the module does not export ") + name);
}

// Copies the component's property list and lifts the known identifiers into typed fields. Unknown
// ones stay only in properties, a repeated identifier leaves the later value, and a component
// without a properties object gives all zeros.
ComponentInfo ReadComponent(const HostComponentDescriptor& component) {
  ComponentInfo info;
  if (!component.properties) return info;
  info.properties = component.properties->properties;
  for (const auto& [id, value] : info.properties) {
    switch (id) {
      case aax_property::kInputStem:
        info.inputStem = value;
        break;
      case aax_property::kOutputStem:
        info.outputStem = value;
        break;
      case aax_property::kNativeTypeId:
        info.nativeTypeId = static_cast<uint32_t>(value);
        break;
      case aax_property::kAudioSuiteTypeId:
        info.audioSuiteTypeId = static_cast<uint32_t>(value);
        break;
      case aax_property::kManufacturerId:
        info.manufacturerId = static_cast<uint32_t>(value);
        break;
      case aax_property::kProductId:
        info.productId = static_cast<uint32_t>(value);
        break;
      default:
        break;
    }
  }
  return info;
}

}  // namespace

// Cuts at each newline: "a\n\nb" gives "a", "" and "b", a final newline adds no empty line, and
// empty text gives no lines.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

Module::Impl::~Impl() {
  // Drops the host's reference to the collection first, so the shutdown call and the unload query
  // below run without it.
  collection = Ref<HostCollection>();
  if (exports.shutdown && root) exports.shutdown(root.get());
  // A module with live objects is left loaded: unloading it would pull the code from under them.
  if (library && (!exports.canUnloadNow || exports.canUnloadNow(root.get()) == 0))
    CloseModuleLibrary(library);
}

Module::Module(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Module::~Module() = default;

std::unique_ptr<Module> Module::Open(const std::string& path, bool verbose) {
  // Steps run in a fixed order: load, bind all seven exports, start with a fresh root, then ask
  // the module to register its effect. The first failure throws, and the Impl's destructor cleans
  // up from whatever state was reached.
  auto impl = std::make_unique<Impl>(verbose);
  impl->path = path;
  std::string why;
  impl->library = OpenModuleLibrary(path, why);
  if (!impl->library) throw HostError("cannot load module " + path + ": " + why);
  ModuleExports& e = impl->exports;
  Bind(impl->library, "ACFRegisterPlugin", e.registerPlugin);
  Bind(impl->library, "ACFRegisterComponent", e.registerComponent);
  Bind(impl->library, "ACFGetClassFactory", e.getClassFactory);
  Bind(impl->library, "ACFCanUnloadNow", e.canUnloadNow);
  Bind(impl->library, "ACFStartup", e.startup);
  Bind(impl->library, "ACFShutdown", e.shutdown);
  Bind(impl->library, "ACFGetSDKVersion", e.getSdkVersion);

  impl->root = Ref<HostRoot>(new HostRoot());
  if (e.startup(impl->root.get()) != aax_status::kOk)
    throw HostError("the module " + path + " failed to start");

  AAX_IUnknown* definition = nullptr;
  std::string printed;
  AAX_Result result;
  {
    // The scope redirects standard output only when the capture is enabled and not already active,
    // so in verbose mode printed stays empty and Diagnostics has no lines.
    StdoutCapture::Scope scope(impl->capture, printed);
    result = e.registerPlugin(impl->root.get(), &definition);
  }
  impl->diagnostics = SplitLines(printed);
  // Only the host's own collection type is accepted: any other object casts to null and takes the
  // failure path, which releases the reference registerPlugin returned.
  HostCollection* collection = dynamic_cast<HostCollection*>(static_cast<AAX_ICollectionHost*>(definition));
  if (result != aax_status::kOk || !collection) {
    if (definition) definition->Release();
    throw HostError("the module " + path + " could not describe its effect (status " +
                    std::to_string(result) + ")");
  }
  impl->collection = Ref<HostCollection>(collection);
  // Effect() dereferences the first effect and later code indexes its components, so an empty
  // description is refused here.
  if (collection->effects.empty() || collection->effects.front().second->components.empty())
    throw HostError("the module " + path + " describes no effect component");

  EffectDescription& d = impl->description;
  const HostEffectDescriptor& effect = impl->Effect();
  d.effectId = collection->effects.front().first;
  d.names = effect.names;
  d.packageNames = collection->packageNames;
  d.manufacturer = collection->manufacturer;
  d.packageVersion = collection->packageVersion;
  d.categories = effect.categories;
  // description.components is filled in the same order as effect.components, which lets
  // CreateInstance use one index for both.
  for (const auto& component : effect.components) d.components.push_back(ReadComponent(*component));
  for (const auto& [id, proc] : effect.creationProcs) d.creationProcIds.push_back(id);
  return std::unique_ptr<Module>(new Module(std::move(impl)));
}

const EffectDescription& Module::Description() const { return impl_->description; }
const std::vector<std::string>& Module::Diagnostics() const { return impl_->diagnostics; }
int32_t Module::LiveObjects() const { return impl_->exports.canUnloadNow(impl_->root.get()); }
void* Module::Export(const char* name) const { return ModuleLibrarySymbol(impl_->library, name); }

std::unique_ptr<EffectInstance> Module::CreateInstance(Layout layout, double sampleRate) {
  // Written as a negated range test so that NaN, which fails both comparisons, is rejected too.
  if (!(sampleRate >= 1000.0 && sampleRate <= 768000.0))
    throw HostError("sample rate " + std::to_string(sampleRate) + " is out of range (1000 .. 768000 Hz)");
  const int wanted = layout == Layout::Mono ? 1 : 2;
  const HostEffectDescriptor& effect = impl_->Effect();
  // Takes the first component whose input and output channel counts (the low 16 bits of each stem)
  // both equal 1 for mono or 2 for stereo.
  for (size_t i = 0; i < effect.components.size(); ++i) {
    const ComponentInfo& info = impl_->description.components[i];
    if (info.InputChannels() != wanted || info.OutputChannels() != wanted) continue;
    auto instance = std::make_unique<EffectInstance::Impl>(*impl_, *effect.components[i], info, sampleRate);
    // The creation procedure with identifier 0 is used whichever component matched.
    auto creator = effect.creationProcs.find(0);
    if (creator == effect.creationProcs.end())
      throw HostError("the module registers no effect creation procedure");
    AAX_IUnknown* created = creator->second();
    if (!created) throw HostError("the module failed to create an effect instance");
    instance->parameters = Query<AAX_IEffectParameters>(created, aax_uid::kEffectParameters);
    // Query added its own reference, so the creator's is released; the object lives on through
    // parameters.
    created->Release();
    if (!instance->parameters) throw HostError("the module's effect instance has no parameter interface");

    instance->controller = Ref<HostController>(new HostController(
        static_cast<float>(sampleRate), info.inputStem, info.outputStem, instance->transport));
    instance->controller->Attach(instance->parameters.get());
    const AAX_Result result = instance->parameters->Initialise(instance->controller.get());
    if (result != aax_status::kOk)
      throw HostError("the module failed to initialise its effect instance (status " +
                      std::to_string(result) + ")");
    // Set only after Initialise succeeded, so a throw above leaves the flag false; the render
    // context and the first parameter values follow initialisation.
    instance->initialised = true;
    instance->BuildRenderContext();
    instance->SendAllParameterValues();
    return std::unique_ptr<EffectInstance>(new EffectInstance(std::move(instance)));
  }
  throw HostError(std::string("the module has no ") + (layout == Layout::Mono ? "mono" : "stereo") +
                  " component");
}

}  // namespace orvo_host
