package com.tavoware.txnmgr;

import com.tavoware.types.COM;

/**
 * A Java object holding the distributed transaction manager (IGXTxnMgrModule). registerResourcenative's third
 * argument is the resource manager's switch, a pointer: a Java long handed on unchanged (trusted in-process code
 * makes it).
 */
public class TxnMgrModule extends COM {
  static {
    System.loadLibrary("jbtxnmgr");
  }

  public TxnMgrModule() {}

  public native TxnMgr getTxnMgrnative();
  public native TxnAssocMgr getTxnAssocMgrnative();
  public native int isXAThreadnative();
  public native int finishInitnative();
  public native int isGlblTxnSupportednative();
  public native int registerResourcenative(String string1, String string2, long long1, int int1);
}
