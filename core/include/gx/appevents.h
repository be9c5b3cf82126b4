// Application events of the second generation: the event object, the names
// of its attributes and action entries, and the codes of "gxappevent2".
#pragma once

#include <cstddef>

#include "gx/context.h"
#include "gx/enum_object.h"
#include "gx/module.h"
#include "gx/results.h"
#include "gx/value.h"

// Attributes of an event (entries of its attribute list).
inline constexpr char GXAE_ATTR_ENABLE[] = "Enable";          // number 0 or 1; 1 when absent at registration
inline constexpr char GXAE_ATTR_ACTIONMODE[] = "ActionMode";  // number 0 or 1: 1 runs the actions one by one
inline constexpr char GXAE_ATTR_TIME[] = "Time";              // text: when the event fires

// Entries of an action (all texts). The kind of an action is the first of
// NewReq, ServletReq and MailFile that it carries.
inline constexpr char GXAE_ACTION_NEWREQ[] = "NewReq";          // "GUIDGX-{class id}[?name=value&...]"
inline constexpr char GXAE_ACTION_SERVLETREQ[] = "ServletReq";  // "[application/]servlet[?name=value&...]"
inline constexpr char GXAE_ACTION_MAILFILE[] = "MailFile";      // the file holding the whole mail
inline constexpr char GXAE_ACTION_SENDERADDR[] = "SenderAddr";
inline constexpr char GXAE_ACTION_MAILHOST[] = "MailHost";
inline constexpr char GXAE_ACTION_MAILTO[] = "MailTo";  // recipients separated by commas
// The prefix of a NewReq text, compared without regard to case.
inline constexpr char GXAE_NEWREQ_PREFIX[] = "GUIDGX-";

// Longest Time text in bytes, and longest event name.
constexpr size_t GXAE_TIME_MAX = 255;
constexpr size_t GXAE_NAME_MAX = 1024;

// Codes and message ids of "gxappevent2" (facility 0x67) that the event
// object and its validation give; the event manager's own are beside its code.
constexpr HRESULT GXE_AE2_BADENABLE = 0x80670011;      // Enable is not the number 0 or 1
constexpr HRESULT GXE_AE2_BADTIME = 0x80670013;        // Time is not a valid specification
constexpr HRESULT GXE_AE2_MAILINCOMPLETE = 0x80670014; // a mail action lacks SenderAddr, MailHost or MailTo
constexpr HRESULT GXE_AE2_BADNEWREQ = 0x8067001D;      // a NewReq text without the GUIDGX- prefix
constexpr unsigned long GXMSG_AE2_NOATTRIBUTES = 0x80670024;  // no attribute list: an empty one is used
constexpr HRESULT GXE_AE2_BADACTIONMODE = 0x80670025;  // ActionMode is not the number 0 or 1

// An application event: a name, an attribute list and an ordered list of
// actions (each a value list). Objects that implement it also answer
// IID_IGXMarshal with the event's marshalled form.
struct IGXAppEventObj : IGXObject {
  // Copies at most size - 1 characters of the name and a terminator; a null
  // buffer, size 0 or no name writes nothing. Always 0.
  virtual HRESULT GetName(char* buffer, unsigned long size) = 0;
  // The attribute list with a reference (null when there is none), 0; a null
  // out gives GXE_NOTAVAILABLE.
  virtual HRESULT GetAttributes(IGXValList** out) = 0;
  // Keeps the list with a reference in place of the old one (null allowed). 0.
  virtual HRESULT SetAttributes(IGXValList* list) = 0;
  // Appends the action, which the event holds with a reference; a null
  // action gives GXE_NOTAVAILABLE.
  virtual HRESULT AddAction(IGXValList* action) = 0;
  // A new enumeration of every action (each an IGXValList), in order; a null
  // out or an event without actions gives GXE_NOTAVAILABLE.
  virtual HRESULT EnumActions(IGXEnumObject** out) = 0;
  // Drops every action. 0.
  virtual HRESULT DeleteActions() = 0;

 protected:
  ~IGXAppEventObj() = default;
};

// --- The event manager (libappevents2) ------------------------------------

// {DC463688-F141-1606-81DA-0800207B8777}: libappevents2.
inline constexpr GUID CLSID_GXModuleAppEvent2_Basic =
    GX_GUID(0xDC463688, 0xF141, 0x1606, 0x81, 0xDA, 0x08, 0x00, 0x20, 0x7B, 0x87, 0x77);

// Context names: the module and the engine's event manager.
inline constexpr char GX_MODULEAPPEVENT2_NAME[] = "IID_IGXModuleAppEvent2";
inline constexpr char GX_APPEVENTMGR_NAME[] = "IID_IGXAppEventMgr";

// Settings below the instance key (see README): MPATH, Workers, MaxQueuedTriggers.
inline constexpr char GX_APPEVENT2_KEY[] = "EVENTS2";

// Event names: 1 to GXAE_NAME_STORED bytes without '\', '/' or control
// characters (they name configuration keys).
constexpr size_t GXAE_NAME_STORED = 173;

