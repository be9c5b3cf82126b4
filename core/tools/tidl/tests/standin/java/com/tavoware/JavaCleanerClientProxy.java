package com.tavoware;

public class JavaCleanerClientProxy {
  public JavaCleanerClientProxy(IContext context, Object client) {}
  public void setNoAutoClean() {}
  public boolean autoCleanable() { return false; }
  public void addGRef() {}
  public void releaseGRef() {}
}
