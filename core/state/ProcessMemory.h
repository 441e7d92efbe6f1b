#pragma once

// How the program's heap hands freed memory back to the system. Called
// first thing in main, and before main in the benchmark programs, so that
// they measure what the program does (the scaling sweep then keeps all
// freed memory, see its main).
void KeepFreedMemory();
