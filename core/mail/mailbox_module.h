// GXMailboxModule (libmailaccess): makes mailboxes, each taking the
// "MAILBOX" settings current when it is made.
#pragma once

#include <atomic>

#include "gx/admin_settings.h"
#include "gx/mailbox.h"
#include "gx/module_base.h"
#include "mail_settings.h"

inline constexpr GXModuleName kMailboxNames[] = {
    {GX_MODULEMAILBOX_NAME, &IID_IGXModuleMailbox},
};
inline constexpr GXModuleSurface kMailboxSurface{
    .ownIid = &IID_IGXModuleMailbox,
    .names = kMailboxNames,
    .msgDB = "gxmailbox",
    .adminName = "Module Mailbox Basic",  // every command goes to the administration base
    .adminDescription = "provides mailbox services over POP3 and SMTP",
    .eventLog = true,
};

class GXMailboxModule final : public GXModuleBase<IGXModuleMailbox> {
 public:
  GXMailboxModule() : GXModuleBase(kMailboxSurface) {}

  HRESULT CreateMailbox(const char* server, const char* user, const char* password, const char* sender,
                        IGXObject** out) override;

  // The settings as they stand in the configuration now.
  GXMailSettings CurrentSettings() const;

 private:
  ~GXMailboxModule() override = default;
  HRESULT Start(IGXContext* context) override;

  std::atomic<int32_t> m_pop3Port{110}, m_smtpPort{25}, m_timeoutSeconds{60}, m_maxMessageBytes{16 << 20},
      m_pop3Tls{1};
  GXAdminSettings m_settings{GX_MAILBOX_SETTINGS, {
      // id  value name          value               default    min   max
      {0,   "POP3Port",         &m_pop3Port,        110,       1,    65535},
      {0,   "SMTPPort",         &m_smtpPort,        25,        1,    65535},
      {0,   "TimeoutSeconds",   &m_timeoutSeconds,  60,        1,    3600},
      {0,   "MaxMessageBytes",  &m_maxMessageBytes, 16 << 20,  1024, 1 << 30},
      {0,   "POP3TLS",          &m_pop3Tls,         1,         0,    2},
  }};
};
