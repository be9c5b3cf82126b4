// The rows of com.tavoware.data.SequenceMgr (IGXSequenceMgr), over the Java class C.
#pragma once

#define GX_JBDATA_ROWS_SequenceMgr(C) \
  GX_NATIVE(C, createSequencenative, &IGXSequenceMgr::CreateSequence, (Str, Str, Int, Int, Str, Out), Wrap<"com/tavoware/data/Sequence">) \
  GX_NATIVE(C, getSequencenative, &IGXSequenceMgr::GetSequence, (Str, Str, Out), Wrap<"com/tavoware/data/Sequence">)
