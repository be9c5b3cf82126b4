/*
 * Reads the mailbox settings from the configuration afresh for each CreateMailbox call and hands
 * them to GXMailbox::Create as a plain struct.
 */
#include "mailbox_module.h"

#include <new>

#include "gx/gds.h"
#include "mailbox.h"

HRESULT GXMailboxModule::Start(IGXContext* context) {
  m_settings.Load(context);
  return GX_OK;
}

GXMailSettings GXMailboxModule::CurrentSettings() const {
  GXPtr<IGXContext> context = Context();
  m_settings.Load(context.get());
  GXMailSettings s;
  s.pop3Port = m_pop3Port.load();
  s.smtpPort = m_smtpPort.load();
  // The largest value the settings table allows, 3600 seconds, becomes 3,600,000 ms, which fits an
  // int.
  s.timeoutMs = m_timeoutSeconds.load() * 1000;
  s.maxMessageBytes = static_cast<size_t>(m_maxMessageBytes.load());
  s.pop3Tls = m_pop3Tls.load();
  std::string caFile;
  // Text has no atomic to be loaded into, so it is fetched on its own; if that fails, caFile stays
  // empty and the system's store applies.
  if (GXGDSCurrentHierGetText(context.get(), GX_MAILBOX_SETTINGS, "TLSCAFile", &caFile) == GX_OK) s.caFile = caFile;
  return s;
}

HRESULT GXMailboxModule::CreateMailbox(const char* server, const char* user, const char* password,
                                       const char* sender, IGXObject** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  GXMailSettings settings;
  try {
    settings = CurrentSettings();
  } catch (const std::bad_alloc&) {
    // Copying the file name can run out of memory, and the exception must not cross the interface.
    return 0x8024000F;
  }
  GXMailbox* box = nullptr;
  HRESULT r = GXMailbox::Create(server, user, password, sender, settings, EventLog().get(), MsgDB(), Self(), &box);
  if (r != GX_OK) return r;
  *out = box;
  return GX_OK;
}
