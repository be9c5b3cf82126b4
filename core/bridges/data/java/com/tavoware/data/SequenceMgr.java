package com.tavoware.data;

import com.tavoware.types.COM;

/** A Java object holding the sequences of a connection (IGXSequenceMgr). */
public class SequenceMgr extends COM {
  static {
    System.loadLibrary("jbdata");
  }

  public SequenceMgr() {}

  public native Sequence createSequencenative(String s1, String s2, int i1, int i2, String s3);
  public native Sequence getSequencenative(String s1, String s2);
}
