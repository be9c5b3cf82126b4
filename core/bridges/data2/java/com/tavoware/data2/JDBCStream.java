package com.tavoware.data2;

import com.tavoware.types.COM;
import com.tavoware.util.Buffer;

/** A Java object holding a reader of one long column in pieces (IGXDBStream). */
public class JDBCStream extends COM {
  static {
    System.loadLibrary("jbdata2");
  }

  public JDBCStream() {}

  public native int closenative();
  public native Buffer getBuffernative();
  public native int getTypenative();
  public native String getErrorCodenative();
  public native int getErrorCodeNumnative();
  public native String getErrorMessagenative(String s1);
  public native String getErrorFacilitynative();
  public native int getErrorSeveritynative();
  public native String getStatenative();
  public native int getNextErrornative();
  public native int setNextErrornative(int i1, String s1, String s2, int i2);
  public native int getErrorCountnative();
  public native int clearnative();
}
