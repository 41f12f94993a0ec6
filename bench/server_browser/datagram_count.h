#pragma once

#include <cstddef>

// Counts, from outside the finder, how many servers it has a question out to. The benchmark's
// program defines the C library's sendmsg, sendto, recvmsg and recvfrom itself (passing each call
// on), so it sees every datagram Qt sends and reads in this process: a getinfo or getstatus to a
// port opens a question, an infoResponse or statusResponse from that port closes one (peeks are
// not counted). A server with an open question is in flight.
namespace datagram_count {

void Start(); // from nothing, counting this thread's datagrams from now on
void Stop();

size_t PeakServersInFlight();
size_t QuestionsSent();
size_t AnswersRead();

} // namespace datagram_count
