// The natives of com.tavoware.mailbox.Mailbox: one mailbox (IGXMailbox). The
// recipients reach Send as a list ended by a null entry whatever the Java
// array ends with (Send reads to the first null); a null array is a null
// list. Retrieve's two flags are bytes: each Java int's low 8 bits.
#include "com_tavoware_mailbox_Mailbox.h"
#include "jbmailbox.h"

GX_NATIVE(Mailbox, opennative, &IGXMailbox::Open, (Int), Code)
GX_NATIVE(Mailbox, closenative, &IGXMailbox::Close, (), Code)
GX_NATIVE(Mailbox, sendnative, &IGXMailbox::Send, (Strs, Str), Code)
GX_NATIVE(Mailbox, retrieveCountnative, &IGXMailbox::RetrieveCount, (), Returned<jint>)
GX_NATIVE(Mailbox, retrieveResetnative, &IGXMailbox::RetrieveReset, (), Code)
GX_NATIVE(Mailbox, retrievenative, &IGXMailbox::Retrieve, (Low8, Low8, Out), Wrap<"com/tavoware/util/ValList">)
