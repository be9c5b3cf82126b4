// The natives of com.tavoware.ejbc.TypeDecl: a type as a declaration uses
// it, with its indirection (IGXTypeDecl).
#include "com_tavoware_ejbc_TypeDecl.h"
#include "jbtidl.h"

GX_NATIVE(TypeDecl, getNamenative, &IGXTypeDecl::GetName, (Buf, Size), Text)
GX_NATIVE(TypeDecl, setNamenative, &IGXTypeDecl::SetName, (Str), Code)
GX_NATIVE(TypeDecl, getJavaNamenative, &IGXTypeDecl::GetJavaName, (Buf, Size), Text)
GX_NATIVE(TypeDecl, getTypeTagnative, &IGXTypeDecl::GetTypeTag, (Out), Value)
GX_NATIVE(TypeDecl, setTypeTagnative, &IGXTypeDecl::SetTypeTag, (Int), Code)
GX_NATIVE(TypeDecl, getNameSpacenative, &IGXTypeDecl::GetNameSpace, (Out), GX_EJBC(NameSpace))
GX_NATIVE(TypeDecl, setNameSpacenative, &IGXTypeDecl::SetNameSpace, (Com), Code)
GX_NATIVE(TypeDecl, getIndirectionLevelnative, &IGXTypeDecl::GetIndirectionLevel, (Out), Value)
GX_NATIVE(TypeDecl, getIndirectionnative, &IGXTypeDecl::GetIndirection, (Out), Value)
GX_NATIVE(TypeDecl, setIndirectionnative, &IGXTypeDecl::SetIndirection, (Int), Code)
GX_NATIVE(TypeDecl, decrementIndirectionLevelnative, &IGXTypeDecl::DecrementIndirectionLevel, (), Code)
GX_NATIVE(TypeDecl, getDecorationsnative, &IGXTypeDecl::GetDecorations, (Out), GX_EJBC(Decorations))
GX_NATIVE(TypeDecl, setDecorationsnative, &IGXTypeDecl::SetDecorations, (Com), Code)
GX_NATIVE(TypeDecl, setDecorationnative, &IGXTypeDecl::SetDecoration, (Int), Code)
GX_NATIVE(TypeDecl, isSetnative, &IGXTypeDecl::IsSet, (Int, Out), Flag)
GX_NATIVE(TypeDecl, isTypenative, &IGXTypeDecl::IsType, (Int, Out), Flag)
GX_NATIVE(TypeDecl, isScalarnative, &IGXTypeDecl::IsScalar, (Out), Flag)
GX_NATIVE(TypeDecl, isScalar2native, &IGXTypeDecl::IsScalar2, (Int, Out), Flag)
GX_NATIVE(TypeDecl, isStringnative, &IGXTypeDecl::IsString, (Out), Flag)
GX_NATIVE(TypeDecl, isArrayOfBytenative, &IGXTypeDecl::IsArrayOfByte, (Out), Flag)
GX_NATIVE(TypeDecl, isUnsignednative, &IGXTypeDecl::IsUnsigned, (Out), Flag)
GX_NATIVE(TypeDecl, isGUIDnative, &IGXTypeDecl::IsGUID, (Out), Flag)
