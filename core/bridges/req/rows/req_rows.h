// The rows that com.tavoware.req and com.tavoware.reqp share, over the Java
// class C: request managers, requests, their administration view and their
// notification sources. A class id taken by reference refuses a null GUID
// (GXE_POINTER or null, no call); GetCLSID writes into a copy of the Java
// GUID, which is not changed.
#pragma once

// Keeps one list of natives per interface, so that classes of different packages bind the same
// calls and differ only in C and the package. The header holds nothing but macros, so
// GX_JB_PACKAGE may be defined after including it, but must be defined before a row is expanded.
// In the manager's rows newRequest takes its GUID as RecRef and answers null itself for a null
// one, while getRequest takes a Rec, which lets the null through to the manager.
#define GX_JBREQ_ROWS_ReqMgr(C)                                                                                  \
  GX_NATIVE(C, newRequestnative, &IGXRequestMgr::NewRequest, (RecRef, Int, Int, Com, Com, Com, Com, Int, Int, Out), \
            Wrap<"com/tavoware/req/RequestAdmin">)                                                               \
  GX_NATIVE(C, getRequestnative, &IGXRequestMgr::GetRequest, (Com, Rec, Out), Wrap<"com/tavoware/req/RequestAdmin">) \
  GX_NATIVE(C, startupnative, &IGXRequestMgr::Startup, (), Code)                                                 \
  GX_NATIVE(C, shutdownnative, &IGXRequestMgr::Shutdown, (), Code)

// The id setter is a RecRef, so a null GUID returns GXE_POINTER and leaves the request untouched;
// the getter is a Rec, since its method takes a pointer. Objects come back as plain COM wrappers,
// not as classes of their own interface.
#define GX_JBREQ_ROWS_Request(C)                                                                        \
  GX_NATIVE(C, getThreadnative, &IGXRequest::GetThread, (Out), Wrap<"com/tavoware/types/COM">)          \
  GX_NATIVE(C, getManagernative, &IGXRequest::GetManager, (Out), Wrap<"com/tavoware/types/COM">)        \
  GX_NATIVE(C, getCLSIDnative, &IGXRequest::GetCLSID, (Rec), Code)                                      \
  GX_NATIVE(C, setCLSIDnative, &IGXRequest::SetCLSID, (RecRef), Code)                                   \
  GX_NATIVE(C, getStepnative, &IGXRequest::GetStep, (Out), Wrap<"com/tavoware/types/COM">)              \
  GX_NATIVE(C, setStepnative, &IGXRequest::SetStep, (Com), Code)                                        \
  GX_NATIVE(C, getDataOutnative, &IGXRequest::GetDataOut, (Out), Wrap<"com/tavoware/types/COM">)        \
  GX_NATIVE(C, setDataOutnative, &IGXRequest::SetDataOut, (Com), Code)                                  \
  GX_NATIVE(C, getDataInnative, &IGXRequest::GetDataIn, (Out), Wrap<"com/tavoware/types/COM">)          \
  GX_NATIVE(C, setDataInnative, &IGXRequest::SetDataIn, (Com), Code)

// getID fills a structure and so answers a Record, while getState answers the number written
// through Out. The other rows answer the result code of the call, so their ints do not mean the
// same as getState's.
#define GX_JBREQ_ROWS_RequestAdmin(C)                                                          \
  GX_NATIVE(C, getIDnative, &IGXRequestAdmin::GetID, (Out), Record)                            \
  GX_NATIVE(C, getStatenative, &IGXRequestAdmin::GetState, (Out), Value)                       \
  GX_NATIVE(C, setStatenative, &IGXRequestAdmin::SetState, (Int), Code)                        \
  GX_NATIVE(C, killnative, &IGXRequestAdmin::Kill, (Int), Code)                                \
  GX_NATIVE(C, prepRequestnative, &IGXRequestAdmin::PrepRequest, (Int, Int, Com, Com, Com), Code) \
  GX_NATIVE(C, doChorenative, &IGXRequestAdmin::DoChore, (), Code)

// addNotify answers the number the source writes through Out, not the result code; delNotify
// answers the code.
#define GX_JBREQ_ROWS_NotifySRC(C)                                                              \
  GX_NATIVE(C, addNotifynative, &IGXNotifySource::AddNotify, (Com, Int, Int, Int, Out), Value) \
  GX_NATIVE(C, delNotifynative, &IGXNotifySource::DelNotify, (Int), Code)

// com.tavoware.prot expands this row too, for ProtMgrN, so a change here reaches beyond the
// request packages.
#define GX_JBREQ_ROWS_Notify(C) \
  GX_NATIVE(C, onNotifynative, &IGXNotify::OnNotify, (Com, Int, Int, Int, Int), Code)

// The shapes must stay in the order of OnRecvBuffer's parameters. With no Out among them, Java
// gets only the result code.
#define GX_JBREQ_ROWS_Prot(C) \
  GX_NATIVE(C, onRecvBuffernative, &IGXProt::OnRecvBuffer, (Com, Int, Int, Int, Com, Int), Code)