// Codes of the event manager and its triggers (facility 0x67).
constexpr HRESULT GXE_AE2_NOEVENTSKEY = 0x80670001;   // no EVENTS2 key
constexpr HRESULT GXE_AE2_STORED = 0x80670002;        // the configuration already holds the event
constexpr HRESULT GXE_AE2_KEYCREATE = 0x80670003;     // the event's key cannot be made
constexpr HRESULT GXE_AE2_UNKNOWN = 0x80670005;       // no event of that name
constexpr HRESULT GXE_AE2_DISABLED = 0x80670006;      // the event is disabled
constexpr HRESULT GXE_AE2_NOMAILTO = 0x80670007;
constexpr HRESULT GXE_AE2_NOMAILHOST = 0x80670008;
constexpr HRESULT GXE_AE2_NOSENDER = 0x80670009;
constexpr HRESULT GXE_AE2_RECIPIENTS = 0x8067000A;    // more than 1024 recipients (logged; the rest dropped)
constexpr HRESULT GXE_AE2_MAILBOX = 0x8067000B;       // no mailbox
constexpr HRESULT GXE_AE2_MAILOPEN = 0x8067000C;      // the mailbox cannot be opened
constexpr HRESULT GXE_AE2_MAILSEND = 0x8067000D;      // the mail cannot be sent
constexpr HRESULT GXE_AE2_MAILFILE = 0x8067000E;      // the mail file cannot be opened (or lies outside MPATH)
constexpr HRESULT GXE_AE2_MAILREAD = 0x8067000F;      // the mail file cannot be read
constexpr HRESULT GXE_AE2_PARAMNAME = 0x80670010;     // a request parameter without a name
constexpr HRESULT GXE_AE2_NOTHINGDUE = 0x8067001C;    // the timer fired with no event due (logged)
constexpr HRESULT GXE_AE2_REPLACED = 0x80670027;      // an event replaced by a new registration (logged)
constexpr HRESULT GXE_AE2_ACTIONFAILED = 0x80670028;  // an action failed, the later ones not run (logged)
constexpr HRESULT GXE_AE2_SERVLETPARAM = 0x80670029;  // a servlet parameter without a name (logged)
constexpr HRESULT GXE_AE2_NOSERVLET = 0x8067002B;     // no class id for the servlet (logged)
constexpr HRESULT GXE_AE2_BADNAME = 0x8067002C;       // an event name refused (logged; the call gives 0x8024000D)
constexpr HRESULT GXE_AE2_BADVALUES = 0x8067002E;     // forwarded trigger values unreadable: run without them (logged)

// The engine's event manager. On the main engine (configuration "ID" 0) it
// keeps the events: their definitions below EVENTS2, their timers and the
// worker threads that run their actions.
struct IGXAppEventMgr : IGXObject {
  // A new, empty event object of that name (not registered). Null name or
  // out: GXE_NOTAVAILABLE.
  virtual HRESULT CreateEvent(const char* name, IGXAppEventObj** out) = 0;
  // Registers the event, replacing one of the same name.
  virtual HRESULT RegisterEvent(IGXAppEventObj* event) = 0;
  // A copy of the registered event; GXE_AE2_UNKNOWN (not logged) and a null
  // *out for an unknown name.
  virtual HRESULT GetEvent(const char* name, IGXAppEventObj** out) = 0;
  // Runs the event's actions with a copy of `values` (may be null) as their
  // input. Synchronous: returns when they are done, with their result;
  // otherwise returns 0 once a worker has taken the trigger, before its
  // actions run (on the main engine, with every worker busy, once it has
  // started them on the caller's thread).
  virtual HRESULT TriggerEvent(const char* name, IGXValList* values, char synchronous) = 0;
  virtual HRESULT EnableEvent(const char* name) = 0;
  virtual HRESULT DisableEvent(const char* name) = 0;
  // Removes the event and its definition.
  virtual HRESULT DeleteEvent(const char* name) = 0;
  // An enumeration of a copy of every registered event.
  virtual HRESULT EnumEvents(IGXEnumObject** out) = 0;

 protected:
  ~IGXAppEventMgr() = default;
};

struct IGXModuleAppEvent2 : IGXModule {
  // A new event manager; null out GXE_POINTER, no memory 0x8024000F.
  virtual HRESULT CreateAppEventMgr(IGXObject** out) = 0;

 protected:
  ~IGXModuleAppEvent2() = default;
};

// The event manager registered in the context, with one reference; the
// context's code when there is none.
HRESULT GXContextGetAppEventMgr(IGXContext* context, IGXAppEventMgr** out);

// --- The first generation (libappevents) -----------------------------------
// An event is one value list holding at most one request and one mail:
// "Enable" (number 0 or 1, required), "Name" (text, the event's own name),
// "Time", "NewReq", and "MailFile" with "SenderAddr", "MailHost", "MailTo".

