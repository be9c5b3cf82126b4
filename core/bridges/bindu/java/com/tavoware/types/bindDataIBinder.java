package com.tavoware.types;

/** What BinderU.bindDatanative gives: the bound data (a new array of the reported length) and its length. */
public class bindDataIBinder {
  public byte[] data;
  public int length;

  public bindDataIBinder() {}
}
