package com.tavoware;

/** A pooled object: keeps the element its pool gives it, and a dirty flag. */
public interface IJavaPoolObject extends IObject {
  int setPoolElement(long element);

  long getPoolElement();

  int setPoolObjectDirty();

  boolean isPoolObjectDirty();
}
