package com.tavoware.req;

public interface IPlain extends com.tavoware.IObject {
  int doIt();
}
