package com.tavoware.mailbox;

import com.tavoware.types.COM;
import com.tavoware.util.ValList;

/** A Java object holding one mailbox on a POP3 and an SMTP server (IGXMailbox). */
public class Mailbox extends COM {
  static {
    System.loadLibrary("jbmailbox");
  }

  public Mailbox() {}

  public native int opennative(int mode);
  public native int closenative();
  public native int sendnative(String[] recipients, String message);
  public native int retrieveCountnative();
  public native int retrieveResetnative();
  public native ValList retrievenative(int byte1, int byte2);
}
