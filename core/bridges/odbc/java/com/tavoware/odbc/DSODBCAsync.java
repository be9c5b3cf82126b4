package com.tavoware.odbc;

import com.tavoware.types.COM;
import com.tavoware.types.asyncQueryIAsyncDAEOp;

/** A Java object holding the ODBC driver's asynchronous operations (IGXAsyncDAEOp). */
public class DSODBCAsync extends COM {
  static {
    System.loadLibrary("jbodbc");
  }

  public DSODBCAsync() {}

  public native asyncQueryIAsyncDAEOp asyncQuerynative(int i1, COM com1, COM com2, COM com3, COM com4);
  public native int asyncInsertnative(int i1, COM com1, COM com2);
  public native int asyncUpdatenative(int i1, COM com1, COM com2, String s1);
  public native int asyncDeletenative(int i1, COM com1, COM com2, String s1);
}
