#pragma once
// Runs the tests the command line selects, as RUN_ALL_TESTS does, and fails the run when the
// selection holds none: a filter that stopped matching after a rename must not pass quietly.
// InitGoogleTest must have been called.
int RunSelectedTests();
