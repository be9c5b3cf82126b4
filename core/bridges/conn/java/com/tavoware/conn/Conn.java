package com.tavoware.conn;

import com.tavoware.event.Event;
import com.tavoware.types.COM;
import com.tavoware.types.getNextBufferIConn;
import com.tavoware.types.recvBufferIConn;

/** A Java object holding one connection between engines (IGXConn). */
public class Conn extends COM {
  static {
    System.loadLibrary("jbconn");
  }

  public Conn() {}

  public native int closenative();
  public native int sendnative(int i1, int i2, int i3, byte[] b1, int i4, int i5);
  public native int sendBuffernative(int i1, int i2, int i3, COM com1, int i4);
  public native Event sendBufferRequestnative(int i1, COM com1);
  public native int sendBufferRequestCallbacknative(int i1, COM com1, COM com2, int i2);
  public native getNextBufferIConn getNextBuffernative(COM com1, int i1);
  public native recvBufferIConn recvBuffernative();
  public native ConnStream createStreamnative(int i1, int i2);
  public native Event sendBufferWithEventnative(int i1, int i2, int i3, int i4, COM com1);
  public native int connBreakDetectionnative(int i1);
}
