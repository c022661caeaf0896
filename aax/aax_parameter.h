// Host parameters (AAX_CParameter for bool, int32 and double) and the manager that keeps them in the order
// they were added, with a map by identifier.
//
// Value flow: SetNormalisedValue asks the host (touch, set-value request, release) and leaves the stored
// value alone until the host confirms with UpdateNormalisedValue. Without an automation delegate the value
// is taken at once and the next update reports it.
#pragma once

#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "aax/aax_display.h"
#include "aax/aax_interfaces.h"
#include "aax/aax_taper.h"
#include "aax/aax_wrappers.h"

// What every host parameter adds for the module's own use: the automation delegate it talks through.
class AAX_CParameterBase : public AAX_IParameter {
 public:
  virtual void SetAutomationDelegate(AAX_VAutomationDelegate* delegate) = 0;
};

template <class T>
class AAX_CParameter : public AAX_CParameterBase {
 public:
  AAX_CParameter(const char* identifier, const char* name, T defaultValue, const AAX_ITaperDelegate<T>& taper,
                 const AAX_IDisplayDelegate<T>& display, bool automatable)
      : name_(name),
        automatable_(automatable),
        taper_(taper.Clone()),
        display_(display.Clone()),
        value_(defaultValue),
        default_(defaultValue) {
    std::strncpy(identifier_, identifier ? identifier : "", sizeof identifier_ - 1);
  }

  const char* Identifier() const override { return identifier_; }
  const AAX_IString& Name() const override { return name_; }
  bool Automatable() const override { return automatable_; }
  uint32_t StepCount() const override { return steps_; }
  void SetStepCount(uint32_t steps) override { steps_ = steps; }
  int32_t Type() const override { return type_; }
  void SetType(int32_t type) override { type_ = type; }
  int32_t Orientation() const override { return orientation_; }

  // The render thread reads the master bypass while the host's update thread writes it, and updates may
  // arrive from several host threads at once: the value and the pending-report flag are atomics.
  T Value() const { return value_.load(std::memory_order_relaxed); }
  const AAX_ITaperDelegate<T>& Taper() const { return *taper_; }
  void SetAutomationDelegate(AAX_VAutomationDelegate* delegate) override { delegate_ = delegate; }

  double NormalisedValue() const override { return taper_->ValueToNormalised(Value()); }
  double DefaultNormalisedValue() const override { return taper_->ValueToNormalised(default_); }
  void SetDefaultFromNormalised(double normalised) override {
    default_ = taper_->Constrain(taper_->NormalisedToValue(normalised));
  }

  void SetNormalisedValue(double normalised) override { SetValue(taper_->NormalisedToValue(normalised)); }

  void SetValue(T value) {
    const double normalised = taper_->ValueToNormalised(value);
    if (delegate_) {
      Touch();
      delegate_->PostSetValueRequest(identifier_, normalised);
      ReleaseTouch();
    } else {
      pendingReport_ = true;
      UpdateNormalisedValue(normalised);
    }
  }

  void UpdateNormalisedValue(double normalised) override {
    const T value = taper_->NormalisedToValue(normalised);
    if (!pendingReport_ && value == Value()) return;
    value_.store(value, std::memory_order_relaxed);
    // The host is told the position the value holds: a switch updated to 0.7 reports its step, 0.
    if (delegate_) delegate_->PostCurrentValue(identifier_, taper_->ValueToNormalised(value));
    pendingReport_ = false;
  }

  void Touch() override {
    if (delegate_) delegate_->PostTouchRequest(identifier_);
  }
  void ReleaseTouch() override {
    if (delegate_) delegate_->PostReleaseRequest(identifier_);
  }

  bool PositionFromText(const char* text, double* normalised) const override {
    T value{};
    if (!display_->StringToValue(AAX_CString(text), &value) || !InRange(value)) return false;
    *normalised = taper_->ValueToNormalised(value);
    return true;
  }
  bool TextFromPosition(double normalised, int32_t limit, AAX_IString* text) const override {
    const T value = taper_->NormalisedToValue(normalised);
    AAX_CString shown;
    const bool ok = display_->ValueToString(value, limit, &shown);
    text->Set(shown.Get());
    return ok && InRange(value);
  }
  bool ValueText(AAX_IString* text) const override {
    AAX_CString shown;
    const bool ok = display_->ValueToString(Value(), &shown);
    text->Set(shown.Get());
    return ok;
  }

 private:
  bool InRange(T value) const { return !(value < taper_->Minimum()) && !(value > taper_->Maximum()); }

  char identifier_[32] = {};
  AAX_CString name_;
  std::map<int32_t, std::string> shortenedNames_;
  bool automatable_;
  uint32_t steps_ = 128;
  int32_t type_ = aax_param_type::kContinuous;
  int32_t orientation_ = 0;
  std::unique_ptr<AAX_ITaperDelegate<T>> taper_;
  std::unique_ptr<AAX_IDisplayDelegate<T>> display_;
  AAX_VAutomationDelegate* delegate_ = nullptr;
  std::atomic<bool> pendingReport_{false};
  std::atomic<T> value_;
  T default_;
};

// Owns the host parameters. Adding a parameter whose identifier is already present drops it: queries for
// that identifier keep reaching the first one.
class AAX_CParameterManager {
 public:
  // Also re-points the parameters already added, so none keeps a delegate that is gone.
  void SetAutomationDelegate(AAX_VAutomationDelegate* delegate) {
    delegate_ = delegate;
    for (auto& parameter : ordered_) parameter->SetAutomationDelegate(delegate);
  }

  template <class T>
  AAX_CParameter<T>* Add(std::unique_ptr<AAX_CParameter<T>> parameter) {
    if (!parameter || byId_.count(parameter->Identifier())) return nullptr;
    parameter->SetAutomationDelegate(delegate_);
    AAX_CParameter<T>* added = parameter.get();
    byId_.emplace(added->Identifier(), added);
    ordered_.push_back(std::move(parameter));
    return added;
  }

  AAX_IParameter* Find(const char* identifier) const {
    if (!identifier) return nullptr;
    auto found = byId_.find(identifier);
    return found == byId_.end() ? nullptr : found->second;
  }
  int32_t IndexOf(const char* identifier) const;
  AAX_IParameter* At(int32_t index) const {
    return index >= 0 && index < Count() ? ordered_[static_cast<size_t>(index)].get() : nullptr;
  }
  int32_t Count() const { return static_cast<int32_t>(ordered_.size()); }
  void Clear() {
    byId_.clear();
    ordered_.clear();
  }

 private:
  std::vector<std::unique_ptr<AAX_CParameterBase>> ordered_;
  std::map<std::string, AAX_CParameterBase*> byId_;
  AAX_VAutomationDelegate* delegate_ = nullptr;
};