// {4E25D82D-170C-141A-F18D-0800208055C0}: libappevents.
inline constexpr GUID CLSID_GXModuleAppEvent_Basic =
    GX_GUID(0x4E25D82D, 0x170C, 0x141A, 0xF1, 0x8D, 0x08, 0x00, 0x20, 0x80, 0x55, 0xC0);

inline constexpr char GX_MODULEAPPEVENT_NAME[] = "IID_IGXModuleAppEvent";
inline constexpr char GX_APPEVENT_NAME[] = "IID_IGXAppEvent";
// Below the instance key: MPATH, and one subkey per event.
inline constexpr char GX_APPEVENT_KEY[] = "EVENTS";

inline constexpr char GXAE1_NAME[] = "Name";
// Added to the values of a SetEvent sent to the main engine: the set's flags.
inline constexpr char GXAE1_ORFLAG[] = "ORFlag";

// SetEvent flags: leave out the request, leave out the mail.
enum : unsigned long {
  GXAE1_SET_NOREQUEST = 2,
  GXAE1_SET_NOMAIL = 1,
};

// Codes and message ids of "gxappevent" (facility 0x35).
constexpr HRESULT GXE_AE1_NOEVENTSKEY = 0x80350001;
constexpr HRESULT GXE_AE1_STORED = 0x80350002;      // the configuration already holds the event
constexpr HRESULT GXE_AE1_KEYCREATE = 0x80350003;
constexpr HRESULT GXE_AE1_INTABLE = 0x80350004;     // an event of that name is registered already
constexpr HRESULT GXE_AE1_UNKNOWN = 0x80350005;
constexpr HRESULT GXE_AE1_DISABLED = 0x80350006;
constexpr HRESULT GXE_AE1_NOMAILTO = 0x80350007;
constexpr HRESULT GXE_AE1_NOMAILHOST = 0x80350008;
constexpr HRESULT GXE_AE1_NOSENDER = 0x80350009;
constexpr HRESULT GXE_AE1_RECIPIENTS = 0x8035000A;
constexpr HRESULT GXE_AE1_MAILBOX = 0x8035000B;
constexpr HRESULT GXE_AE1_MAILOPEN = 0x8035000C;
constexpr HRESULT GXE_AE1_MAILSEND = 0x8035000D;
constexpr HRESULT GXE_AE1_MAILFILE = 0x8035000E;
constexpr HRESULT GXE_AE1_MAILREAD = 0x8035000F;
constexpr HRESULT GXE_AE1_PARAMNAME = 0x80350010;
constexpr HRESULT GXE_AE1_BADENABLE = 0x80350011;
constexpr HRESULT GXE_AE1_BADNAMEENTRY = 0x80350012;  // "Name" is not the event's name
constexpr HRESULT GXE_AE1_BADTIME = 0x80350013;
constexpr HRESULT GXE_AE1_MAILINCOMPLETE = 0x80350014;
constexpr HRESULT GXE_AE1_NOTHINGDUE = 0x8035001C;
constexpr HRESULT GXE_AE1_BADNEWREQ = 0x8035001D;
constexpr HRESULT GXE_AE1_NOCONNECTION = 0x8035001E;  // the main engine cannot be reached
constexpr HRESULT GXE_AE1_FORWARDFAILED = 0x8035001F;
constexpr unsigned long GXMSG_AE1_REFUSEDPEER = 0x80350020;  // a request from no engine of this instance
constexpr unsigned long GXMSG_AE1_BADNAME = 0x80350021;      // an event name refused (the call: GXE_NOTAVAILABLE)

// The first-generation event service, registered as "IID_IGXAppEvent". On
// the main engine it keeps the events; elsewhere each call but
// CreateAppEvent goes to the main engine.
struct IGXAppEvent : IGXObject {
  // Registers the event list under the name; an event of that name must be
  // deleted first (GXE_AE1_STORED).
  virtual HRESULT RegisterEvent(const char* name, IGXValList* event) = 0;
  // Runs the event's request and mail now (flags leave either out); the
  // values' NewReq and mail entries win over the event's.
  virtual HRESULT SetEvent(const char* name, unsigned long flags, IGXValList* values) = 0;
  virtual HRESULT EnableEvent(const char* name) = 0;
  virtual HRESULT DisableEvent(const char* name) = 0;
  virtual HRESULT DeleteEvent(const char* name) = 0;
  // A copy of the kept event list; GXE_AE1_UNKNOWN (logged) and a null *out
  // for an unknown name.
  virtual HRESULT QueryEvent(const char* name, IGXValList** out) = 0;
  // An enumeration of a copy of every event list.
  virtual HRESULT EnumEvents(IGXEnumObject** out) = 0;

 protected:
  ~IGXAppEvent() = default;
};

struct IGXModuleAppEvent : IGXModule {
  // A new event service; null out GXE_POINTER, no memory 0x8024000F.
  virtual HRESULT CreateAppEvent(IGXObject** out) = 0;

 protected:
  ~IGXModuleAppEvent() = default;
};
