#pragma once
// How many cores this process may run on: those of its CPU affinity (taskset, a container's
// cpuset), not every core of the machine; at least 1.

unsigned UsableCores();
