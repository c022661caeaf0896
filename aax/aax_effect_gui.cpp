#include "aax/aax_effect_gui.h"

#include "aax/aax_module_state.h"
#include "editor/igraphics.h"
#include "framework/iplug_base.h"

AAX_CEffectGUI::AAX_CEffectGUI() { ++AAX_LiveObjects(); }

AAX_CEffectGUI::~AAX_CEffectGUI() {
  if (effectParameters) effectParameters->Release();
  --AAX_LiveObjects();
}

AAX_Result AAX_CEffectGUI::QueryInterface(const AAX_Uid& iid, void** out) {
  if (!out) return aax_status::kNoInterface;
  *out = nullptr;
  if (iid == aax_uid::kEffectGUI)
    *out = static_cast<AAX_IEffectGUI*>(this);
  else if (iid == aax_uid::kRoot)
    *out = static_cast<AAX_IUnknown*>(this);
  else
    return aax_status::kNoInterface;
  AddRef();
  return aax_status::kOk;
}

uint32_t AAX_CEffectGUI::AddRef() { return ++references_; }

uint32_t AAX_CEffectGUI::Release() {
  const uint32_t left = --references_;
  if (left == 0) delete this;
  return left;
}

AAX_Result AAX_CEffectGUI::Initialise(AAX_IUnknown* hostController) {
  if (!hostController) return aax_status::kNoController;
  controller = std::make_unique<AAX_VController>(hostController);
  if (effectParameters) effectParameters->Release();
  effectParameters = nullptr;
  void* out = nullptr;
  if (hostController->QueryInterface(aax_uid::kEffectParameters, &out) == aax_status::kOk)
    effectParameters = static_cast<AAX_IEffectParameters*>(out);
  transport = std::make_unique<AAX_VTransport>(hostController);
  BindEditor();
  return aax_status::kOk;
}

AAX_Result AAX_CEffectGUI::Uninitialise() {
  UnbindEditor();
  if (effectParameters) effectParameters->Release();
  effectParameters = nullptr;
  controller.reset();
  transport.reset();
  return aax_status::kOk;
}

AAX_Result AAX_CEffectGUI::Notify(uint32_t, const void*, uint32_t) { return aax_status::kOk; }

AAX_Result AAX_CEffectGUI::SetViewContainer(AAX_IUnknown* container) {
  if (container) {
    // The old wrapper stays alive until the editor has let go of it: OpenEditorView either points the
    // editor at the new one or closes the view.
    std::unique_ptr<AAX_VViewContainer> previous = std::move(viewContainer);
    viewContainer = std::make_unique<AAX_VViewContainer>(container);
    OpenEditorView();
    previous.reset();
    // The parameter refresh: every identifier is asked for; ParameterUpdated has nothing to do with it.
    int32_t count = 0;
    if (effectParameters && effectParameters->ParameterCount(&count) == aax_status::kOk) {
      for (int32_t i = 0; i < count; ++i) {
        AAX_CString id;
        if (effectParameters->ParameterIdAt(i, &id) == aax_status::kOk) ParameterUpdated(id.Get());
      }
    }
  } else {
    CloseEditorView();
    viewContainer.reset();
  }
  return aax_status::kOk;
}

AAX_Result AAX_CEffectGUI::ViewSize(AAX_Point*) const { return aax_status::kOk; }
AAX_Result AAX_CEffectGUI::Draw(const void*) { return aax_status::kOk; }
AAX_Result AAX_CEffectGUI::TimerWakeup() { return aax_status::kOk; }
AAX_Result AAX_CEffectGUI::ParameterUpdated(const char*) { return aax_status::kOk; }
AAX_Result AAX_CEffectGUI::Highlight(const char*, bool, int32_t) { return aax_status::kOk; }
AAX_Result AAX_CEffectGUI::CustomLabel(const char*, AAX_IString*) const {
  return aax_status::kHostObjectMissing;
}

AAX_CEffectGUI_IPLUG::~AAX_CEffectGUI_IPLUG() { UnbindEditor(); }

void AAX_CEffectGUI_IPLUG::BindEditor() {
  UnbindEditor();
  auto* plugin = dynamic_cast<IPlugBase*>(effectParameters);
  editor = plugin ? plugin->Editor() : nullptr;
}

// The editor belongs to the instance, which may go once the binding lets go of it. A view this binding
// opened is closed first, so the editor keeps no window and no pointer to the binding's container wrapper.
void AAX_CEffectGUI_IPLUG::UnbindEditor() {
  if (editor != nullptr && viewContainer && editor->HostView() == viewContainer.get()) CloseEditorView();
  editor = nullptr;
}

// The editor's window opens as a child of the host's native view; the editor keeps the view container to
// resize the view and to offer parameter clicks to the host. A container without a native view closes a
// view that is open, since the editor must not keep the wrapper of the container it replaces.
void AAX_CEffectGUI_IPLUG::OpenEditorView() {
  void* handle = viewContainer ? viewContainer->NativeView() : nullptr;
  if (editor == nullptr) return;
  if (handle == nullptr) {
    CloseEditorView();
    return;
  }
  editor->SetHostView(viewContainer.get());
  if (editor->OpenEditorWindow(static_cast<HWND>(handle)) == nullptr) editor->SetHostView(nullptr);
}

void AAX_CEffectGUI_IPLUG::CloseEditorView() {
  if (editor == nullptr) return;
  editor->CloseEditorWindow();
  // The container wrapper is gone (or about to be replaced); the editor must not reach it any more.
  editor->SetHostView(nullptr);
}

AAX_Result AAX_CEffectGUI_IPLUG::ViewSize(AAX_Point* size) const {
  if (editor != nullptr && size != nullptr) {
    size->vertical = static_cast<float>(editor->Height());
    size->horizontal = static_cast<float>(editor->Width());
  }
  return aax_status::kOk;
}
