package com.tavoware.req;

import com.tavoware.types.COM;
import com.tavoware.types.GXRequestID;

/** A Java object holding a request's administration view (IGXRequestAdmin). */
public class RequestAdmin extends COM {
  static {
    System.loadLibrary("jbreq");
  }

  public RequestAdmin() {}

  public native GXRequestID getIDnative();
  public native int getStatenative();
  public native int setStatenative(int i1);
  public native int killnative(int i1);
  public native int prepRequestnative(int i1, int i2, COM com1, COM com2, COM com3);
  public native int doChorenative();
}
