// The module extension data: the session records of extension threads.
#pragma once

#include "IGXModuleExtensionData.h"
