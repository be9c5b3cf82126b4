// The request step library (libreqsteps): the class ids of its two modules,
// the context names of the steps and step lists it registers, the request
// values its steps read and write, and its message ids (facility 0x0C,
// database "gxreqstep").
//
// Whoever starts a request fetches a step list by name from the context and
// gives its head to the request (IGXRequestMgr::NewRequest); the handler
// thread walks the list through IGXRequestStep::NextStep.
#pragma once

#include "gx/types.h"

// {CE021A20-8B5D-11CF-970C-0020AFED9A65}: the step module. It builds every
// step but the security step and registers the lists.
inline constexpr GUID GXReqStepModuleGUID =
    GX_GUID(0xCE021A20, 0x8B5D, 0x11CF, 0x97, 0x0C, 0x00, 0x20, 0xAF, 0xED, 0x9A, 0x65);
// {CE021A60-8B5D-11CF-970C-0020AFED9A65}: the security step module. Started
// after the step module, it puts the security step into the lists.
inline constexpr GUID GXReqStepSecurityModuleGUID =
    GX_GUID(0xCE021A60, 0x8B5D, 0x11CF, 0x97, 0x0C, 0x00, 0x20, 0xAF, 0xED, 0x9A, 0x65);

// Single steps. None of them is a member of a list: every list has step
// objects of its own.
inline constexpr char GXREQ_STEP_SHIPORPREP[] = "GXRequest_Step_ShipOrPrep";
inline constexpr char GXREQ_STEP_SECURITY[] = "GXRequest_Step_Security";
inline constexpr char GXREQ_STEP_DCCHECK[] = "GXRequest_Step_DCCheck";
inline constexpr char GXREQ_STEP_BIND[] = "GXRequest_Step_Bind";
inline constexpr char GXREQ_STEP_EXEC[] = "GXRequest_Step_Exec";
inline constexpr char GXREQ_STEP_DCCACHE[] = "GXRequest_Step_DCCache";
inline constexpr char GXREQ_STEP_BEAN[] = "GXRequest_Step_Bean";
inline constexpr char GXREQ_STEP_INTERNALBEAN[] = "GXRequest_Step_InternalBean";

// Step lists, registered as their first step. With both modules started
// (and the result cache before them):
//   HTTP   ShipOrPrep, Security, DCCheck, Bind, Exec, DCCache
//   REQP   Security, DCCheck, Bind, Exec, DCCache
//   Basic  Security, Bind, Exec
// HTTP and REQP exist only when the result cache ("IID_IGXReposit") was
// registered before the step module started.
inline constexpr char GXREQ_STEPLIST_HTTP[] = "GXRequest_StepList_HTTP";
inline constexpr char GXREQ_STEPLIST_REQP[] = "GXRequest_StepList_REQP";
inline constexpr char GXREQ_STEPLIST_BASIC[] = "GXRequest_StepList_Basic";

// Request values of the bind and execute steps.
inline constexpr char GXREQ_VALUE_SERVLET[] = "IS_SERVLET_REQUEST";  // input, any type: bind through the servlet binder
inline constexpr char GXREQ_VALUE_EXEC[] = "GX_exec";                // input, type 13: the bound executor
inline constexpr char GXREQ_VALUE_EXECRES[] = "GX_execres";          // output, type 10: a nonzero Execute result

// Message ids (texts in "gxreqstep").
constexpr unsigned long GXMSG_REQSTEP_BINDFAILED = 0x800C0001;   // no executor for a class (its id as text)
constexpr unsigned long GXMSG_REQSTEP_NOCLASSTEXT = 0x800C0002;  // stands for a class id without text
constexpr unsigned long GXMSG_REQSTEP_REFUSED = 0x800C0004;      // the security step refused a class (its id as text)
