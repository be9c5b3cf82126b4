package com.tavoware.types;

import com.tavoware.util.Buffer;

/** What GMSGroup.getNextBuffernative gives: the message's payload (null when none), sender, class mask and type. */
public class getNextBufferIGMSGroup {
  public Buffer buffer;
  public int host;
  public int port;
  public int classMask;
  public int type;

  public getNextBufferIGMSGroup() {}
}
