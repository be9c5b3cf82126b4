package com.tavoware.reqp;

import com.tavoware.types.COM;

/** A Java object holding the remote request module's protocol handler (IGXProt). */
public class RequestPProt extends COM {
  static {
    System.loadLibrary("jbreqp");
  }

  public RequestPProt() {}

  public native int onRecvBuffernative(COM com1, int i1, int i2, int i3, COM com2, int i4);
}
