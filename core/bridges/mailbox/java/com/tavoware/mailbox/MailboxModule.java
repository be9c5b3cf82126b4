package com.tavoware.mailbox;

import com.tavoware.types.COM;

/** A Java object holding the mailbox module (IGXModuleMailbox) and its event log holder. */
public class MailboxModule extends COM {
  static {
    System.loadLibrary("jbmailbox");
  }

  public MailboxModule() {}

  public native COM createMailboxnative(String host, String user, String password, String sender);
  public native int setObjectnative(COM com1);
  public native COM getObjectnative();
}
