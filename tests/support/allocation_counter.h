// Counts the program's heap allocations (operator new and the malloc family, on any thread) while counting
// is on, for tests that prove a real-time path allocates nothing. Linking this replaces the global operator
// new of the test program and puts the heap hook in front of the C library's malloc family.
#pragma once

namespace orvo_test {

void StartCountingAllocations();
// Stops counting and returns how many allocations happened since the start.
int StopCountingAllocations();
// While not negative: how many further allocations succeed before one throws std::bad_alloc; -1 turns
// the failure off.
void FailAllocationsAfter(int succeeding);

}  // namespace orvo_test
