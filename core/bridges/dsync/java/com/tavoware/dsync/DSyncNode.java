package com.tavoware.dsync;

import com.tavoware.types.COM;
import com.tavoware.util.ValList;

/**
 * A Java object holding a replicated node, its lock (IGXLock) and its data and children (IGXDSyncNode). 16-bit
 * options are an int's low 16 bits; a name list always reaches the node ended by a null entry, whatever the Java
 * array ends with.
 */
public class DSyncNode extends COM {
  static {
    System.loadLibrary("jbdsync");
  }

  public DSyncNode() {}

  public native int locknative(int int1, byte[] bytes1, int int2);
  public native int unlocknative(int int1, byte[] bytes1, int int2);
  public native int changeModenative(int int1, int int2, byte[] bytes1, int int3);
  public native DSyncNode getNodenative(String string1, int int1);
  public native ValList getDatanative(String[] strings1);
  public native DSyncNode createChildNodenative(String string1, COM com1, int int1, int int2);
  public native DSyncNode getChildNodeByOrdnative(int int1);
  public native int setDatanative(COM com1, int int1);
  public native int removeNodenative();
  public native int getTimeoutnative();
  public native COM getACLnative();
  public native int setACLnative(COM com1);
  public native int getOptionsnative();
  public native int setOptionsnative(int int1);
  public native int deleteDatanative(String[] strings1);
  public native int getChildCountnative(int int1);
  public native DSyncNode createChildNodeWithCBnative(String string1, COM com1, int int1, int int2, String string2, int int3);
  public native int swapOutnative();
}
