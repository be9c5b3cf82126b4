package com.tavoware.event;

import com.tavoware.types.COM;

/** A Java object holding one event (IGXEvent). */
public class Event extends COM {
  static {
    System.loadLibrary("jbevent");
  }

  public Event() {}

  public native int setnative();
  public native int getnative(int i1);
  public native int getMasknative();
}
