package com.tavoware.req;

public interface IRequest extends com.tavoware.IObject {
  int getId();
}
