package com.tavoware.loadb;

import com.tavoware.types.COM;

/** A Java object holding the load balancer's protocol handler (IGXProt). */
public class LoadBP extends COM {
  static {
    System.loadLibrary("jbloadb");
  }

  public LoadBP() {}

  public native int onRecvBuffernative(COM com1, int int1, int type, int int2, COM com2, int int3);
}
