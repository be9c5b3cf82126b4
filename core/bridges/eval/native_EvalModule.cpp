// The natives of com.tavoware.eval.EvalModule: the evaluator module (IGXModuleEval).
#include "com_tavoware_eval_EvalModule.h"
#include "jbeval.h"

GX_NATIVE(EvalModule, createEvalMgrnative, &IGXModuleEval::CreateEvalMgr, (Out), Wrap<"com/tavoware/types/COM">)
