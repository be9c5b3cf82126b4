// The natives of com.tavoware.mailbox.MailboxModule: the mailbox module
// (IGXModuleMailbox) and its event log holder. The password's copies are
// wiped before they are freed, and never logged.
#include "com_tavoware_mailbox_MailboxModule.h"
#include "jbmailbox.h"

GX_NATIVE(MailboxModule, createMailboxnative, &IGXModuleMailbox::CreateMailbox, (Str, Str, Secret, Str, Out),
          Wrap<"com/tavoware/types/COM">)
GX_HOLDER_NATIVES(MailboxModule, IGXEventLogClient)
