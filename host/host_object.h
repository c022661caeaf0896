// Reference counting and interface queries shared by every object the substitute host hands the module.
#pragma once

#include <atomic>
#include <cstdint>
#include <initializer_list>

#include "aax/aax_interfaces.h"

namespace orvo_host {

// Implements the three root operations for a host object that answers the root identifier and the given
// identifiers with itself. Objects start with one reference, held by whoever created them.
template <class Interface>
class HostObject : public Interface {
 public:
  AAX_Result QueryInterface(const AAX_Uid& iid, void** out) override {
    if (!out) return aax_status::kNoInterface;
    *out = nullptr;
    if (iid == aax_uid::kRoot || Answers(iid)) {
      *out = static_cast<Interface*>(this);
      this->AddRef();
      return aax_status::kOk;
    }
    return aax_status::kNoInterface;
  }
  uint32_t AddRef() override { return ++references_; }
  uint32_t Release() override {
    const uint32_t left = --references_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  explicit HostObject(std::initializer_list<AAX_Uid> answers) {
    for (const AAX_Uid& uid : answers)
      if (answerCount_ < kMaxAnswers) answers_[answerCount_++] = uid;
  }
  virtual ~HostObject() = default;

  bool Answers(const AAX_Uid& iid) const {
    for (int i = 0; i < answerCount_; ++i)
      if (answers_[i] == iid) return true;
    return false;
  }

 private:
  static constexpr int kMaxAnswers = 4;
  std::atomic<uint32_t> references_{1};
  AAX_Uid answers_[kMaxAnswers]{};
  int answerCount_ = 0;
};

// Holds one reference and releases it when it goes; the host's own smart pointer for module objects.
template <class T>
class Ref {
 public:
  Ref() = default;
  explicit Ref(T* adopted) : object_(adopted) {}
  Ref(const Ref& other) : object_(other.object_) {
    if (object_) object_->AddRef();
  }
  Ref& operator=(Ref other) {
    T* held = object_;
    object_ = other.object_;
    other.object_ = held;
    return *this;
  }
  ~Ref() {
    if (object_) object_->Release();
  }
  T* get() const { return object_; }
  T* operator->() const { return object_; }
  T& operator*() const { return *object_; }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  T* object_ = nullptr;
};

// Queries unknown for iid, adopting the reference the query adds; empty when it does not answer.
template <class T>
Ref<T> Query(AAX_IUnknown* unknown, const AAX_Uid& iid) {
  void* out = nullptr;
  if (!unknown || unknown->QueryInterface(iid, &out) != aax_status::kOk) return Ref<T>();
  return Ref<T>(static_cast<T*>(out));
}

}  // namespace orvo_host
