// Parameter routing between the host adapter, the editor and the plug-in's hooks, and the editor seam.
#include <atomic>
#include <cmath>
#include <cstddef>

#include "framework/drawing_layer.h"
#include "framework/editor_seam.h"
#include "framework/iplug_base.h"
#include "framework/trace.h"

void IPlugBase::NotifyAllParametersChanged(int32_t source) {
  for (int32_t i = 0; i < ParamCount(); ++i) ParameterChanged(i, source);
}

void IPlugBase::SetParameterFromGUI(int32_t index, double normalised) {
  TracePoint("IPlugBase::SetParameterFromGUI", 570, "%d:%f", index, normalised);
  IPlugLockGuard guard(*this);
  PluginParam* param = ParamAt(index);
  // The host is told the position the parameter takes, so a gesture outside 0..1 (or NaN, which changes
  // nothing) never reaches it.
  if (param == nullptr || std::isnan(normalised)) return;
  normalised = std::fmin(std::fmax(normalised, 0.0), 1.0);
  param->SetFromNormalised(normalised);
  NotifyHostOfValue(index, normalised);
  ParameterChanged(index, kChangeFromEditor);
}

void IPlugBase::SetParameterFromHost(int32_t index, double normalised) {
  IPlugLockGuard guard(*this);
  PluginParam* param = ParamAt(index);
  if (param == nullptr) return;
  param->SetFromNormalised(normalised);
  PushParamToEditor(index, normalised, true);
  ParameterChanged(index, kChangeFromHost);
}

bool IPlugBase::ValuesMatch(const double* values, int32_t start) {
  for (int32_t i = 0; i < ParamCount(); ++i) {
    float difference = static_cast<float>(params[static_cast<size_t>(i)]->Value()) -
                       static_cast<float>(values[static_cast<ptrdiff_t>(start) + i]);
    if (!(std::fabs(difference) < 1e-5)) return false;
  }
  return true;
}

namespace {
std::atomic<const EditorSeam*> editorSeam{nullptr};
}  // namespace

void InstallEditorSeam(const EditorSeam* seam) { editorSeam.store(seam, std::memory_order_release); }
const EditorSeam* InstalledEditorSeam() { return editorSeam.load(std::memory_order_acquire); }

void IPlugBase::AttachEditor(IGraphics* newEditor) {
  // An editor exists only once the editor layer has installed its seam.
  const EditorSeam* seam = InstalledEditorSeam();
  if (newEditor == nullptr || seam == nullptr) return;
  IPlugLockGuard guard(*this);
  seam->prepareBackBuffer(*newEditor);
  // The first value each control receives becomes its double-click default.
  for (int32_t i = 0; i < ParamCount(); ++i)
    seam->pushParameter(*newEditor, i, params[static_cast<size_t>(i)]->NormalisedValue(), true);
  if (editor != nullptr && editor != newEditor) seam->release(editor);
  editor = newEditor;
  if (drawingLayer != nullptr) drawingLayer->Attach(*editor);
}

// Holds the plug-in's lock while it reads the plain values, which host updates and editor gestures write
// under the same lock; the lock is recursive, so callers that already hold it may call this too.
void IPlugBase::PushValuesToEditor() {
  if (editor == nullptr) return;
  IPlugLockGuard guard(*this);
  for (int32_t i = 0; i < ParamCount(); ++i)
    PushParamToEditor(i, params[static_cast<size_t>(i)]->Value(), false);
}

void IPlugBase::PushParamToEditor(int32_t index, double value, bool normalised) {
  if (editor != nullptr) InstalledEditorSeam()->pushParameter(*editor, index, value, normalised);
}

void IPlugBase::ApplyToEditorControl(int32_t controlIndex, double value) {
  if (editor != nullptr) InstalledEditorSeam()->applyToControl(*editor, controlIndex, value);
}
