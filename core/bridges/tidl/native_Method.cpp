// The natives of com.tavoware.ejbc.Method: an interface's method (IGXMethod).
#include "com_tavoware_ejbc_Method.h"
#include "jbtidl.h"

GX_NATIVE(Method, getNamenative, &IGXMethod::GetName, (Buf, Size), Text)
GX_NATIVE(Method, setNamenative, &IGXMethod::SetName, (Str), Code)
GX_NATIVE(Method, getJavaNamenative, &IGXMethod::GetJavaName, (Buf, Size), Text)
GX_NATIVE(Method, getReturnTypenative, &IGXMethod::GetReturnType, (Out), GX_EJBC(TypeDecl))
GX_NATIVE(Method, getJavaReturnTypenative, &IGXMethod::GetJavaReturnType, (Out), GX_EJBC(TypeDecl))
GX_NATIVE(Method, setReturnTypenative, &IGXMethod::SetReturnType, (Com), Code)
GX_NATIVE(Method, getParameterListnative, &IGXMethod::GetParameterList, (Out), GX_EJBC(ParameterList))
GX_NATIVE(Method, setParameterListnative, &IGXMethod::SetParameterList, (Com), Code)
GX_NATIVE(Method, getJavaParameterListnative, &IGXMethod::GetJavaParameterList, (Out), GX_EJBC(ParameterList))
GX_NATIVE(Method, getExceptionListnative, &IGXMethod::GetExceptionList, (Out), GX_EJBC(TypeDeclList))
GX_NATIVE(Method, setExceptionListnative, &IGXMethod::SetExceptionList, (Com), Code)
GX_NATIVE(Method, getInterfacenative, &IGXMethod::GetInterface, (Out), GX_EJBC(IDLInterface))
GX_NATIVE(Method, setInterfacenative, &IGXMethod::SetInterface, (Com), Code)
GX_NATIVE(Method, setClassnative, &IGXMethod::SetClass, (Com), Code)
GX_NATIVE(Method, getDecorationsnative, &IGXMethod::GetDecorations, (Out), GX_EJBC(Decorations))
GX_NATIVE(Method, setDecorationsnative, &IGXMethod::SetDecorations, (Com), Code)
GX_NATIVE(Method, getDocumentnative, &IGXMethod::GetDocument, (Buf, Size), Document)
GX_NATIVE(Method, setDocumentnative, &IGXMethod::SetDocument, (Str), Code)
