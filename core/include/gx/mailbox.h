// The mailbox module (libmailaccess): mail read from a POP3 server and sent
// through an SMTP server, over blocking TCP connections on the caller's
// thread, each connect, read and write bounded by MAILBOX\TimeoutSeconds.
//
// Context name: "IID_IGXModuleMailbox" (the module). Messages "gxmailbox"
// (facility 0x33); every record names the server, or "<NULL>", and never a
// password.
#pragma once

#include "gx/context.h"
#include "gx/module.h"
#include "gx/results.h"
#include "gx/types.h"
#include "gx/value.h"

// {191261DC-1D86-1413-8ED7-0800208055C0}: libmailaccess.
inline constexpr GUID CLSID_GXModuleMailbox_Basic =
    GX_GUID(0x191261DC, 0x1D86, 0x1413, 0x8E, 0xD7, 0x08, 0x00, 0x20, 0x80, 0x55, 0xC0);

inline constexpr char GX_MODULEMAILBOX_NAME[] = "IID_IGXModuleMailbox";

// Open modes, combined as bits.
enum : unsigned long {
  GXMAILBOX_POP3 = 1,  // for reading
  GXMAILBOX_SMTP = 2,  // for sending
};

// Result codes and message ids (facility 0x33, messages "gxmailbox").
constexpr HRESULT GXE_MAILBOX_NOSMTP = 0x80330001;        // not open for sending
constexpr HRESULT GXE_MAILBOX_NOPOP3 = 0x80330002;        // not open for reading, or the connection was lost
constexpr HRESULT GXE_MAILBOX_POP3ARGS = 0x80330003;      // POP3 address, user or password missing or unsafe
constexpr HRESULT GXE_MAILBOX_POP3CONNECT = 0x80330004;   // the POP3 server cannot be reached
constexpr HRESULT GXE_MAILBOX_SMTPCONNECT = 0x80330005;   // the SMTP server cannot be reached
constexpr HRESULT GXE_MAILBOX_POP3LOGIN = 0x80330006;     // greeting, TLS or login refused
constexpr HRESULT GXE_MAILBOX_POP3QUIT = 0x80330007;
constexpr HRESULT GXE_MAILBOX_POP3RESET = 0x80330008;
constexpr HRESULT GXE_MAILBOX_POP3DELETE = 0x80330009;
constexpr HRESULT GXE_MAILBOX_SMTPARGS = 0x8033000A;      // SMTP address or local host name missing or unsafe
constexpr HRESULT GXE_MAILBOX_SMTPHELO = 0x8033000B;      // greeting or HELO refused
constexpr HRESULT GXE_MAILBOX_SMTPQUIT = 0x8033000C;
constexpr HRESULT GXE_MAILBOX_SENDARGS = 0x8033000D;      // recipients, sender or text missing or unsafe
constexpr HRESULT GXE_MAILBOX_SENDER = 0x8033000E;        // MAIL FROM refused
constexpr HRESULT GXE_MAILBOX_RECIPIENT = 0x8033000F;     // RCPT TO or DATA refused
constexpr HRESULT GXE_MAILBOX_MESSAGE = 0x80330010;       // the message refused
constexpr HRESULT GXE_MAILBOX_UNRESOLVED = 0x80330011;    // the server name does not resolve (not logged)
constexpr unsigned long GXMSG_MAILBOX_PLAINLOGIN = 0x80330012;  // warning: no STLS offered, plain login
constexpr HRESULT GXE_MAILBOX_NOSOCKET = 0x8024001A;      // no socket (not logged)

// Settings below the instance key (an engine's own key overrides them).
inline constexpr char GX_MAILBOX_SETTINGS[] = "MAILBOX";
// POP3Port 110, SMTPPort 25 (1-65535); TimeoutSeconds 60 (1-3600);
// MaxMessageBytes 16 MiB (1 KiB - 1 GiB); POP3TLS 1 (0 never, 1 when the
// server offers STLS, 2 always); TLSCAFile (text; empty: the system store).

struct IGXModuleMailbox : IGXModule {
  // A new mailbox for the server, user, password and sender (each may be
  // null); null out GXE_POINTER, no memory 0x8024000F, a server name that
  // does not resolve GXE_MAILBOX_UNRESOLVED and a null *out.
  virtual HRESULT CreateMailbox(const char* server, const char* user, const char* password,
                                const char* sender, IGXObject** out) = 0;

 protected:
  ~IGXModuleMailbox() = default;
};

struct IGXMailbox : IGXObject {
  // Closes what is open, then opens POP3 (GXMAILBOX_POP3) and, unless POP3
  // was asked for and failed, SMTP (GXMAILBOX_SMTP): 0 or the first failure.
  virtual HRESULT Open(unsigned long mode) = 0;
  // Ends both dialogues (QUIT) and drops the connections. 0.
  virtual HRESULT Close() = 0;
  // One mail from the sender to the recipients (a list ended by a null
  // entry) with the text, dot-stuffed and with CR LF line ends on the wire.
  virtual HRESULT Send(char** recipients, const char* text) = 0;
  // The number of messages in the POP3 mailbox (0 when the dialogue fails);
  // GXE_MAILBOX_NOPOP3 without a POP3 connection.
  virtual HRESULT RetrieveCount() = 0;
  // Undoes the deletions of this POP3 session.
  virtual HRESULT RetrieveReset() = 0;
  // Reads the messages (only those not read before with onlyNew; deleting
  // each with remove) into a new list under their numbers ("1", "2" ...),
  // with their line ends and without the final dot line. Nothing to read:
  // 0 and a null *out.
  virtual HRESULT Retrieve(char onlyNew, char remove, IGXValList** out) = 0;

 protected:
  ~IGXMailbox() = default;
};

// The mailbox module registered in the context, with one reference; the
// context's code when there is none.
HRESULT GXContextGetMailboxModule(IGXContext* context, IGXModuleMailbox** out);
