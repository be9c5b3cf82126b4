package com.tavoware.types;

/** One typed value: its type code, three reserved words and the value. */
public class GXVAL {
  public int type;
  public int reserved1;
  public int reserved2;
  public int reserved3;
  public GXVALtag value;

  public GXVAL() {}
}
