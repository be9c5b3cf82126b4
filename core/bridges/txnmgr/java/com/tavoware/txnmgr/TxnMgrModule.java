package com.tavoware.txnmgr;

import com.tavoware.types.COM;

/**
 * A Java object holding the distributed transaction manager (IGXTxnMgrModule).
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
  /**
   * Registers an XA resource manager before {@link #finishInitnative}: its open and close texts, the name under
   * which its client library exports its switch ("pgxa_switch", say) and the registration's flags. The manager's
   * id, or 0 when it was not registered (a name the process exports no switch under included).
   */
  public native int registerResourcenative(String openInfo, String closeInfo, String switchName, int flags);
}
