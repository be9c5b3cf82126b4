package com.tavoware.util;

import com.tavoware.types.COM;

/** A Java object holding the completion object of an operation that runs on (IGXOrder). */
public class Order extends COM {
  public Order() {}
}
