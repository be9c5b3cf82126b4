// The handle of com.tavoware.types.COM, which every bridge library (and
// libjbtypes, which holds COM's own natives) reaches native pointers by.
#pragma once

#include "gxjvm.h"

struct Hcom_tavoware_types_COM : HObject {};
