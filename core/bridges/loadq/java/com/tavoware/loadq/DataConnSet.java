package com.tavoware.loadq;

import com.tavoware.data.DataConn;
import com.tavoware.types.COM;

/** A Java object holding a named set of data connections (IGXDataConnSet). */
public class DataConnSet extends COM {
  static {
    System.loadLibrary("jbloadq");
  }

  public DataConnSet() {}

  public native int addConnnative(String s1, COM com1);
  public native DataConn getConnnative(String s1);
  public native int delConnnative(String s1);
}
