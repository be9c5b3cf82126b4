package com.tavoware.req;

public interface IShared extends com.tavoware.IObject {
  int ping();
}
