package com.tavoware.conn;

import com.tavoware.types.COM;
import com.tavoware.types.getBufferIStream;

/** A Java object holding an output stream on a connection (IGXStream). */
public class ConnStream extends COM {
  static {
    System.loadLibrary("jbconn");
  }

  public ConnStream() {}

  public native int sendnative(int i1, String s1, int i2);
  public native int sendBuffernative(int i1, COM com1);
  public native int flushnative();
  public native int closenative();
  public native getBufferIStream getBuffernative();
  public native int getAttributesnative(int i1);
  public native int setAttributesnative(int i1, int i2);
}
