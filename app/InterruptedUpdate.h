#pragma once

#include <QString>

// The main program's start after an update whose trial of the new program
// was cut off (updater/InterruptedTrial.h): the old program is put back, and
// this process, which runs the new program's file, becomes the old program
// with the same arguments. Called first in main, before any thread starts,
// and not in a program that `up` started to try. What to tell the user when
// the old program could not be put back; empty otherwise.
QString FinishInterruptedUpdate(char** argv);
