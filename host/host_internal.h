// The state behind the host's API classes, shared by module.cpp and effect_instance.cpp.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/host_controller.h"
#include "host/host_description.h"
#include "host/orvo_host.h"
#include "host/stdout_capture.h"

namespace orvo_host {

// The module's exports, looked up by name.
struct ModuleExports {
  decltype(&ACFRegisterPlugin) registerPlugin = nullptr;
  decltype(&ACFRegisterComponent) registerComponent = nullptr;
  decltype(&ACFGetClassFactory) getClassFactory = nullptr;
  decltype(&ACFCanUnloadNow) canUnloadNow = nullptr;
  decltype(&ACFStartup) startup = nullptr;
  decltype(&ACFShutdown) shutdown = nullptr;
  decltype(&ACFGetSDKVersion) getSdkVersion = nullptr;
};

struct Module::Impl {
  std::string path;
  void* library = nullptr;
  ModuleExports exports;
  Ref<HostRoot> root;
  Ref<HostCollection> collection;
  EffectDescription description;
  std::vector<std::string> diagnostics;
  StdoutCapture capture;

  explicit Impl(bool verbose) : capture(!verbose) {}
  ~Impl();
  const HostEffectDescriptor& Effect() const { return *collection->effects.front().second; }
};

// The host-owned render context of one instance and the storage its fields point at.
struct RenderContextStorage {
  AAX_RenderContext context{};
  std::vector<float*> inputs;
  std::vector<float*> outputs;
  int32_t frames = 0;
  std::vector<std::unique_ptr<unsigned char[]>> privateBlocks;
  std::vector<std::unique_ptr<HostTransportNode>> nodes;
};

struct EffectInstance::Impl {
  Module::Impl& module;
  const HostComponentDescriptor& component;
  ComponentInfo info;
  double sampleRate;
  TransportState transport;
  Ref<HostController> controller;
  Ref<AAX_IEffectParameters> parameters;
  RenderContextStorage storage;
  std::string lastRenderDiagnostic;
  bool initialised = false;
  bool inRun = false;                     // a RenderRun holds standard output captured
  int32_t blocksSinceCollect = 0;         // blocks whose lines the run has not read yet
  std::vector<const float*> blockInputs;  // Render's per-block pointers, sized once
  std::vector<float*> blockOutputs;

  Impl(Module::Impl& m, const HostComponentDescriptor& c, ComponentInfo i, double rate)
      : module(m), component(c), info(std::move(i)), sampleRate(rate) {}
  ~Impl();
  void BuildRenderContext();
  void SendAllParameterValues();
  // Keeps the last line of text captured from the module as the render diagnostic.
  void KeepLastLine(const std::string& text);
};

// Splits the text into its lines (without the line ends).
std::vector<std::string> SplitLines(const std::string& text);

}  // namespace orvo_host
