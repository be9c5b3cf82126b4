package com.tavoware.types;

import com.tavoware.util.Buffer;

/** What ResultSet.getValuePieceByOrdnative gives: the piece (null when none) and its length. */
public class getValuePieceByOrdIResultSet {
  public Buffer piece;
  public int length;

  public getValuePieceByOrdIResultSet() {}
}
