// Everything needed to instantiate a Legendre low-pass filter.
#pragma once

#include "engine/dsp/direct_form_ii.h"
#include "engine/dsp/filter.h"
#include "engine/dsp/legendre_design.h"
