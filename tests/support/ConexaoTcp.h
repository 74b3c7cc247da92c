#pragma once
// A TCP connection to 127.0.0.1:`porta` from the loopback address `origem`
// (any of 127.0.0.0/8, so a test can play clients of different addresses):
// its descriptor, or -1 when it could not connect.
int ConectaTcp(int porta, const char* origem = "127.0.0.1");
