// The lock manager: named locks, one per name in an engine.
#pragma once

#include "IGXLockManager.h"
#include "gxilock.h"
