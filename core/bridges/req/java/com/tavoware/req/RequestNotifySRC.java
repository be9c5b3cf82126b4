package com.tavoware.req;

import com.tavoware.types.COM;

/** A Java object holding a request's notification source (IGXNotifySource). */
public class RequestNotifySRC extends COM {
  static {
    System.loadLibrary("jbreq");
  }

  public RequestNotifySRC() {}

  public native int addNotifynative(COM com1, int i1, int i2, int i3);
  public native int delNotifynative(int i1);
}
