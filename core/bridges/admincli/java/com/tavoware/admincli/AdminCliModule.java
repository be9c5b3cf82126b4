package com.tavoware.admincli;

import com.tavoware.types.COM;

/** A Java object holding the administration client's module (IGXModuleProt, IGXEventLogClient). */
public class AdminCliModule extends COM {
  static {
    System.loadLibrary("jbadmincli");
  }

  public AdminCliModule() {}

  public native COM createProtnative();
  public native int setObjectnative(COM com1);
  public native COM getObjectnative();
}
