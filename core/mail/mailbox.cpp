/*
 * Builds a mailbox from a server, its credentials and a copy of the settings, then passes calls on
 * to a POP3 and an SMTP connection it owns. Create resolves the server once, and Open uses that
 * stored address. Open must come before Send and the Retrieve calls, which return a "no
 * connection" code otherwise. The interface calls that touch a connection hold m_mutex throughout,
 * so a slow server keeps other callers of the same mailbox waiting.
 */
#include "mailbox.h"

#include <strings.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <new>

#include "gx/engine_identity.h"
#include "gx/iids.h"
#include "gx/log_args.h"
#include "pop3_conn.h"
#include "smtp_conn.h"

namespace {

// QueryInterface codes of a mailbox: null out GXE_CF_POINTER, others 0x8024000E.
constexpr GXCodeSet kMailboxCodes{GXE_CF_POINTER, 0x8024000E, GXE_NOTAVAILABLE};

// The messages that carry a reason after the server name.
bool TakesReason(unsigned long id) { return id == GXE_MAILBOX_POP3LOGIN; }

}  // namespace

bool GXMailSafeText(const char* text) { return text && !std::strpbrk(text, "\r\n"); }
// The length 3 is given so that the NUL belongs to the searched set; a plain literal would end
// before it.
bool GXMailSafeText(const std::string& text) { return text.find_first_of(std::string("\r\n\0", 3)) == std::string::npos; }

HRESULT GXMailbox::Create(const char* server, const char* user, const char* password, const char* sender,
                          const GXMailSettings& settings, IGXEventLog* log, IGXMsgDB* database,
                          IUnknown* module, GXMailbox** out) {
  *out = nullptr;
  // All ones marks "no server name", while 0 from the resolver means the name was not found. A
  // null name therefore gets through here, and the POP3 Open turns it down.
  uint32_t address = 0xFFFFFFFFu;
  if (server) {
    address = GXHostStringToINET(server);
    if (address == 0) return GXE_MAILBOX_UNRESOLVED;
  }
  GXMailbox* box = new (std::nothrow) GXMailbox();
  if (!box) return 0x8024000F;
  try {
    box->m_server = GXMailText(server);
    box->m_user = GXMailText(user);
    box->m_password = GXMailText(password);
    box->m_sender = GXMailText(sender);
    // A copy, so a later change of the configuration reaches new mailboxes but not this one.
    box->m_settings = settings;
    char host[HOST_NAME_MAX + 1] = "";
    if (gethostname(host, sizeof host) == 0 && host[0] && GXMailSafeText(host)) {
      host[HOST_NAME_MAX] = '\0';
      box->m_localHost = host;
    } else {
      // Without a usable host name of its own the mailbox gives the server's name, which is empty
      // when that was null.
      box->m_localHost = box->m_server.text;
    }
  } catch (const std::bad_alloc&) {
    box->Release();
    return 0x8024000F;
  }
  box->m_address = address;
  box->m_log = GXPtr<IGXEventLog>::Share(log);
  box->m_database = GXPtr<IGXMsgDB>::Share(database);
  box->m_module = GXPtr<IUnknown>::Share(module);
  *out = box;
  return GX_OK;
}

GXMailbox::~GXMailbox() {
  CloseLocked();
  // The password leaves no copy in freed memory.
  explicit_bzero(m_password.text.data(), m_password.text.size());
}

HRESULT GXMailbox::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXMailbox, this}},
                      kMailboxCodes);
}

void GXMailbox::Log(unsigned long id, const char* reason) const {
  if (TakesReason(id) && reason)
    GXLogMsg(m_log.get(), m_database.get(), id, GX_SEV_WARNING, 0, ServerName(), reason);
  else
    GXLogMsg(m_log.get(), m_database.get(), id, GX_SEV_WARNING, 0, ServerName());
}

// The caller holds m_mutex, except in the destructor. Close results are dropped here, so a failed
// QUIT shows up in the log and not in the caller's code.
void GXMailbox::CloseLocked() {
  if (m_pop) m_pop->Close();
  if (m_smtp) m_smtp->Close();
  m_pop.reset();
  m_smtp.reset();
}

HRESULT GXMailbox::Open(unsigned long mode) {
  std::lock_guard guard(m_mutex);
  CloseLocked();
  HRESULT result = GX_OK;
  try {
    if (mode & GXMAILBOX_POP3) {
      m_pop = std::make_unique<GXMailboxConnPOP>(*this);
      result = m_pop->Open(m_address, m_user.get(), m_password.get());
    }
    // With both bits set, SMTP is tried after POP3 has succeeded. If SMTP then fails, the POP3
    // connection stays open although an error is returned.
    if ((mode & GXMAILBOX_SMTP) && result == GX_OK) {
      m_smtp = std::make_unique<GXMailboxConnSMTP>(*this);
      result = m_smtp->Open(m_address, m_localHost);
    }
  } catch (const std::bad_alloc&) {
    return 0x8024000F;
  }
  return result;
}

HRESULT GXMailbox::Close() {
  std::lock_guard guard(m_mutex);
  CloseLocked();
  return GX_OK;
}

HRESULT GXMailbox::Send(char** recipients, const char* text) {
  std::lock_guard guard(m_mutex);
  if (!m_smtp || !m_smtp->Connected()) {
    Log(GXE_MAILBOX_NOSMTP);
    return GXE_MAILBOX_NOSMTP;
  }
  return m_smtp->Send(recipients, m_sender.get(), text);
}

HRESULT GXMailbox::RetrieveCount() {
  std::lock_guard guard(m_mutex);
  // The object can exist without a live link, after a failed Open or a dialogue that broke off, so
  // both are tested.
  if (!m_pop || !m_pop->Connected()) {
    Log(GXE_MAILBOX_NOPOP3);
    return GXE_MAILBOX_NOPOP3;
  }
  // The count travels in the return code itself: 5 waiting messages return 5. A 0 means an empty
  // mailbox or a dialogue that failed.
  return static_cast<HRESULT>(m_pop->RetrieveCount(false));
}

HRESULT GXMailbox::RetrieveReset() {
  std::lock_guard guard(m_mutex);
  if (!m_pop || !m_pop->Connected()) return GXE_MAILBOX_NOPOP3;
  return m_pop->Reset();
}

HRESULT GXMailbox::Retrieve(char onlyNew, char remove, IGXValList** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  std::lock_guard guard(m_mutex);
  HRESULT r = GXE_MAILBOX_NOPOP3;
  if (m_pop && m_pop->Connected()) r = m_pop->Retrieve(onlyNew != 0, remove != 0, out);
  // Covers a mailbox not open for POP3 as well as a connection lost during the retrieval.
  if (r == GXE_MAILBOX_NOPOP3) Log(GXE_MAILBOX_NOPOP3);
  return r;
}
