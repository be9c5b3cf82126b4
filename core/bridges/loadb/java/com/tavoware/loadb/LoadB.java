package com.tavoware.loadb;

import com.tavoware.types.COM;
import com.tavoware.types.GUID;
import com.tavoware.types.getServerToExecOnILoadB;

/** A Java object holding the load balancer (IGXLoadB). */
public class LoadB extends COM {
  static {
    System.loadLibrary("jbloadb");
  }

  public LoadB() {}

  public native getServerToExecOnILoadB getServerToExecOnnative(GUID classId, COM com1, int host, int port);
  public native int addAgentInfonative(GUID classId, COM com1);
  public native int addServerInfonative(int host, int port, COM com1);
  public native int enqueAgentInfonative(GUID classId, int byte1, int int1, int host, int port);
  public native int initializenative();
  public native int getLastUpdateTimenative();
}
