#pragma once
// The TCP sockets this process holds towards the database server's port.
// The client library opens and owns them and tells nothing of them, yet its
// connect() has no limit of its own (the system's retries last about two
// minutes on a network that drops the packets), so the connection sets their
// deadlines and gives up the ones of an attempt it abandons.
#include <sys/types.h>

#include <vector>

// The socket inodes of this process now: taken before an attempt to connect,
// so that the sockets it opens are told from the ones already there.
std::vector<ino_t> SocketInodes();

// Gives every socket of this process connected to `port` a deadline for its
// traffic: the system gives the connection up when what was sent stays
// unacknowledged for `seconds`, or when the server stops answering
// keep-alive probes for about as long. A statement that runs long is not
// cut: the server's system answers the probes meanwhile.
void DeadlineOnServerSockets(int port, int seconds);

// What an attempt's sockets to `port` (those not in `before`) show.
struct TAttemptSockets {
    int Unanswered = 0;  // still connecting, or connected and never heard from
    int Answered = 0;    // the server has sent something on it
};

// Looks at the attempt's sockets to `port` without touching them.
TAttemptSockets InspectAttemptSockets(int port, const std::vector<ino_t>& before);

// Shuts the attempt's sockets to `port` down (the unanswered ones only, or
// all), which wakes the client library's thread blocked on them at once: a
// blocked connect() fails, a read ends. Returns what they were.
TAttemptSockets CutAttemptSockets(int port, const std::vector<ino_t>& before, bool answeredToo);

// The inodes of the sockets to `port` opened since `before`: the ones of a
// connection just made.
std::vector<ino_t> NewSocketInodes(int port, const std::vector<ino_t>& before);

// Whether the system gave one of these sockets up while retransmitting
// what the server never acknowledged (its deadline ran out), as opposed to
// a connection the server closed or reset.
bool SocketGaveUp(const std::vector<ino_t>& inodes);
