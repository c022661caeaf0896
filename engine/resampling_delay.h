// The delay the processing frame's resampling adds, measured rather than assumed: an impulse goes through
// a frame whose voicing leaves every sample as it is, and the group delay of the response, averaged over
// the guitar's band (0.5 to 8 kHz), is rounded to whole samples. Without oversampling the frame does not
// resample and the answer is 0. Allocates; meant for set-up time, never the audio thread.
#pragma once

#include <cstdint>

int32_t MeasureResamplingDelay(int32_t sampleRate, int oversampling);
