// The natives of com.tavoware.ejbc.ParameterList: a method's parameters
// (IGXParameterList).
#include "com_tavoware_ejbc_ParameterList.h"
#include "jbtidl.h"

GX_NATIVE(ParameterList, getMethodnative, &IGXParameterList::GetMethod, (Out), GX_EJBC(Method))
GX_NATIVE(ParameterList, getParamListnative, &IGXParameterList::GetParamList, (Out), GX_EJBC(ParamList))
GX_NATIVE(ParameterList, setMethodnative, &IGXParameterList::SetMethod, (Com), Code)
GX_NATIVE(ParameterList, addnative, &IGXParameterList::Add, (Com), Code)
