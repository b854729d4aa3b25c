#pragma once
// The AIR file that goes with a project, checked with it: its own problems and the elements
// whose sprite the project lacks, as lines of the project's check.

#include <string>
#include <vector>

#include "check/project_check.h"

class AirFile;
class Velmora_Data;

// Every problem of file (the sprites looked up in store), each as "hero.air:12: message" with
// the action and element it concerns; shownName is the file's name as the lines give it.
std::vector<ProjectProblem> AirProblemsOfProject(const AirFile& file, const std::string& shownName,
                                                 const Velmora_Data& store);
