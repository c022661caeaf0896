// Text handed across the module boundary. Out-texts are written through AAX_IString; AAX_CString is the
// one implementation, usable on both sides.
#pragma once

#include <cstdint>
#include <string>

class AAX_IString {
 public:
  virtual ~AAX_IString() = default;
  virtual uint32_t Length() const = 0;
  virtual const char* Get() const = 0;
  virtual void Set(const char* text) = 0;
};

class AAX_CString : public AAX_IString {
 public:
  AAX_CString() = default;
  explicit AAX_CString(const char* text) : text_(text ? text : "") {}
  explicit AAX_CString(std::string text) : text_(std::move(text)) {}

  uint32_t Length() const override { return static_cast<uint32_t>(text_.size()); }
  const char* Get() const override { return text_.c_str(); }
  void Set(const char* text) override { text_ = text ? text : ""; }
  const std::string& Str() const { return text_; }

 private:
  std::string text_;
};
