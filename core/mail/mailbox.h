// GXMailbox: one server, user and sender; a POP3 connection while opened
// for reading and an SMTP connection while opened for sending.
#pragma once

#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "gx/basic.h"
#include "gx/eventlog.h"
#include "gx/mailbox.h"
#include "gx/msgdb.h"
#include "gx/object.h"
#include "gx/ptr.h"
#include "mail_settings.h"

class GXMailboxConnPOP;
class GXMailboxConnSMTP;

// A copy of a text given across the interface; absent when it was null.
struct GXMailText {
  bool present = false;
  std::string text;
  GXMailText() = default;
  explicit GXMailText(const char* t) : present(t != nullptr), text(t ? t : "") {}
  const char* get() const { return present ? text.c_str() : nullptr; }
};

// Whether a text can stand inside one command line: no CR, LF or NUL.
bool GXMailSafeText(const std::string& text);
bool GXMailSafeText(const char* text);

class GXMailbox final : public IGXMailbox {
 public:
  // The server name resolved here; GXE_MAILBOX_UNRESOLVED when it names no
  // IPv4 address (a null name is kept and fails at Open).
  static HRESULT Create(const char* server, const char* user, const char* password, const char* sender,
                        const GXMailSettings& settings, IGXEventLog* log, IGXMsgDB* database,
                        IUnknown* module, GXMailbox** out);

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  GX_REFCOUNTED_IMPL(m_ref)

  HRESULT Open(unsigned long mode) override;
  HRESULT Close() override;
  HRESULT Send(char** recipients, const char* text) override;
  HRESULT RetrieveCount() override;
  HRESULT RetrieveReset() override;
  HRESULT Retrieve(char onlyNew, char remove, IGXValList** out) override;

  // For the connections.
  const GXMailSettings& Settings() const { return m_settings; }
  const char* ServerName() const { return m_server.present ? m_server.text.c_str() : "<NULL>"; }
  const std::string& ServerNameForTls() const { return m_server.text; }
  // Logs `id` at level 2 with the server name and, for the messages that
  // take one, the reason (never a password).
  void Log(unsigned long id, const char* reason = nullptr) const;
  // The UIDLs that only-new retrievals of this mailbox have read.
  std::set<std::string>& SeenUidls() { return m_seen; }

 private:
  GXMailbox() = default;
  ~GXMailbox();
  void CloseLocked();

  GXBasic m_ref;
  std::mutex m_mutex;  // one call at a time
  GXMailText m_server, m_user, m_password, m_sender;
  std::string m_localHost;
  uint32_t m_address = 0xFFFFFFFFu;  // host order; all ones: none
  GXMailSettings m_settings;
  GXPtr<IGXEventLog> m_log;
  GXPtr<IGXMsgDB> m_database;
  GXPtr<IUnknown> m_module;  // keeps the module (and its library) while the mailbox lives
  std::unique_ptr<GXMailboxConnPOP> m_pop;
  std::unique_ptr<GXMailboxConnSMTP> m_smtp;
  std::set<std::string> m_seen;
};
