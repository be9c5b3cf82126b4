package com.tavoware.types;

import com.tavoware.data.ResultSet;
import com.tavoware.util.Order;

/** What DSODBCAsync.asyncQuerynative gives: the query's result set and its order (each null when none). */
public class asyncQueryIAsyncDAEOp {
  public ResultSet resultSet;
  public Order order;

  public asyncQueryIAsyncDAEOp() {}
}
