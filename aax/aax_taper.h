// Tapers: the mapping between a host parameter's normalised position (0..1) and its value. Each is a small
// value object; a host parameter owns a copy.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>

template <class T>
class AAX_ITaperDelegate {
 public:
  virtual ~AAX_ITaperDelegate() = default;
  virtual std::unique_ptr<AAX_ITaperDelegate> Clone() const = 0;
  virtual T Maximum() const = 0;
  virtual T Minimum() const = 0;
  virtual T Constrain(T value) const = 0;
  virtual T NormalisedToValue(double normalised) const = 0;
  virtual double ValueToNormalised(T value) const = 0;
};

// On or off: any position above 0 is on.
class AAX_CBinaryTaperDelegate : public AAX_ITaperDelegate<bool> {
 public:
  std::unique_ptr<AAX_ITaperDelegate<bool>> Clone() const override {
    return std::make_unique<AAX_CBinaryTaperDelegate>(*this);
  }
  bool Maximum() const override { return true; }
  bool Minimum() const override { return false; }
  bool Constrain(bool value) const override { return value; }
  bool NormalisedToValue(double normalised) const override { return normalised > 0.0; }
  double ValueToNormalised(bool value) const override { return value ? 1.0 : 0.0; }
};

// Whole numbers spread evenly over the positions; a position maps down to the value below it.
class AAX_CLinearTaperDelegate : public AAX_ITaperDelegate<int32_t> {
 public:
  AAX_CLinearTaperDelegate(int32_t min, int32_t max) : min_(min), max_(max) {}
  std::unique_ptr<AAX_ITaperDelegate<int32_t>> Clone() const override {
    return std::make_unique<AAX_CLinearTaperDelegate>(*this);
  }
  int32_t Maximum() const override { return max_; }
  int32_t Minimum() const override { return min_; }
  int32_t Constrain(int32_t v) const override { return v > max_ ? max_ : (v < min_ ? min_ : v); }
  int32_t NormalisedToValue(double normalised) const override {
    const double v = min_ + normalised * (double(max_) - double(min_));
    // Positions outside 0..1 (or not a number) are held to the range before the truncation toward zero.
    if (!(v >= min_)) return min_;
    if (v >= max_) return max_;
    return Constrain(static_cast<int32_t>(v));
  }
  double ValueToNormalised(int32_t value) const override {
    if (max_ == min_) return 0.0;
    return (double(Constrain(value)) - double(min_)) / (double(max_) - double(min_));
  }

 private:
  int32_t min_;
  int32_t max_;
};

// The plug-in parameter's own curve, without its step quantisation: value = min + n^curve (max - min).
class AAX_CIPlugTaperDelegate : public AAX_ITaperDelegate<double> {
 public:
  AAX_CIPlugTaperDelegate(double min, double max, double curve) : min_(min), max_(max), curve_(curve) {}
  std::unique_ptr<AAX_ITaperDelegate<double>> Clone() const override {
    return std::make_unique<AAX_CIPlugTaperDelegate>(*this);
  }
  double Maximum() const override { return max_; }
  double Minimum() const override { return min_; }
  double Constrain(double v) const override { return v > max_ ? max_ : (v < min_ ? min_ : v); }
  double NormalisedToValue(double normalised) const override {
    return Constrain(min_ + std::pow(normalised, curve_) * (max_ - min_));
  }
  double ValueToNormalised(double value) const override {
    double n = std::pow((Constrain(value) - min_) / (max_ - min_), 1.0 / curve_);
    n = n > 0.0 ? n : 0.0;
    return n < 1.0 ? n : 1.0;
  }

 private:
  double min_;
  double max_;
  double curve_;
};
