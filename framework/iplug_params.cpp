// Parameter routing between the host adapter, the editor and the plug-in's hooks, and the editor seam.
#include <cmath>
#include <cstddef>

#include "editor/igraphics.h"
#include "framework/drawing_layer.h"
#include "framework/iplug_base.h"
#include "framework/trace.h"

void IPlugBase::NotifyAllParametersChanged(int32_t source) {
  for (int32_t i = 0; i < ParamCount(); ++i) ParameterChanged(i, source);
}

void IPlugBase::SetParameterFromGUI(int32_t index, double normalised) {
  TracePoint("IPlugBase::SetParameterFromGUI", 570, "%d:%f", index, normalised);
  IPlugLockGuard guard(*this);
  PluginParam* param = ParamAt(index);
  if (param == nullptr) return;
  param->SetFromNormalised(normalised);
  NotifyHostOfValue(index, normalised);
  ParameterChanged(index, kChangeFromEditor);
}

bool IPlugBase::ValuesMatch(const double* values, int32_t start) {
  for (int32_t i = 0; i < ParamCount(); ++i) {
    float difference = static_cast<float>(params[static_cast<size_t>(i)]->Value()) -
                       static_cast<float>(values[static_cast<ptrdiff_t>(start) + i]);
    if (!(std::fabs(difference) < 1e-5)) return false;
  }
  return true;
}

void IPlugBase::AttachEditor(IGraphics* newEditor) {
  if (newEditor == nullptr) return;
  IPlugLockGuard guard(*this);
  newEditor->PrepareBackBuffer();
  // The first value each control receives becomes its double-click default.
  for (int32_t i = 0; i < ParamCount(); ++i)
    newEditor->PushParameterToControls(i, params[static_cast<size_t>(i)]->NormalisedValue(), true);
  if (editor != nullptr && editor != newEditor) delete editor;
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
  if (editor != nullptr) editor->PushParameterToControls(index, value, normalised);
}

void IPlugBase::ApplyToEditorControl(int32_t controlIndex, double value) {
  if (editor == nullptr) return;
  if (IControl* control = editor->ControlAt(controlIndex)) control->ApplyPluginValue(value);
}
