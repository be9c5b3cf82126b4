package com.tavoware.orb.orbix;

public class sequence_octet {
  public byte[] buffer;
  public int length;
}
