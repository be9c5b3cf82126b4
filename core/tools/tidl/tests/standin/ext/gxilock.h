// The lock interface and its modes.
#pragma once

#include "IGXLock.h"

#define GXLOCK_EXCL 1
