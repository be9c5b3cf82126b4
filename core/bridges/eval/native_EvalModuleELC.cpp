// The natives of com.tavoware.eval.EvalModuleELC: the evaluator module's event log holder (IGXEventLogClient).
#include "com_tavoware_eval_EvalModuleELC.h"
#include "jbeval.h"

GX_HOLDER_NATIVES(EvalModuleELC, IGXEventLogClient)
