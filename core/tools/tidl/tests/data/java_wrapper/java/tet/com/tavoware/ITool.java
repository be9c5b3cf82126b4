package com.tavoware;

public interface ITool extends com.tavoware.IObject {
  ITool next();
  int urlDecode(int n);
}
