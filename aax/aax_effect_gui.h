// The editor binding the host creates with creation procedure 1: it connects the host's view to the editor
// the plug-in instance built in its constructor. The editor object belongs to the plug-in and outlives the
// binding. Operations take no lock.
#pragma once

#include <atomic>
#include <memory>

#include "aax/aax_interfaces.h"
#include "aax/aax_wrappers.h"

class IGraphics;

class AAX_CEffectGUI : public AAX_IEffectGUI {
 public:
  AAX_CEffectGUI();
  virtual ~AAX_CEffectGUI();
  AAX_CEffectGUI(const AAX_CEffectGUI&) = delete;
  AAX_CEffectGUI& operator=(const AAX_CEffectGUI&) = delete;

  AAX_Result QueryInterface(const AAX_Uid& iid, void** out) override;
  uint32_t AddRef() override;
  uint32_t Release() override;

  AAX_Result Initialise(AAX_IUnknown* controller) override;
  AAX_Result Uninitialise() override;
  AAX_Result Notify(uint32_t type, const void* data, uint32_t size) override;
  AAX_Result SetViewContainer(AAX_IUnknown* container) override;
  AAX_Result ViewSize(AAX_Point* size) const override;
  AAX_Result Draw(const void* area) override;
  AAX_Result TimerWakeup() override;
  AAX_Result ParameterUpdated(const char* id) override;
  AAX_Result Highlight(const char* id, bool highlighted, int32_t colour) override;
  AAX_Result CustomLabel(const char* id, AAX_IString* label) const override;

 protected:
  virtual void BindEditor() {}
  // Closes an open view and forgets the editor; run before the instance reference is given up.
  virtual void UnbindEditor() {}
  virtual void OpenEditorView() {}
  virtual void CloseEditorView() {}

  std::unique_ptr<AAX_VController> controller;
  AAX_IEffectParameters* effectParameters = nullptr;  // one reference held while initialised
  std::unique_ptr<AAX_VViewContainer> viewContainer;
  std::unique_ptr<AAX_VTransport> transport;

 private:
  std::atomic<uint32_t> references_{1};
};

class AAX_CEffectGUI_IPLUG : public AAX_CEffectGUI {
 public:
  // A binding released while its view is open closes the view first.
  ~AAX_CEffectGUI_IPLUG() override;
  IGraphics* Editor() const { return editor; }
  // The editor's width and height; the point is left alone without an editor.
  AAX_Result ViewSize(AAX_Point* size) const override;

 protected:
  // The editor attached to the plug-in behind the effect-parameters interface; none without either.
  void BindEditor() override;
  void UnbindEditor() override;
  void OpenEditorView() override;
  void CloseEditorView() override;

  IGraphics* editor = nullptr;
};
