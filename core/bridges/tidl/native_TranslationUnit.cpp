// The natives of com.tavoware.ejbc.TranslationUnit: a parsed or built unit
// (IGXTranslationUnit).
#include "com_tavoware_ejbc_TranslationUnit.h"
#include "jbtidl.h"

GX_NATIVE(TranslationUnit, getNamenative, &IGXTranslationUnit::GetName, (Buf, Size), Text)
GX_NATIVE(TranslationUnit, setNamenative, &IGXTranslationUnit::SetName, (Str), Code)
GX_NATIVE(TranslationUnit, getModulesnative, &IGXTranslationUnit::GetModules, (Out), GX_EJBC(ModList))
GX_NATIVE(TranslationUnit, addnative, &IGXTranslationUnit::Add, (Com), Code)
GX_NATIVE(TranslationUnit, getDecorationsnative, &IGXTranslationUnit::GetDecorations, (Out), GX_EJBC(Decorations))
GX_NATIVE(TranslationUnit, setDecorationsnative, &IGXTranslationUnit::SetDecorations, (Com), Code)
GX_NATIVE(TranslationUnit, cloneTreenative, &IGXTranslationUnit::CloneTree, (Out), GX_EJBC(TranslationUnit))
GX_NATIVE(TranslationUnit, purgeTreenative, &IGXTranslationUnit::PurgeTree, (), Code)
