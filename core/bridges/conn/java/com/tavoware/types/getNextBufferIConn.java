package com.tavoware.types;

import com.tavoware.util.Buffer;

/** What Conn.getNextBuffernative gives: the answer's buffer (null when none) and the value. */
public class getNextBufferIConn {
  public Buffer buffer;
  public int value;

  public getNextBufferIConn() {}
}
