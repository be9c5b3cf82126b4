package com.tavoware.reqp;

import com.tavoware.types.COM;

/** A Java object holding a remote request's notification object (IGXNotify). */
public class RequestPNotify extends COM {
  static {
    System.loadLibrary("jbreqp");
  }

  public RequestPNotify() {}

  public native int onNotifynative(COM com1, int i1, int i2, int i3, int i4);
}
