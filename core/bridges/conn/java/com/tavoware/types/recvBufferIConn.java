package com.tavoware.types;

import com.tavoware.util.Buffer;

/** What Conn.recvBuffernative gives: the message's three numbers and its buffer (null when none). */
public class recvBufferIConn {
  public int first;
  public int type;
  public int requestKey;
  public Buffer buffer;

  public recvBufferIConn() {}
}
