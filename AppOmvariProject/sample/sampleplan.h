// The sample plan that a new plan starts from: what it holds and how it is written.
#pragma once

#include <string>

namespace Omvari {

class Diary;

namespace SamplePlan {

// The file name, beside the program, under which a new plan finds it.
std::string fileName();

// Fills an open, empty plan: entry types and bookmarked folders for tasks,
// appointments, journal notes and people; three people; a small project whose
// tasks have durations, two chains of links, a priority and a due date; an
// appointment, a journal note and a weekly task.  Dates count from now.
int fill(Diary& plan);

// Writes a filled plan to path, replacing the file in one step.
int write(const std::string& path);

} // namespace SamplePlan

} // namespace Omvari
