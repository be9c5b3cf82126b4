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
// Read at the start and again for every mailbox made (CurrentSettings).
inline constexpr GXSettingRow kMailboxSettings[] = {
    {.path = GX_MAILBOX_SETTINGS, .name = "POP3Port", .defaultValue = 110, .min = 1, .max = 65535,
     .effect = GXSettingEffect::EachUse, .description = "port of the POP3 server a mailbox reads from"},
    {.path = GX_MAILBOX_SETTINGS, .name = "SMTPPort", .defaultValue = 25, .min = 1, .max = 65535,
     .effect = GXSettingEffect::EachUse, .description = "port of the SMTP server a mailbox sends through"},
    {.path = GX_MAILBOX_SETTINGS, .name = "TimeoutSeconds", .defaultValue = 60, .min = 1, .max = 3600,
     .effect = GXSettingEffect::EachUse, .description = "seconds a mail server may take to answer"},
    {.path = GX_MAILBOX_SETTINGS, .name = "MaxMessageBytes", .defaultValue = 16 << 20, .min = 1024, .max = 1 << 30,
     .effect = GXSettingEffect::EachUse, .description = "largest message a mailbox reads or sends"},
    {.path = GX_MAILBOX_SETTINGS, .name = "POP3TLS", .defaultValue = 1, .min = 0, .max = 2,
     .zeroMeans = "never under TLS (1: when the server offers STLS, 2: required)",
     .effect = GXSettingEffect::EachUse, .description = "whether a POP3 connection goes under TLS"},
    {.path = GX_MAILBOX_SETTINGS, .name = "TLSCAFile", .type = GXSettingType::Text,
     .effect = GXSettingEffect::EachUse,
     .description = "file of the certificate authorities a mail server's certificate is checked against (empty: the system's)",
     .defaultText = ""},
};

// Ties the tables above to the module base. A setting added to kMailboxSettings is announced
// through here, but it reaches a mailbox only when CurrentSettings also copies it into
// GXMailSettings.
inline constexpr GXModuleSurface kMailboxSurface{
    .ownIid = &IID_IGXModuleMailbox,
    .names = kMailboxNames,
    .msgDB = "gxmailbox",
    .adminName = "Module Mailbox Basic",  // every command goes to the administration base
    .adminDescription = "provides mailbox services over POP3 and SMTP",
    .eventLog = true,
    .settings = kMailboxSettings,
};

// Keeps no list of the mailboxes it makes; each one is given a pointer to this module and holds it
// for as long as it lives.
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

  // Atomic because the values are reloaded for every mailbox made, possibly while another thread
  // is making one. The initial values repeat the defaults of the settings table, so a change
  // belongs in both places. The largest message limit, 1 << 30, still fits an int32_t.
  std::atomic<int32_t> m_pop3Port{110}, m_smtpPort{25}, m_timeoutSeconds{60}, m_maxMessageBytes{16 << 20},
      m_pop3Tls{1};
  // The pointers stand in the order of the number rows in kMailboxSettings: POP3Port, SMTPPort,
  // TimeoutSeconds, MaxMessageBytes, POP3TLS. Inserting or moving a row without its pointer would
  // load one setting into another's variable. TLSCAFile, the text row, comes last and has no
  // pointer here.
  GXAdminSettings m_settings{kMailboxSettings, {&m_pop3Port, &m_smtpPort, &m_timeoutSeconds, &m_maxMessageBytes, &m_pop3Tls}};
};
