package com.tavoware.event;

import com.tavoware.types.COM;

/** A Java object holding the event manager's event log holder (IGXEventLogClient). */
public class EventMgrELC extends COM {
  static {
    System.loadLibrary("jbevent");
  }

  public EventMgrELC() {}

  public native int setObjectnative(COM com1);
  public native COM getObjectnative();
}
