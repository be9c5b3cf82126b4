package com.tavoware.odbc;

import com.tavoware.data.Sequence;
import com.tavoware.types.COM;

/** A Java object holding the sequences of an ODBC connection (IGXSequenceMgr). */
public class DSODBCSeqMgr extends COM {
  static {
    System.loadLibrary("jbodbc");
  }

  public DSODBCSeqMgr() {}

  public native Sequence createSequencenative(String s1, String s2, int i1, int i2, String s3);
  public native Sequence getSequencenative(String s1, String s2);
}
