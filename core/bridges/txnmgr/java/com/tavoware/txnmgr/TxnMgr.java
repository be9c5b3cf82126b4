package com.tavoware.txnmgr;

import com.tavoware.types.COM;
import com.tavoware.types.GXGlobalTid;

/**
 * A Java object holding the calling thread's transaction service (IGXTxnMgr). Flags come back as ints, the byte
 * sign-extended; a global id whose length passes its record is null.
 */
public class TxnMgr extends COM {
  static {
    System.loadLibrary("jbtxnmgr");
  }

  public TxnMgr() {}

  public native int beginnative();
  public native int commitnative();
  public native int rollbacknative();
  public native int rollbackTidnative(int int1);
  public native int associatenative(int int1);
  public native int disassociatenative();
  public native int getTidnative();
  public native GXGlobalTid getGlobalTidnative(int int1);
  public native int getStatusnative();
  public native int getTidStatusnative(int int1);
  public native int setRollbackOnlynative();
  public native int checkIfRolledBacknative(int int1);
  public native int setTimeOutnative(int int1);
  public native int setTxnTimeOutnative(int int1, int int2);
  public native int registerListenernative(COM com1);
  public native int registerResourcenative(COM com1);
  public native int handleTxnArrivalnative(int int1);
  public native int getGlobConnCountnative();
}
