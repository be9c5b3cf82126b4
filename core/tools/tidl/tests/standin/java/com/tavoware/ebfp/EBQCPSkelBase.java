package com.tavoware.ebfp;

public class EBQCPSkelBase {
  public void finalize() {}
}
