#pragma once

// How the program's heap hands freed memory back to the system. Called
// first thing in main, and by every benchmark program, so that they measure
// what the program does.
void KeepFreedMemory();
