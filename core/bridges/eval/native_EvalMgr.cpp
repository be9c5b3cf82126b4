// The natives of com.tavoware.eval.EvalMgr: the evaluator (IGXEvalMgr). The
// wanted type is the low 16 bits of its Java int. The ninth Java argument
// is the evaluator's input list word, a pointer that no Java int can be:
// anything but 0 calls nothing.
#include "com_tavoware_eval_EvalMgr.h"
#include "jbeval.h"

GX_NATIVE_CHECKED(EvalMgr, evalnative, &IGXEvalMgr::Eval, (Str, Int, Int, Low16, Com, Com, Com, Int, Int, Int, Int),
                  (ZeroAt<8>), Code)
GX_NATIVE(EvalMgr, getAdminnative, &IGXEvalMgr::GetAdmin, (Com, Out), Wrap<"com/tavoware/types/COM">)
