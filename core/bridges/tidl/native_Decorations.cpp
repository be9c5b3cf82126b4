// The natives of com.tavoware.ejbc.Decorations: the bracket decorations of a
// model element (IGXDecorations), in the interface's order. Most are a text
// or a number read or set; one macro per kind keeps each a line.
#include "com_tavoware_ejbc_Decorations.h"
#include "jbtidl.h"

#define GX_DECORATION_SET_TEXT(Name) \
  GX_NATIVE(Decorations, set##Name##native, &IGXDecorations::Set##Name, (Str), Code)
#define GX_DECORATION_GET_TEXT(Name) \
  GX_NATIVE(Decorations, get##Name##native, &IGXDecorations::Get##Name, (Buf, Size), Text)
#define GX_DECORATION_SET_NUMBER(Name) \
  GX_NATIVE(Decorations, set##Name##native, &IGXDecorations::Set##Name, (Int), Code)
#define GX_DECORATION_GET_NUMBER(Name) \
  GX_NATIVE(Decorations, get##Name##native, &IGXDecorations::Get##Name, (Out), Value)
// The three whose names hold an underscore, bound by their escaped names.
#define GX_DECORATION_IS_TEXT(Name)                                                                         \
  GX_NATIVE_ESCAPED(Decorations, set##Name##_Isnative, set##Name##_1Isnative, &IGXDecorations::Set##Name##_Is, \
                    (Str), Code)                                                                            \
  GX_NATIVE_ESCAPED(Decorations, get##Name##_Isnative, get##Name##_1Isnative, &IGXDecorations::Get##Name##_Is, \
                    (Buf, Size), Text)

GX_DECORATION_SET_TEXT(UUID)
GX_DECORATION_GET_TEXT(UUID)
GX_DECORATION_SET_TEXT(WrapperUUID)
GX_DECORATION_GET_TEXT(WrapperUUID)
GX_DECORATION_GET_TEXT(GUID)
GX_DECORATION_SET_TEXT(Package)
GX_DECORATION_GET_TEXT(Package)
GX_DECORATION_SET_TEXT(SmartProxyData)
GX_DECORATION_GET_TEXT(SmartProxyData)
GX_DECORATION_SET_TEXT(JavaImpl)
GX_DECORATION_GET_TEXT(JavaImpl)
GX_DECORATION_GET_TEXT(JavaDotImpl)
GX_DECORATION_SET_TEXT(CoClassImpl)
GX_DECORATION_GET_TEXT(CoClassImpl)
GX_DECORATION_SET_TEXT(WrapperClassImpl)
GX_DECORATION_GET_TEXT(WrapperClassImpl)
GX_NATIVE(Decorations, cacheGUIDnative, &IGXDecorations::CacheGUID, (Str, Out), Flag)
GX_DECORATION_SET_TEXT(HelpString)
GX_DECORATION_GET_TEXT(HelpString)
GX_DECORATION_SET_NUMBER(HelpContext)
GX_DECORATION_GET_NUMBER(HelpContext)
GX_DECORATION_SET_TEXT(Version)
GX_DECORATION_GET_TEXT(Version)
GX_DECORATION_SET_TEXT(CallAs)
GX_DECORATION_GET_TEXT(CallAs)
GX_DECORATION_IS_TEXT(IID)
GX_DECORATION_IS_TEXT(Size)
GX_DECORATION_IS_TEXT(Length)
GX_DECORATION_SET_NUMBER(PointerDefault)
GX_DECORATION_GET_NUMBER(PointerDefault)
GX_DECORATION_SET_NUMBER(PointerType)
GX_DECORATION_GET_NUMBER(PointerType)
GX_DECORATION_SET_TEXT(Endpoint)
GX_DECORATION_GET_TEXT(Endpoint)
GX_DECORATION_SET_TEXT(DefaultValue)
GX_DECORATION_GET_TEXT(DefaultValue)
GX_NATIVE(Decorations, isSetnative, &IGXDecorations::IsSet, (Int, Out), Flag)
GX_NATIVE(Decorations, setFlagnative, &IGXDecorations::SetFlag, (Int, Bool), Code)
GX_DECORATION_SET_TEXT(JavaClass)
GX_DECORATION_SET_NUMBER(Language)
GX_DECORATION_SET_TEXT(NameAttr)
GX_DECORATION_SET_NUMBER(SynchLevel)
GX_DECORATION_GET_TEXT(JavaClass)
GX_DECORATION_GET_NUMBER(Language)
GX_DECORATION_GET_TEXT(NameAttr)
GX_DECORATION_GET_NUMBER(SynchLevel)
GX_DECORATION_SET_TEXT(GenerationDir)
GX_DECORATION_GET_TEXT(GenerationDir)
GX_DECORATION_SET_TEXT(ProjectFile)
GX_DECORATION_GET_TEXT(ProjectFile)
GX_DECORATION_SET_TEXT(ImportFile)
GX_DECORATION_GET_TEXT(ImportFile)
GX_DECORATION_SET_TEXT(PooledObjectName)
GX_DECORATION_SET_TEXT(ObjectPoolName)
GX_DECORATION_SET_TEXT(ObjectPoolConfig)
GX_DECORATION_SET_TEXT(UsesPooledObject)
GX_DECORATION_SET_TEXT(PooledInparam)
GX_DECORATION_GET_TEXT(PooledObjectName)
GX_DECORATION_GET_TEXT(ObjectPoolName)
GX_DECORATION_GET_TEXT(ObjectPoolConfig)
GX_DECORATION_GET_TEXT(UsesPooledObject)
GX_DECORATION_GET_TEXT(PooledInparam)
