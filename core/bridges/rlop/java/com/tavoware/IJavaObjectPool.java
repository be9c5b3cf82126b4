package com.tavoware;

/** A pool written in Java, added to the engine's pool manager. */
public interface IJavaObjectPool extends IObject {
  IJavaPoolObject reserveObject(IObject key);

  int returnObject(IJavaPoolObject object);
}
