// Application events of the second generation: the event object, the names
// of its attributes and action entries, and the codes of "gxappevent2".
#pragma once

#include <cstddef>

#include "gx/enum_object.h"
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
