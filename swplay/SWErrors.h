#pragma once
// Result and error codes of the streaming library. Calls return 0 or a
// negative code; the listener's disconnected callback carries a positive one.

enum SWResult {
    SW_OK = 0,
    SW_ERR_INVALID_ARG = -1,
    SW_ERR_NOT_CONNECTED = -2,
    SW_ERR_BUSY = -3,    // the send queue to the phone is full
    SW_ERR_STATE = -4,   // wrong order of calls (no data source, already started)
    SW_ERR_NO_INPUT = -5 // input is switched off in the play parameters
};

enum SWDisconnectCode {
    SW_DISC_CONNECT_FAILED = 1001,  // refused, unreachable or timed out
    SW_DISC_CLOSED = 1002,          // the phone closed the connection
    SW_DISC_PROTOCOL = 1003,        // malformed or impossible message
    SW_DISC_LOGIN_REFUSED = 1004,   // the phone refused the login (message says why)
    SW_DISC_TIMEOUT = 1005,         // nothing heard from the phone for too long
    SW_DISC_DECODE = 1006,          // the video cannot be decoded
    SW_DISC_BAD_ADDRESS = 1007,     // control address or port not usable
    SW_DISC_IO = 1008,              // socket error while connected
    SW_DISC_RECONNECT_FAILED = 1009 // reconnect attempts used up
};
