package com.tavoware.event;

import com.tavoware.types.COM;

/** A Java object holding the engine's event module (IGXModuleEvent). */
public class EventModule extends COM {
  static {
    System.loadLibrary("jbevent");
  }

  public EventModule() {}

  public native COM createEventMgrnative();
}
