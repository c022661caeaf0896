// Display delegates: a host parameter's value as text, within a character limit, and text back to a value.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "aax/aax_string.h"

template <class T>
class AAX_IDisplayDelegate {
 public:
  virtual ~AAX_IDisplayDelegate() = default;
  virtual std::unique_ptr<AAX_IDisplayDelegate> Clone() const = 0;
  virtual bool ValueToString(T value, AAX_CString* text) const = 0;
  virtual bool ValueToString(T value, int32_t limit, AAX_CString* text) const = 0;
  virtual bool StringToValue(const AAX_CString& text, T* value) const = 0;
};

// Two fixed texts; anything else does not convert.
class AAX_CBinaryDisplayDelegate : public AAX_IDisplayDelegate<bool> {
 public:
  AAX_CBinaryDisplayDelegate(const char* falseText, const char* trueText)
      : false_(falseText), true_(trueText) {}
  std::unique_ptr<AAX_IDisplayDelegate<bool>> Clone() const override {
    return std::make_unique<AAX_CBinaryDisplayDelegate>(*this);
  }
  bool ValueToString(bool value, AAX_CString* text) const override {
    text->Set(value ? true_.c_str() : false_.c_str());
    return true;
  }
  bool ValueToString(bool value, int32_t, AAX_CString* text) const override {
    return ValueToString(value, text);
  }
  bool StringToValue(const AAX_CString& text, bool* value) const override {
    *value = text.Str() == true_;
    return *value || text.Str() == false_;
  }

 private:
  std::string false_;
  std::string true_;
};

namespace aax_display {
// Fixed notation with two digits after the point: 3 shows as 3.00.
std::string FormatNumber(double value);
// Cuts to limit characters (below 0 counts as 0); a cut that ends in "." loses the point.
std::string LimitNumberText(std::string text, int32_t limit);
// Reads a decimal number from the start of the text as a stream extraction does; false when none is there.
bool ParseNumber(const std::string& text, double* value);
bool ToInt32(double number, int32_t* value);
}  // namespace aax_display

// A number with two decimals; the int32 variant truncates parsed numbers toward zero.
template <class T>
class AAX_CNumberDisplayDelegate : public AAX_IDisplayDelegate<T> {
 public:
  std::unique_ptr<AAX_IDisplayDelegate<T>> Clone() const override {
    return std::make_unique<AAX_CNumberDisplayDelegate>(*this);
  }
  bool ValueToString(T value, AAX_CString* text) const override {
    text->Set(aax_display::FormatNumber(static_cast<double>(value)).c_str());
    return true;
  }
  bool ValueToString(T value, int32_t limit, AAX_CString* text) const override {
    text->Set(
        aax_display::LimitNumberText(aax_display::FormatNumber(static_cast<double>(value)), limit).c_str());
    return true;
  }
  bool StringToValue(const AAX_CString& text, T* value) const override {
    double number = 0.0;
    const bool ok = aax_display::ParseNumber(text.Str(), &number);
    if constexpr (std::is_same_v<T, int32_t>) {
      int32_t whole = 0;
      const bool fits = ok && aax_display::ToInt32(number, &whole);
      *value = whole;
      return fits;
    } else {
      *value = static_cast<T>(number);
      return ok;
    }
  }
};

// Appends a unit text to the wrapped display's text, and accepts texts with or without it.
template <class T>
class AAX_CUnitDisplayDelegateDecorator : public AAX_IDisplayDelegate<T> {
 public:
  AAX_CUnitDisplayDelegateDecorator(const AAX_IDisplayDelegate<T>& wrapped, const char* unit)
      : wrapped_(wrapped.Clone()), unit_(unit ? unit : "") {}
  AAX_CUnitDisplayDelegateDecorator(const AAX_CUnitDisplayDelegateDecorator& other)
      : wrapped_(other.wrapped_->Clone()), unit_(other.unit_) {}
  std::unique_ptr<AAX_IDisplayDelegate<T>> Clone() const override {
    return std::make_unique<AAX_CUnitDisplayDelegateDecorator>(*this);
  }
  bool ValueToString(T value, AAX_CString* text) const override {
    const bool ok = wrapped_->ValueToString(value, text);
    text->Set((text->Str() + unit_).c_str());
    return ok;
  }
  bool ValueToString(T value, int32_t limit, AAX_CString* text) const override {
    const bool ok = wrapped_->ValueToString(value, limit, text);
    const int64_t length = static_cast<int64_t>(text->Str().size());
    if (length < limit && limit - length >= static_cast<int64_t>(unit_.size()))
      text->Set((text->Str() + unit_).c_str());
    return ok;
  }
  bool StringToValue(const AAX_CString& text, T* value) const override {
    const std::string& s = text.Str();
    if (s.size() <= unit_.size() || s.compare(s.size() - unit_.size(), unit_.size(), unit_) != 0)
      return wrapped_->StringToValue(text, value);
    return wrapped_->StringToValue(AAX_CString(s.substr(0, s.size() - unit_.size())), value);
  }

 private:
  std::unique_ptr<AAX_IDisplayDelegate<T>> wrapped_;
  std::string unit_;
};

// Texts for particular values (the first entry wins for a repeated value or text).
class AAX_CStringDisplayDelegate : public AAX_IDisplayDelegate<int32_t> {
 public:
  // Entries in table order; the first of a repeated value or text is kept.
  explicit AAX_CStringDisplayDelegate(const std::vector<std::pair<int32_t, std::string>>& entries) {
    for (const auto& [value, text] : entries) {
      texts_.emplace(value, text);
      values_.emplace(text, value);
    }
  }
  std::unique_ptr<AAX_IDisplayDelegate<int32_t>> Clone() const override {
    return std::make_unique<AAX_CStringDisplayDelegate>(*this);
  }
  bool ValueToString(int32_t value, AAX_CString* text) const override {
    auto found = texts_.find(value);
    text->Set(found == texts_.end() ? "String Not Found" : found->second.c_str());
    return found != texts_.end();
  }
  bool ValueToString(int32_t value, int32_t, AAX_CString* text) const override {
    return ValueToString(value, text);
  }
  bool StringToValue(const AAX_CString& text, int32_t* value) const override {
    auto found = values_.find(text.Str());
    *value = found == values_.end() ? 0 : found->second;
    return found != values_.end();
  }

 private:
  std::map<int32_t, std::string> texts_;
  std::map<std::string, int32_t> values_;
};
