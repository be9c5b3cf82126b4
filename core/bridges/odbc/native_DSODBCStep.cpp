// The natives of com.tavoware.odbc.DSODBCStep: a request step of the ODBC driver (IGXRequestStep).
#include "com_tavoware_odbc_DSODBCStep.h"
#include "jbodbc.h"

GX_NATIVE(DSODBCStep, execStepnative, &IGXRequestStep::ExecStep, (Com), Code)
GX_NATIVE(DSODBCStep, nextStepnative, &IGXRequestStep::NextStep, (Com, Out), Wrap<"com/tavoware/reqstep/RequestStep">)
GX_NATIVE(DSODBCStep, nextStepInitnative, &IGXRequestStep::NextStepInit, (Com), Code)
