// The natives of com.tavoware.ejbc.Symbol: a named, typed symbol, a
// parameter or a variable (IGXSymbol).
#include "com_tavoware_ejbc_Symbol.h"
#include "jbtidl.h"

GX_NATIVE(Symbol, getTypeDeclnative, &IGXSymbol::GetTypeDecl, (Out), GX_EJBC(TypeDecl))
GX_NATIVE(Symbol, setTypeDeclnative, &IGXSymbol::SetTypeDecl, (Com), Code)
GX_NATIVE(Symbol, getIdentifiernative, &IGXSymbol::GetIdentifier, (Buf, Size), Text)
GX_NATIVE(Symbol, setIdentifiernative, &IGXSymbol::SetIdentifier, (Str), Code)
GX_NATIVE(Symbol, getValuenative, &IGXSymbol::GetValue, (Buf, Size), Text)
GX_NATIVE(Symbol, setValuenative, &IGXSymbol::SetValue, (Str), Code)
GX_NATIVE(Symbol, getModifiernative, &IGXSymbol::GetModifier, (Out), Value)
GX_NATIVE(Symbol, setModifiernative, &IGXSymbol::SetModifier, (Int), Code)
GX_NATIVE(Symbol, getTypeDeclStringnative, &IGXSymbol::GetTypeDeclString, (Buf, Size), Text)
GX_NATIVE(Symbol, isInParameternative, &IGXSymbol::IsInParameter, (Out), Flag)
GX_NATIVE(Symbol, isOutParameternative, &IGXSymbol::IsOutParameter, (Out), Flag)
GX_NATIVE_ESCAPED(Symbol, isIn_OutParameternative, isIn_1OutParameternative, &IGXSymbol::IsIn_OutParameter, (Out), Flag)
