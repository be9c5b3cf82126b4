package com.tavoware;

public class TETProxy implements IJavaTETProxy {
  public TETProxy(int serviceId, String moduleName) {}
  public TETProxy(int serviceId, IObject proxy, String resourceName, IObject resource) {}
  public TETProxy(int serviceId, IObject introspect, IJavaObjectPool pool, String poolObjName, boolean noReturn,
                  String resourceName, IObject resource) {}
  public TETProxy(IContext context, int serviceId, String moduleName) {}
  public TETProxy(IContext context, int serviceId, IObject proxy, String resourceName, IObject resource) {}
  public TETProxy(IContext context, int serviceId, IObject introspect, IJavaObjectPool pool, String poolObjName,
                  boolean noReturn, String resourceName, IObject resource) {}
  public static Object getWrapperProxy(int serviceId, Object object) { return null; }
  public Object getProxy() { return null; }
  public void returnProxy() {}
  public IObject getResource(String name) { return null; }
  public void setResource(String name, IObject resource) {}
  public void setNoReturn() {}
  public void finalize() {}
}
