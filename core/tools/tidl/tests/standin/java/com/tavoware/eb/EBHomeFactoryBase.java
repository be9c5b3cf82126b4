package com.tavoware.eb;

public class EBHomeFactoryBase {
  public EBHomeFactoryBase(String homeClassName) {}
  public void finalize() {}
}
