// The natives of com.tavoware.reposit.Reposit: the result cache (IGXReposit).
// A null GUID passes as a null class id, for the cache to answer.
#include "com_tavoware_reposit_Reposit.h"
#include "jbreposit.h"

GX_NATIVE(Reposit, getnative, &IGXReposit::Get, (Rec, Com, Out, Out),
          Holder<"com/tavoware/types/getIReposit", Field<"object", "com/tavoware/types/COM">, Field<"hit">>)
GX_NATIVE(Reposit, addnative, &IGXReposit::Add, (Rec, Com, Com, Out), Value)
GX_NATIVE(Reposit, purgeEntrynative, &IGXReposit::PurgeEntry, (Rec), Code)
GX_NATIVE(Reposit, purgenative, &IGXReposit::Purge, (), Code)
GX_NATIVE(Reposit, createEntrynative, &IGXReposit::CreateEntry, (Rec, Int, Int, Str), Code)
GX_NATIVE(Reposit, deleteEntrynative, &IGXReposit::DeleteEntry, (Rec), Code)
GX_NATIVE(Reposit, refreshnative, &IGXReposit::Refresh, (), Code)
GX_NATIVE(Reposit, removeACacheEntrynative, &IGXReposit::RemoveACacheEntry, (Rec, Com), Code)
