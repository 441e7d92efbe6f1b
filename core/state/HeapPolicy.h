#pragma once

// How the program's heap keeps freed memory and when it hands it back to the
// system. While work goes on, everything freed stays with the process for the
// next call; when a piece of work the user started has ended (a form closed,
// a worker thread finished) the free memory goes back.

// The heap's limits, set first thing in main (and before main in the
// benchmark programs, so that they measure what the program does): every
// block from the one heap, shared by all threads, never mapped on its own,
// and nothing handed back by the heap itself.
void KeepFreedMemory();

// Hands every free page of the heap back to the system now.
void HandBackFreedMemory();

// The same once the application's event loop is back, after the deletions
// posted before it; calls made before then are one. Without an application,
// at once. Any thread may call it.
void HandBackFreedMemoryLater();
