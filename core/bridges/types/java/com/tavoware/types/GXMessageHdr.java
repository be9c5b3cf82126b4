package com.tavoware.types;

/** The native record of the same name, field for field. */
public class GXMessageHdr {
  public int word0;
  public int word1;
  public int word2;
  public int word3;

  public GXMessageHdr() {}
}
