package com.tavoware.eb;

public interface IEBTransportStub {
}
