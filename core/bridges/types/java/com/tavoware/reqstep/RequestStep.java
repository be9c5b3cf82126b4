package com.tavoware.reqstep;

import com.tavoware.types.COM;

/** A Java object holding a step of a request's chain (IGXRequestStep). */
public class RequestStep extends COM {
  public RequestStep() {}
}
