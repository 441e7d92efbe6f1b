/*
 * Holds the process's single AppState, constructed on the first call.
 */
#include "state/AppState.h"

AppState& theApp()
{
    static AppState state;
    return state;
}
