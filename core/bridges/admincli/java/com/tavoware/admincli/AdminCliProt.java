package com.tavoware.admincli;

import com.tavoware.types.COM;

/** A Java object holding the administration client's protocol handler (IGXProt, IGXRequestMgrClient). */
public class AdminCliProt extends COM {
  static {
    System.loadLibrary("jbadmincli");
  }

  public AdminCliProt() {}

  public native int onRecvBuffernative(COM com1, int i1, int i2, int i3, COM com2, int i4);
  public native int setObjectnative(COM com1);
  public native COM getObjectnative();
}
