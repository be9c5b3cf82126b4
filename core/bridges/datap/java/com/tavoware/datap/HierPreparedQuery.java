package com.tavoware.datap;

import com.tavoware.types.COM;

/** A Java object holding a prepared hierarchical query (IGXHierPreparedQuery; no natives). */
public class HierPreparedQuery extends COM {
  public HierPreparedQuery() {}
}
