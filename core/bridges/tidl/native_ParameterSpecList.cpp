// The natives of com.tavoware.ejbc.ParameterSpecList: a method entry's
// parameter specs (IGXParameterSpecList); add hands back the list.
#include "com_tavoware_ejbc_ParameterSpecList.h"
#include "jbtidl.h"

GX_NATIVE(ParameterSpecList, getParameterListnative, &IGXParameterSpecList::GetParameterList, (Out), GX_EJBC(ParamSpecList))
GX_NATIVE(ParameterSpecList, addnative, &IGXParameterSpecList::Add, (Com, Out), GX_EJBC(ParameterSpecList))
GX_NATIVE(ParameterSpecList, getMethodnative, &IGXParameterSpecList::GetMethod, (Out), GX_EJBC(MethodSpec))
GX_NATIVE(ParameterSpecList, setMethodnative, &IGXParameterSpecList::SetMethod, (Com), Code)
