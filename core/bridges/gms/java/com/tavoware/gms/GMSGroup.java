package com.tavoware.gms;

import com.tavoware.types.COM;
import com.tavoware.types.enumServersIGMSGroup;
import com.tavoware.types.getNextBufferIGMSGroup;
import com.tavoware.types.lookupServerIGMSGroup;

/** A Java object holding one joined group of engines (IGXGMSGroup). */
public class GMSGroup extends COM {
  static {
    System.loadLibrary("jbgms");
  }

  public GMSGroup() {}

  public native int sendnative(int classMask, int type, byte[] data, int length, int host, int count);
  public native int sendBuffernative(int classMask, int type, COM buffer, int host, int count);
  public native int registerClientnative(int classMask);
  public native int removeClientnative(int classMask, int clientId);
  public native getNextBufferIGMSGroup getNextBuffernative(int clientId, int flags);
  public native lookupServerIGMSGroup lookupServernative(int host, int port);
  public native enumServersIGMSGroup enumServersnative();
  public native enumServersIGMSGroup enumServersFromnative(int cursor);
}
