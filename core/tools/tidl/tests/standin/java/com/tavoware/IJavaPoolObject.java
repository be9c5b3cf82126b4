package com.tavoware;

public interface IJavaPoolObject {
  void setPoolObjectDirty();
}
