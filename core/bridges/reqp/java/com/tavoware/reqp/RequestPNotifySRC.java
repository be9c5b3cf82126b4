package com.tavoware.reqp;

import com.tavoware.types.COM;

/** A Java object holding a remote request's notification source (IGXNotifySource). */
public class RequestPNotifySRC extends COM {
  static {
    System.loadLibrary("jbreqp");
  }

  public RequestPNotifySRC() {}

  public native int addNotifynative(COM com1, int i1, int i2, int i3);
  public native int delNotifynative(int i1);
}
