package com.tavoware.event;

import com.tavoware.types.COM;

/** A Java object holding the event manager (IGXEventMgr). */
public class EventMgr extends COM {
  static {
    System.loadLibrary("jbevent");
  }

  public EventMgr() {}

  public native Event createEventnative();
  public native Event createTimernative(int i1, int i2, COM com1);
  public native int getEventnative(int i1, int i2);
  public native int setEventnative(COM com1, int i1);
  public native int clearEventsnative(COM com1);
  public native COM createAlarmnative(int i1, int i2, COM com1);
}
