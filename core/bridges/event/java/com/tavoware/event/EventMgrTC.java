package com.tavoware.event;

import com.tavoware.types.COM;

/** A Java object holding the event manager's thread module holder (IGXModuleThreadClient). */
public class EventMgrTC extends COM {
  static {
    System.loadLibrary("jbevent");
  }

  public EventMgrTC() {}

  public native int setObjectnative(COM com1);
  public native COM getObjectnative();
}
