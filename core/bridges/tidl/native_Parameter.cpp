// The natives of com.tavoware.ejbc.Parameter: a method's parameter (IGXParameter).
#include "com_tavoware_ejbc_Parameter.h"
#include "jbtidl.h"

GX_NATIVE(Parameter, getParameterListnative, &IGXParameter::GetParameterList, (Out), GX_EJBC(ParameterList))
GX_NATIVE(Parameter, setParameterListnative, &IGXParameter::SetParameterList, (Com), Code)
