package com.tavoware.admincli;

import com.tavoware.types.COM;

/** A Java object holding the engine's administration client (IGXNotify). */
public class AdminCli extends COM {
  static {
    System.loadLibrary("jbadmincli");
  }

  public AdminCli() {}

  public native int onNotifynative(COM com1, int i1, int i2, int i3, int i4);
}
